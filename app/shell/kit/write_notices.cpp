/*
 * Turns the outcome of a write into the text and title of a notice, and asks the question before a
 * deletion. Keys become text through writeNoticeText, and the finished strings go to the UiPort
 * the caller passes in; nothing is kept between calls.
 */
#include "app/shell/kit/write_notices.h"

#include "app/shell/kit/ui_port.h"
#include "app/translations/app_translations.h"

#include <QMap>

namespace app {

namespace {

QString writeNoticeText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

} // namespace

QString WriteNotices::text(const WriteOutcome &outcome, const char *fallbackKey)
{
    // Trimming serves the test alone: a message of spaces gives the fallback text, while any other
    // is returned with its own spacing.
    const QString message = outcome.refused() ? outcome.displayMessage() : outcome.message;
    return message.trimmed().isEmpty() ? writeNoticeText(fallbackKey) : message;
}

const char *WriteNotices::titleKey(const WriteOutcome &outcome)
{
    if (outcome.refused())
        return "common_error";
    return outcome.saved() ? "common_success" : "common_info";
}

QString WriteNotices::title(const WriteOutcome &outcome)
{
    return writeNoticeText(titleKey(outcome));
}

void WriteNotices::noPermission(UiPort &ui)
{
    error(ui, writeNoticeText("common_no_permission"));
}

void WriteNotices::error(UiPort &ui, const QString &message)
{
    ui.notify(message, writeNoticeText("common_error"), WriteOutcome::Tone::Error);
}

// The keys and the name come by value because the coroutine may outlive the caller's temporaries;
// `ui` is a reference and must live until the answer arrives.
QCoro::Task<bool> WriteNotices::confirmDeletion(UiPort &ui, DeletionQuestion keys, QString name)
{
    const QString title = writeNoticeText(keys.title);
    const QMap<QString, QString> params{{QStringLiteral("name"), name}};
    const QString message = AppTranslations::trParams(QString::fromLatin1(keys.body), params);
    const QString confirmLabel = writeNoticeText(keys.confirm);
    const QString cancelLabel = writeNoticeText(keys.cancel);
    const bool confirmed = co_await ui.confirm(title, message, confirmLabel, cancelLabel);
    co_return confirmed;
}

} // namespace app
