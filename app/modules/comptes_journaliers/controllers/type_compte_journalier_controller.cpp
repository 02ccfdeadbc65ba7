/*
 * Runs the list of account types together with its creation, editing and deletion. The base list
 * controller loads pages through the sources built here, and the form holds the entry being
 * written. Each entry to the screen goes through refreshOnScreenEnter, which starts the list once
 * and refreshes it afterwards. Submitting and deleting check the right, wait for the service, make
 * sure the controller still exists, then refresh and tell the user.
 */
#include "app/modules/comptes_journaliers/controllers/type_compte_journalier_controller.h"

#include "app/modules/comptes_journaliers/controllers/type_compte_journalier_form.h"
#include "app/modules/comptes_journaliers/utils/compte_journalier_display.h"
#include "app/services/type_compte_journalier/type_compte_journalier_api_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"

#include <QPointer>

namespace app {

namespace {

ListController<TypeCompteJournalier>::Sources typeCompteSources(TypeCompteJournalierApiService &service)
{
    auto toServiceQuery = [](const ListQuery &query) {
        return query.as<TypeCompteJournalierApiService::ListQuery>(QStringLiteral("nom"));
    };
    return ListController<TypeCompteJournalier>::Sources::ofService(
        &service, toServiceQuery, [](const TypeCompteJournalier &type) {
            // A description that is missing or made only of spaces is shown as "-".
            const QString description = type.description.value_or(QString()).trimmed();
            return QVariantMap{{QStringLiteral("nom"), type.nom},
                               {QStringLiteral("description"), description.isEmpty() ? QStringLiteral("-") : description},
                               {QStringLiteral("date"), CompteJournalierDisplay::formatDate(type.createdAt)},
                               {QStringLiteral("id"), type.id.value_or(QString())}};
        });
}

// The id is text in the model but a number for the service: " 12 " gives 12, while "12a" gives
// nothing, and the callers then show an error without sending a request.
std::optional<qint64> typeCompteIdOf(const TypeCompteJournalier &type)
{
    bool ok = false;
    const qint64 value = type.id.value_or(QStringLiteral("0")).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

TypeCompteJournalierController::TypeCompteJournalierController(TypeCompteJournalierApiService &service,
                                                               QObject *parent)
    : ListController({QStringLiteral("nom"), QStringLiteral("description"), QStringLiteral("date")},
                     typeCompteSources(service), parent)
    , m_service(service)
    , m_form(new TypeCompteJournalierForm(this))
{
    // The delay and page size are set before the first start(), so the first load already uses
    // them.
    setSearchDelay(std::chrono::milliseconds(kSearchDelayMs));
    setPageSize(kPageSize);
    model()->setHeaders({t("type_compte_journalier_nom"), t("type_compte_journalier_description"),
                         t("type_compte_journalier_date")});
    readPermissionsOf(kPermissionResource);
    // The list reports its failures through its state, so the notice is raised from here; the
    // list's own message comes first, the general one only when that is empty.
    connect(this, &ListControllerBase::stateChanged, this, [this]() {
        if (state() == ListState::Error)
            WriteNotices::error(ui(), errorMessage().isEmpty() ? t("type_compte_journalier_load_error") : errorMessage());
    });
}

TypeCompteJournalierController::~TypeCompteJournalierController() = default;

QCoro::Task<void> TypeCompteJournalierController::refreshOnScreenEnter()
{
    const auto alive = guard();
    const bool open = co_await reloadPermissionsOf(kPermissionResource);
    // Leaving here keeps m_entered false, so a first entry without the right doesn't use up the
    // start(): a later entry with it still begins the list properly.
    if (!open || !alive)
        co_return;
    if (!m_entered) {
        m_entered = true;
        start();
    } else {
        refresh();
    }
}

void TypeCompteJournalierController::toggleViewMode()
{
    m_tableView = !m_tableView;
    Q_EMIT viewChanged();
}

bool TypeCompteJournalierController::showForm()
{
    if (!canCreate()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    m_form->startCreate();
    return true;
}

bool TypeCompteJournalierController::editItem(const TypeCompteJournalier &type)
{
    if (!canEdit()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    m_form->startEdit(type);
    return true;
}

QCoro::Task<bool> TypeCompteJournalierController::submitForm()
{
    const bool editing = m_form->isEditing();
    // The right needed depends on the mode: someone who may edit but not create can submit an
    // existing type, not a new one.
    if ((editing && !canEdit()) || (!editing && !canCreate())) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    // A second submission while the first is still running ends here, so the same type isn't
    // written twice.
    if (m_form->isSubmitting() || !m_form->validate())
        co_return false;
    std::optional<qint64> editedId;
    if (editing) {
        editedId = typeCompteIdOf(*m_form->edited());
        if (!editedId) {
            WriteNotices::error(ui(), t("type_compte_journalier_op_error"));
            co_return false;
        }
    }
    // The texts are copied before the wait, so what is sent is what was validated, even if the
    // fields change meanwhile.
    const QString nom = m_form->nom();
    const QString description = m_form->description();
    const auto alive = guard();
    // The form is reached through a QPointer, which becomes null if the form is deleted during the
    // request; both it and the controller are checked afterwards.
    QPointer<TypeCompteJournalierForm> form(m_form);
    form->setSubmitting(true);
    WriteResult<TypeCompteJournalier> result;
    if (editedId)
        result = co_await storing(m_service.update(*editedId, nom, description));
    else
        result = co_await storing(m_service.create(nom, description));
    // The write has been answered even though the screen is gone, so its outcome is still
    // returned, without touching the form or the list.
    if (!alive || !form)
        co_return !result.outcome.refused();
    form->setSubmitting(false);
    if (result.outcome.refused()) {
        // A refusal leaves the form filled, with the service's errors applied to it, so the user
        // can correct the entry and submit again.
        form->applyServerErrors(result.outcome.toResultMap().value(QStringLiteral("errors")).toMap());
        WriteNotices::error(ui(), WriteNotices::text(result.outcome, "type_compte_journalier_op_error"));
        co_return false;
    }
    form->clear();
    refresh();
    ui().notify(WriteNotices::text(result.outcome, "type_compte_journalier_op_success"),
                WriteNotices::title(result.outcome), result.outcome.tone());
    co_return true;
}

// The type is taken by value because the question and the request both suspend this coroutine, and
// a reload may replace the list's items in the meantime.
QCoro::Task<bool> TypeCompteJournalierController::deleteItem(TypeCompteJournalier type)
{
    if (!canDelete()) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    // The id is read before the question is asked, so nobody confirms a deletion that can't be
    // requested.
    const std::optional<qint64> id = typeCompteIdOf(type);
    if (!id) {
        WriteNotices::error(ui(), t("type_compte_journalier_delete_error"));
        co_return false;
    }
    const auto alive = guard();
    const WriteNotices::DeletionQuestion question{"type_compte_journalier_delete_title",
                                                  "type_compte_journalier_delete_body", "type_compte_journalier_delete",
                                                  "type_compte_journalier_cancel"};
    const bool confirmed = co_await WriteNotices::confirmDeletion(ui(), question, type.nom);
    if (!alive || !confirmed)
        co_return false;
    const WriteOutcome outcome = co_await storing(m_service.remove(*id));
    if (!alive)
        co_return !outcome.refused();
    // The list is read again even after a refusal, so that it shows what the service now holds.
    refresh();
    if (outcome.refused()) {
        WriteNotices::error(ui(), WriteNotices::text(outcome, "type_compte_journalier_delete_error"));
        co_return false;
    }
    ui().notify(WriteNotices::text(outcome, "type_compte_journalier_deleted"), WriteNotices::title(outcome),
                outcome.tone());
    co_return true;
}

} // namespace app
