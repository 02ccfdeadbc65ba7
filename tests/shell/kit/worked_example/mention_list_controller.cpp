/*
 * Adapts the service's paged reads and its create call to the kit's list controller. Two sources
 * answer the same query, one from the server and one from the device, and one mapping turns their
 * entries into rows keyed by the declared column names, plus the id. A creation goes from the
 * form's checks through the write to a notice, a reload and the created signal, in that order.
 */
#include "tests/shell/kit/worked_example/mention_list_controller.h"

#include "tests/shell/kit/worked_example/mention_entry_service.h"
#include "tests/shell/kit/worked_example/mention_form.h"

#include <QPointer>

namespace example {

namespace {

app::ListController<MentionEntry>::Sources mentionSources(MentionEntryService &service)
{
    app::ListController<MentionEntry>::Sources s;
    // The sources keep this bare pointer, so the service must outlive the controller.
    MentionEntryService *feature = &service;
    s.server = [feature](app::ListQuery query) { return feature->page(std::move(query)); };
    s.local = [feature](app::ListQuery query) { return feature->localPage(std::move(query)); };
    s.toRow = [](const MentionEntry &m) {
        // A missing bound shows as "?": a minimum of 16 without a maximum gives "16 – ?".
        const QString bounds = QStringLiteral("%1 – %2").arg(m.moyenneMin.value_or(QStringLiteral("?")),
                                                             m.moyenneMax.value_or(QStringLiteral("?")));
        return QVariantMap{{QStringLiteral("libelle"), m.libelle},
                           {QStringLiteral("bornes"), bounds},
                           {QStringLiteral("commentaire"), m.commentaire.value_or(QString())},
                           {QStringLiteral("id"), m.id ? QVariant(*m.id) : QVariant()}};
    };
    return s;
}

QString noticeOf(const app::WriteOutcome &outcome)
{
    if (outcome.saved())
        return QStringLiteral("Mention enregistrée");
    if (outcome.pending())
        return QStringLiteral("Mention gardée sur cet appareil : elle sera envoyée à la prochaine synchronisation");
    return outcome.displayMessage();
}

} // namespace

MentionListController::MentionListController(MentionEntryService &service, QObject *parent)
    : ListController({QStringLiteral("libelle"), QStringLiteral("bornes"), QStringLiteral("commentaire")},
                     mentionSources(service), parent)
    , m_service(service)
{
    readPermissionsOf(kPermissionResource);
}

void MentionListController::create(MentionForm *form)
{
    // The null test must precede any use of the form. A stop here emits nothing, so created()
    // never follows.
    if (!canCreate() || !form || form->isSubmitting() || !form->validate())
        return;
    form->setSubmitting(true);
    // The form can be destroyed while the write runs; the notice and the signal still go out.
    QPointer<MentionForm> target(form);
    whileBusy(m_service.create(form->entry()), [this, target](app::WriteOutcome outcome) {
        if (target) {
            target->setSubmitting(false);
            if (outcome.refused())
                target->applyServerAnswer(outcome.toResultMap());
        }
        ui().notify(noticeOf(outcome), {}, outcome.tone());
        // An entry kept on the device reloads the list as a saved one does.
        if (!outcome.refused())
            refresh();
        Q_EMIT created(outcome);
    });
}

} // namespace example
