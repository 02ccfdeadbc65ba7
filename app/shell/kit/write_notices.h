#pragma once

#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QString>

namespace app {

class UiPort;

// What the screens of a local-first service say about a write: the
// message of its outcome (the service's, else the screen's own), the
// title its kind gives, the notice of a missing right and the question
// asked before a deletion.
class WriteNotices
{
public:
    // A refusal's message with its field errors, another outcome's message;
    // when blank, the text of `fallbackKey`.
    static QString text(const WriteOutcome &outcome, const char *fallbackKey);
    // "common_error" for a refusal, "common_success" when saved,
    // "common_info" otherwise; `title` is its text.
    static const char *titleKey(const WriteOutcome &outcome);
    static QString title(const WriteOutcome &outcome);

    // The red "no permission" notice.
    static void noPermission(UiPort &ui);
    // A red notice under the error title.
    static void error(UiPort &ui, const QString &message);

    // The translation keys of a deletion's question; the body names the
    // item as {name}.
    struct DeletionQuestion
    {
        const char *title;
        const char *body;
        const char *confirm;
        const char *cancel;
    };
    // True when the user confirms the deletion of `name`.
    static QCoro::Task<bool> confirmDeletion(UiPort &ui, DeletionQuestion keys, QString name);
};

} // namespace app
