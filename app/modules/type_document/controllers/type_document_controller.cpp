/*
 * Runs the document types list and its writes. Entering the screen reloads the rights before the
 * list; creating, editing and deleting check their right before anything else. Each write then
 * goes through storing, whose outcome decides between an error notice and a success notice. Since
 * the screen can close during a wait, each coroutine takes a guard first and tests it before
 * touching members again.
 */
#include "app/modules/type_document/controllers/type_document_controller.h"

#include "app/modules/type_document/controllers/type_document_form.h"
#include "app/utils/precise_date_time.h"
#include "app/services/type_document/type_document_api_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"

#include <QPointer>

namespace app {

namespace {

// Joins the service to the generic list: one function turns the kit's query into the service's own
// type, the other turns a record into a row. The row keys must match the column names given in the
// constructor; "id" is an extra that is not among those columns.
ListController<TypeDocument>::Sources typeDocumentSources(TypeDocumentApiService &service)
{
    auto toServiceQuery = [](const ListQuery &query) {
        return query.as<TypeDocumentApiService::ListQuery>(QStringLiteral("nom"));
    };
    return ListController<TypeDocument>::Sources::ofService(
        &service, toServiceQuery, [](const TypeDocument &type) {
            // "-" for a type without description; an empty one stays empty.
            const QString description = type.description ? *type.description : QStringLiteral("-");
            return QVariantMap{{QStringLiteral("nom"), type.nom},
                               {QStringLiteral("description"), description},
                               {QStringLiteral("date"), type.createdAt.toLocal().dateTime().date().toString(QStringLiteral("dd/MM/yyyy"))},
                               {QStringLiteral("id"), type.id.value_or(QString())}};
        });
}

// The model holds the id as text while the service takes a number. " 12 " gives 12; "abc" or an
// empty text gives nothing, and the callers then stop with an error notice. A missing id reads as
// 0.
std::optional<qint64> typeDocumentIdOf(const TypeDocument &type)
{
    bool ok = false;
    const qint64 value = type.id.value_or(QStringLiteral("0")).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

TypeDocumentController::TypeDocumentController(TypeDocumentApiService &service,
                                                               QObject *parent)
    : ListController({QStringLiteral("nom"), QStringLiteral("description"), QStringLiteral("date")},
                     typeDocumentSources(service), parent)
    , m_service(service)
    , m_form(new TypeDocumentForm(this))
{
    setSearchDelay(std::chrono::milliseconds(kSearchDelayMs));
    setPageSize(kPageSize);
    model()->setHeaders({t("type_document_nom"), t("type_document_description"),
                         t("type_document_date")});
    readPermissionsOf(kPermissionResource);
    // A failed load is told through a notice, with the general text only when the failure brought
    // no message of its own.
    connect(this, &ListControllerBase::stateChanged, this, [this]() {
        if (state() == ListState::Error)
            WriteNotices::error(ui(), errorMessage().isEmpty() ? t("type_document_load_error") : errorMessage());
    });
}

TypeDocumentController::~TypeDocumentController() = default;

QCoro::Task<void> TypeDocumentController::refreshOnScreenEnter()
{
    const auto alive = guard();
    const bool open = co_await reloadPermissionsOf(kPermissionResource);
    // alive is tested before any member is used, as the controller may have gone during the wait.
    if (!open || !alive)
        co_return;
    // Set only once the rights allow entry, so after a refused first visit the next one still runs
    // start rather than refresh.
    if (!m_entered) {
        m_entered = true;
        start();
    } else {
        refresh();
    }
}

void TypeDocumentController::toggleViewMode()
{
    m_tableView = !m_tableView;
    Q_EMIT viewChanged();
}

bool TypeDocumentController::showForm()
{
    if (!canCreate()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    m_form->startCreate();
    return true;
}

bool TypeDocumentController::editItem(const TypeDocument &type)
{
    if (!canEdit()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    m_form->startEdit(type);
    return true;
}

QCoro::Task<bool> TypeDocumentController::submitForm()
{
    // Read once, before any wait: the mode decides which right is needed and whether an id has to
    // be found.
    const bool editing = m_form->isEditing();
    if ((editing && !canEdit()) || (!editing && !canCreate())) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    // A second submit during a running one ends here quietly, before validate can touch the form.
    if (m_form->isSubmitting() || !m_form->validate())
        co_return false;
    // Settled before setSubmitting, so an unreadable id leaves the form open for use.
    std::optional<qint64> editedId;
    if (editing) {
        editedId = typeDocumentIdOf(*m_form->edited());
        if (!editedId) {
            WriteNotices::error(ui(), t("type_document_op_error"));
            co_return false;
        }
    }
    const QString nom = m_form->nom();
    const QString description = m_form->description();
    const auto alive = guard();
    // The form is watched apart from the controller, since both are used after the wait.
    QPointer<TypeDocumentForm> form(m_form);
    form->setSubmitting(true);
    WriteResult<TypeDocument> result;
    if (editedId)
        result = co_await storing(m_service.update(*editedId, nom, description));
    else
        result = co_await storing(m_service.create(nom, description));
    // Nothing may be touched any more, but the caller still learns whether the write was accepted.
    if (!alive || !form)
        co_return !result.outcome.refused();
    form->setSubmitting(false);
    if (result.outcome.refused()) {
        // The typed values stay in the form, with the errors set by field, so the user can correct
        // them and submit again.
        form->applyServerErrors(result.outcome.toResultMap().value(QStringLiteral("errors")).toMap());
        WriteNotices::error(ui(), WriteNotices::text(result.outcome, "type_document_op_error"));
        co_return false;
    }
    // Also ends the edit mode, so the next submit cannot update the same record by accident.
    form->clear();
    refresh();
    ui().notify(WriteNotices::text(result.outcome, "type_document_op_success"),
                WriteNotices::title(result.outcome), result.outcome.tone());
    co_return true;
}

// The type is taken by value: the coroutine keeps its own copy, which stays valid during the
// question even if the list is reloaded.
QCoro::Task<bool> TypeDocumentController::deleteItem(TypeDocument type)
{
    if (!canDelete()) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    const std::optional<qint64> id = typeDocumentIdOf(type);
    if (!id) {
        WriteNotices::error(ui(), t("type_document_delete_error"));
        co_return false;
    }
    const auto alive = guard();
    const WriteNotices::DeletionQuestion question{"type_document_delete_title",
                                                  "type_document_delete_body", "type_document_delete",
                                                  "type_document_cancel"};
    const bool confirmed = co_await WriteNotices::confirmDeletion(ui(), question, type.nom);
    if (!alive || !confirmed)
        co_return false;
    const WriteOutcome outcome = co_await storing(m_service.remove(*id));
    // A second test, because the request is a new wait after the question.
    if (!alive)
        co_return !outcome.refused();
    // Unlike submitForm, this reloads after a refusal too, so the list shows what the back end now
    // holds.
    refresh();
    if (outcome.refused()) {
        WriteNotices::error(ui(), WriteNotices::text(outcome, "type_document_delete_error"));
        co_return false;
    }
    ui().notify(WriteNotices::text(outcome, "type_document_deleted"), WriteNotices::title(outcome),
                outcome.tone());
    co_return true;
}

} // namespace app
