#pragma once

#include "tests/shell/kit/worked_example/mention_entry.h"

#include "app/shell/kit/list_controller.h"

namespace example {

class MentionEntryService;
class MentionForm;

// The list screen's controller: the kit's list over the service's two
// sources, the rights of the "mention" resource, and the creation, whose
// outcome is told through the UI port in its tone.
class MentionListController : public app::ListController<MentionEntry>
{
    Q_OBJECT
public:
    explicit MentionListController(MentionEntryService &service, QObject *parent = nullptr);

    static inline const QString kPermissionResource = QStringLiteral("mention");

    // Checks the form, then creates; a refusal's field errors go back on
    // the form. Nothing without the create right.
    void create(MentionForm *form);

Q_SIGNALS:
    void created(const app::WriteOutcome &outcome);

private:
    MentionEntryService &m_service;
};

} // namespace example
