/*
 * Drives the subjects list on top of the generic list controller, which holds the query, paging
 * and model. Entering the screen reloads the rights, sends the subjects waiting locally, then
 * loads the list; a successful save refreshes it through the same base. The writes are coroutines
 * that can outlive the screen, so submitForm and refreshOnScreenEnter take a guard before waiting
 * and test it before touching members again. Rights are checked here before the form opens and
 * once more when it is submitted.
 */
#include "app/modules/matieres/controllers/matiere_api_controller.h"

#include "app/modules/matieres/controllers/matiere_form.h"
#include "app/services/matieres/matiere_api_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"

#include <QPointer>

namespace app {

namespace {

// Supplies the two conversions the generic list needs: its query into the service's query, and a
// subject into a row. The row keys "nom", "meta" and "initial" must match the names given to the
// base constructor below.
ListController<Matiere>::Sources matiereListSources(MatiereApiService &service)
{
    auto toServiceQuery = [](const ListQuery &query) {
        auto q = query.as<MatiereApiService::ListQuery>(QStringLiteral("nom"));
        // The screen sends what waits when it is shown, not at every page.
        q.skipPendingSync = true;
        return q;
    };
    return ListController<Matiere>::Sources::ofService(&service, toServiceQuery, [](const Matiere &matiere) {
        return QVariantMap{{QStringLiteral("nom"), matiere.nom},
                           {QStringLiteral("meta"), MatiereApiController::metaLineOf(matiere)},
                           {QStringLiteral("initial"), MatiereApiController::initialOf(matiere.nom)},
                           {QStringLiteral("id"), matiere.id.value_or(QString())}};
    });
}

// Gives the numeric id that the service's update and delete calls take. " 42 " yields 42; a
// missing, empty or non-numeric id yields no value, which callers must handle before writing.
std::optional<qint64> matiereIdOf(const Matiere &matiere)
{
    bool ok = false;
    const qint64 value = matiere.id.value_or(QString()).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

MatiereApiController::MatiereApiController(MatiereApiService &service, QObject *parent)
    : ListController({QStringLiteral("nom"), QStringLiteral("meta"), QStringLiteral("initial")},
                     matiereListSources(service), parent)
    , m_service(service)
    , m_form(new MatiereForm(this))
{
    setSearchDelay(std::chrono::milliseconds(kSearchDelayMs));
    setPageSize(kPageSize);
    model()->setHeaders({t("matiere_api_sort_name"), QString(), QString()});
    readPermissionsOf(kPermissionResource);
    // A failed load keeps the subjects shown (the banner tells it); with
    // none shown, it is told at once too.
    connect(this, &ListControllerBase::stateChanged, this, [this]() {
        // With rows still in the model no notice is raised here. An empty error message falls back
        // to the general loading text.
        if (state() == ListState::Error && model()->rowCount() == 0)
            WriteNotices::error(ui(), errorMessage().isEmpty() ? t("matiere_api_load_error") : errorMessage());
    });
}

MatiereApiController::~MatiereApiController() = default;

QCoro::Task<void> MatiereApiController::refreshOnScreenEnter()
{
    const auto alive = guard();
    // A false answer ends the entry before anything is sent or loaded.
    const bool open = co_await reloadPermissionsOf(kPermissionResource);
    if (!open)
        co_return;
    // What waits here goes first, so that the page shows it as the back end
    // now holds it.
    if (canView())
        co_await m_service.syncPendingLocalMatieres();
    // The controller may have been destroyed during the sync, so this test must come before
    // m_entered is read.
    if (!alive)
        co_return;
    // Set just here, so an entry that stopped earlier leaves it false and the next one still calls
    // start() instead of refresh().
    if (!m_entered) {
        m_entered = true;
        start();
    } else {
        refresh();
    }
}

QString MatiereApiController::sortField() const
{
    // An empty field in the query counts as "nom", so sortsByName() is already true before any
    // sort is chosen.
    return query().sortField.isEmpty() ? QStringLiteral("nom") : query().sortField;
}

void MatiereApiController::setSortByName()
{
    // Starting from name ascending, successive calls give descending, then ascending. Coming from
    // "created_at", the first call gives ascending whatever the direction was.
    const bool descending = sortsByName() ? !sortDescending() : false;
    setSort(QStringLiteral("nom"), descending);
    Q_EMIT sortChanged();
}

void MatiereApiController::setSortByRecent()
{
    // The direction is fixed, so calling this again does not turn it, unlike the sort by name.
    setSort(QStringLiteral("created_at"), true);
    Q_EMIT sortChanged();
}

void MatiereApiController::clearSearch()
{
    setSearch(QString());
    submitSearch();
}

void MatiereApiController::goToNextPage()
{
    if (page() < lastPage())
        goToPage(page() + 1);
}

void MatiereApiController::goToPreviousPage()
{
    if (page() > 1)
        goToPage(page() - 1);
}

void MatiereApiController::toggleViewMode()
{
    m_gridView = !m_gridView;
    Q_EMIT viewChanged();
}

bool MatiereApiController::showForm()
{
    // Checked before the form is touched, so a refusal leaves its present content alone.
    if (!canCreate()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    m_form->startCreate();
    return true;
}

bool MatiereApiController::editMatiere(const Matiere &matiere)
{
    if (!canEdit()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    m_form->startEdit(matiere);
    return true;
}

void MatiereApiController::clearForm()
{
    m_form->clear();
}

// Refusals come in order: missing right, form busy or invalid, unusable id. The form is marked as
// submitting after all of them, so those early returns have nothing to undo.
QCoro::Task<bool> MatiereApiController::submitForm()
{
    const bool editing = m_form->isEditing();
    if ((editing && !canEdit()) || (!editing && !canCreate())) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    // The busy test comes first: a second click during a save returns false without validating
    // again or sending a second write.
    if (m_form->isSubmitting() || !m_form->validate())
        co_return false;
    std::optional<qint64> editedId;
    if (editing) {
        // The dereference relies on isEditing() having been true above. The id is read before
        // waiting, so a later change in the form cannot redirect the update.
        editedId = matiereIdOf(*m_form->editedMatiere());
        if (!editedId) {
            WriteNotices::error(ui(), t("matiere_api_op_error"));
            co_return false;
        }
    }
    const QString nom = m_form->nom();
    const auto alive = guard();
    // Two separate lifetimes are watched across the wait: the guard for the controller, and this
    // pointer, which becomes null if the form is deleted.
    QPointer<MatiereForm> form(m_form);
    form->setSubmitting(true);
    WriteResult<Matiere> result;
    if (editedId)
        result = co_await storing(m_service.updateMatiere(*editedId, nom));
    else
        result = co_await storing(m_service.createMatiere(std::nullopt, nom));
    // With the controller or form gone, the result is still reported to the caller, but no form,
    // list or notice is touched.
    if (!alive || !form)
        co_return !result.outcome.refused();
    form->setSubmitting(false);
    // A refusal keeps the typed content and attaches the field errors; false keeps the dialog
    // open. A result without "errors" gives an empty map.
    if (result.outcome.refused()) {
        form->applyServerErrors(result.outcome.toResultMap().value(QStringLiteral("errors")).toMap());
        WriteNotices::error(ui(), WriteNotices::text(result.outcome, "matiere_api_op_error"));
        co_return false;
    }
    form->clear();
    refresh();
    ui().notify(WriteNotices::text(result.outcome, "matiere_api_op_success"), WriteNotices::title(result.outcome),
                result.outcome.tone());
    co_return true;
}

// The subject is taken by value because the coroutine may still need it after the caller's object
// is gone. The right and the possibly absent id are handed to runDeletion, which receives the
// actual delete call as a function.
QCoro::Task<bool> MatiereApiController::deleteMatiere(Matiere matiere)
{
    Deletion deletion{canDelete(),
                      matiereIdOf(matiere),
                      matiere.nom,
                      {"matiere_api_delete_title", "matiere_api_delete_body", "matiere_api_delete", "matiere_api_cancel"},
                      "matiere_api_delete_error",
                      "matiere_api_delete_error",
                      "matiere_api_deleted_success",
                      {}};
    co_return co_await runDeletion(std::move(deletion), [this](qint64 id) { return m_service.deleteMatiere(id); });
}

QString MatiereApiController::initialOf(const QString &nom)
{
    const QString trimmed = nom.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    return trimmed.left(1).toUpper();
}

QString MatiereApiController::metaLineOf(const Matiere &matiere)
{
    QStringList parts;
    // Tests whether a coefficient is present, not its value, so 0 is still shown.
    if (matiere.coefficient)
        parts << AppTranslations::trParams(QStringLiteral("matiere_api_coef"),
                                           {{QStringLiteral("value"), QString::number(*matiere.coefficient)}});
    // Converted to local time before the date is taken: a subject created at 23:30 UTC shows the
    // next day's date at UTC+1.
    const QDate created = matiere.createdAt.toLocal().dateTime().date();
    parts << AppTranslations::trParams(QStringLiteral("matiere_api_added_on"),
                                       {{QStringLiteral("date"), created.toString(QStringLiteral("dd/MM/yyyy"))}});
    return parts.join(QStringLiteral(" · "));
}

} // namespace app
