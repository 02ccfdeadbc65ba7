/*
 * Drives the external accounts list and the writes made from it. Entering the screen reads the
 * rights again, then starts the list or refreshes it. An edit fills the form from the list record
 * while the details are fetched, and a save waits until that fetch has settled. The coroutines
 * take a guard before they suspend and test it on return, since the controller can be destroyed in
 * between. Results and failures reach the user as notices.
 */
#include "app/modules/api_externes/controllers/api_externe_controller.h"

#include "app/modules/api_externes/controllers/api_externe_form.h"
#include "app/services/api_externes/api_externe_api_service.h"
#include "app/services/permissions/permission_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"

#include <QCoroSignal>
#include <QPointer>

#include <exception>

namespace app {

namespace {

// Tells which credentials exist without showing them: both labels joined by a comma, or "-" for
// none. An unknown flag counts as absent.
QString apiExterneCredentialsText(const ApiExterne &account)
{
    QStringList held;
    if (account.hasToken.value_or(false))
        held << t("api_externe_has_token");
    if (account.hasSecretKey.value_or(false))
        held << t("api_externe_has_secret");
    return held.isEmpty() ? QStringLiteral("-") : held.join(QStringLiteral(", "));
}

// Adapts the service to the kit's list: one function converts the query, the other turns an
// account into a row. The row's keys must match the column names given in the constructor; "id" is
// extra and has no column. A method such as " post " is shown as "POST", and a blank one as the
// form's default.
ListController<ApiExterne>::Sources apiExterneSources(ApiExterneApiService &service)
{
    auto toServiceQuery = [](const ListQuery &query) {
        return query.as<ApiExterneApiService::ListQuery>(QStringLiteral("created_at"));
    };
    return ListController<ApiExterne>::Sources::ofService(&service, toServiceQuery, [](const ApiExterne &account) {
        const QString method = account.method.value_or(QString()).trimmed().toUpper();
        const QString type = account.type.value_or(QString()).trimmed();
        return QVariantMap{{QStringLiteral("nom"), account.nom},
                           {QStringLiteral("url"), account.url},
                           {QStringLiteral("method"), method.isEmpty() ? ApiExterneForm::kDefaultMethod : method},
                           {QStringLiteral("credentials"), apiExterneCredentialsText(account)},
                           {QStringLiteral("type"), type.isEmpty() ? QStringLiteral("-") : type},
                           {QStringLiteral("id"), account.id.value_or(QString())}};
    });
}

// Turns the id text into a number: " 42 " gives 42, while a missing id, "abc" and "0" give
// nothing. Callers treat nothing as an invalid id and send no request.
std::optional<qint64> apiExterneIdOf(const ApiExterne &account)
{
    bool ok = false;
    const qint64 value = account.id.value_or(QString()).trimmed().toLongLong(&ok);
    if (!ok || value == 0)
        return std::nullopt;
    return value;
}

} // namespace

// Sets up the list without loading it; the first load waits for refreshOnScreenEnter. The header
// labels follow the order of the column names passed to the base.
ApiExterneController::ApiExterneController(ApiExterneApiService &service, QObject *parent)
    : ListController({QStringLiteral("nom"), QStringLiteral("url"), QStringLiteral("method"),
                      QStringLiteral("credentials"), QStringLiteral("type")},
                     apiExterneSources(service), parent)
    , m_service(service)
    , m_form(new ApiExterneForm(this))
{
    setSearchDelay(std::chrono::milliseconds(kSearchDelayMs));
    setPageSize(kPageSize);
    watchTables({ApiExterneApiService::kTable}, &service.database());
    // The form's labels mark the required fields; a column heading does not.
    const auto heading = [](const char *key) { return t(key).remove(QStringLiteral(" *")); };
    model()->setHeaders({heading("api_externe_nom"), heading("api_externe_url"), t("api_externe_method"),
                         t("api_externe_status"), t("api_externe_type")});
    // Uses the keys already held, until the screen entry reads them again.
    applyRights();
    // A failed load shows its own message when it has one, else a general one.
    connect(this, &ListControllerBase::stateChanged, this, [this]() {
        if (state() == ListState::Error)
            WriteNotices::error(ui(), errorMessage().isEmpty() ? t("api_externe_load_error") : errorMessage());
    });
}

ApiExterneController::~ApiExterneController() = default;

// One key gives the view flag, another gives create, edit and remove together. canWrite can
// therefore read the edit flag alone to stand for all writes.
void ApiExterneController::applyRights()
{
    const PermissionService permissions;
    PermissionFlags flags;
    flags.view = permissions.has(kViewKey);
    const bool write = permissions.has(kWriteKey);
    flags.create = write;
    flags.edit = write;
    flags.remove = write;
    setPermissions(flags);
}

QCoro::Task<void> ApiExterneController::refreshOnScreenEnter()
{
    try {
        const auto alive = guard();
        // Refreshes the session's keys; the flags are this screen's own.
        const bool open = co_await reloadPermissionsOf(kPermissionResource);
        // A refused entry leaves m_entered false, so the next entry that is allowed still makes
        // the first load.
        if (!open || !alive)
            co_return;
        applyRights();
        if (!m_entered) {
            m_entered = true;
            start();
        } else {
            refresh();
        }
    } catch (const std::exception &e) {
        WriteNotices::error(ui(), QString::fromUtf8(e.what()));
    }
}

void ApiExterneController::toggleViewMode()
{
    m_tableView = !m_tableView;
    Q_EMIT viewChanged();
}

bool ApiExterneController::showForm()
{
    if (!canWrite()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    m_form->startCreate();
    return true;
}

// The right and the id are checked before the form is touched, so a refusal leaves its content as
// it was.
bool ApiExterneController::editItem(const ApiExterne &account)
{
    if (!canWrite()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    if (!apiExterneIdOf(account)) {
        WriteNotices::error(ui(), t("api_externe_invalid_id"));
        return false;
    }
    // The form must hold this account before the details are requested: loadItemDetails drops an
    // answer whose id differs from the one being edited. The request is not awaited, so the dialog
    // can open at once.
    m_form->startEdit(account);
    loadItemDetails(account);
    return true;
}

// Takes the account by value: the coroutine outlives the call in editItem, whose reference may be
// dead by the time the answer arrives.
QCoro::Task<void> ApiExterneController::loadItemDetails(ApiExterne account)
{
    const QString idText = account.id.value_or(QString());
    const auto alive = guard();
    QPointer<ApiExterneForm> form(m_form);
    try {
        const std::optional<qint64> id = apiExterneIdOf(account);
        if (!id) {
            form->detailsFailed(idText);
            co_return;
        }
        RestResult<ApiExterne> details = co_await m_service.getById(*id);
        if (!alive || !form)
            co_return;
        // Another account chosen meanwhile: this answer is not its own.
        if (!form->edited() || form->edited()->id.value_or(QString()) != idText)
            co_return;
        if (details.ok()) {
            ApiExterne loaded = *details.value;
            // applyDetails compares ids exactly, so the answer takes the id text of the list
            // record. An answer with a missing or differently written id would otherwise be
            // ignored and the form would stay in Loading.
            loaded.id = idText;
            form->applyDetails(loaded);
            co_return;
        }
        // Failing also settles the details, which wakes a save waiting for them.
        form->detailsFailed(idText);
        WriteNotices::error(ui(), t("api_externe_details_error"));
    } catch (const std::exception &) {
        if (alive && form) {
            form->detailsFailed(idText);
            WriteNotices::error(ui(), t("api_externe_details_error"));
        }
    }
}

// Wraps submitChecked so that an exception becomes a notice and false. The submitting flag is
// cleared as well, because submitChecked turns away any save while it is set.
QCoro::Task<bool> ApiExterneController::submitForm()
{
    try {
        const bool saved = co_await submitChecked();
        co_return saved;
    } catch (const std::exception &) {
        if (m_form)
            m_form->setSubmitting(false);
        WriteNotices::error(ui(), t("api_externe_op_error"));
        co_return false;
    }
}

QCoro::Task<bool> ApiExterneController::submitChecked()
{
    if (!canWrite()) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    // A second submit during a running one ends here without a notice, as does a form with invalid
    // fields.
    if (m_form->isSubmitting() || !m_form->validate())
        co_return false;
    const auto alive = guard();
    QPointer<ApiExterneForm> form(m_form);
    // Set before the first suspension, so a second click during the wait for details is already
    // turned away.
    form->setSubmitting(true);
    // The mode and id are noted now and compared after the wait. If account 7 is being saved and
    // the user opens 9, the details of 9 wake this coroutine, "9" differs from "7", and nothing is
    // written.
    const bool editing = form->isEditing();
    const QString editedId = editing ? form->edited()->id.value_or(QString()) : QString();
    // Waits only while loading; the signal comes for success and failure alike, so the state is
    // tested again below.
    if (editing && form->details() == ApiExterneForm::Details::Loading)
        co_await qCoro(form.data(), &ApiExterneForm::detailsSettled);
    if (!alive || !form)
        co_return false;
    // The form moved on to another account, or its details never came:
    // nothing is saved over an account the user did not mean.
    if (form->isEditing() != editing || (editing && form->edited()->id.value_or(QString()) != editedId)) {
        form->setSubmitting(false);
        co_return false;
    }
    if (editing && form->details() != ApiExterneForm::Details::Ready) {
        form->setSubmitting(false);
        WriteNotices::error(ui(), t("api_externe_details_error"));
        co_return false;
    }
    // The id chooses the write: set means update, empty means create. An edit with an unusable id
    // returns early, so it cannot turn into a new account.
    std::optional<qint64> id;
    if (editing) {
        id = apiExterneIdOf(*form->edited());
        if (!id) {
            form->setSubmitting(false);
            WriteNotices::error(ui(), t("api_externe_invalid_id"));
            co_return false;
        }
    }
    const ApiExterneApiService::Fields fields = form->fields();
    WriteResult<ApiExterne> result;
    if (id)
        result = co_await storing(m_service.update(*id, fields));
    else
        result = co_await storing(m_service.create(fields));
    // The write has been answered but there is no form left to update, so only its outcome is
    // returned.
    if (!alive || !form)
        co_return !result.outcome.refused();
    form->setSubmitting(false);
    // On refusal the form keeps what was typed, and the server's errors are handed to it by field.
    if (result.outcome.refused()) {
        form->applyServerErrors(result.outcome.toResultMap().value(QStringLiteral("errors")).toMap());
        WriteNotices::error(ui(), WriteNotices::text(result.outcome, "api_externe_op_error"));
        co_return false;
    }
    // Empties the form, typed credentials included, before the list is read again.
    form->startCreate();
    refresh();
    ui().notify(WriteNotices::text(result.outcome, "api_externe_op_success"), WriteNotices::title(result.outcome),
                result.outcome.tone());
    co_return true;
}

// Gathers the right, the id and the text keys, and leaves the rest of the deletion to runDeletion.
QCoro::Task<bool> ApiExterneController::deleteItem(ApiExterne account)
{
    try {
        Deletion deletion;
        deletion.allowed = canWrite();
        deletion.id = apiExterneIdOf(account);
        deletion.name = account.nom;
        deletion.question = {"api_externe_delete_title", "api_externe_delete_body", "api_externe_delete",
                             "api_externe_cancel"};
        deletion.invalidIdKey = "api_externe_invalid_id";
        deletion.errorKey = "api_externe_delete_error";
        deletion.successKey = "api_externe_deleted";
        // The lambda holds the service instead of the controller, so the removal call itself does
        // not reach through this object.
        ApiExterneApiService *service = &m_service;
        const bool done = co_await runDeletion(deletion, [service](qint64 id) { return service->remove(id); });
        co_return done;
    } catch (const std::exception &) {
        WriteNotices::error(ui(), t("api_externe_delete_error"));
        co_return false;
    }
}

// A connection that does not work is a normal answer, shown as a warning for three seconds; an
// exception means the test itself could not be completed and gives an error notice.
QCoro::Task<bool> ApiExterneController::testConnection(ApiExterne account)
{
    try {
        if (!canWrite()) {
            WriteNotices::noPermission(ui());
            co_return false;
        }
        const std::optional<qint64> id = apiExterneIdOf(account);
        if (!id) {
            WriteNotices::error(ui(), t("api_externe_invalid_id"));
            co_return false;
        }
        const auto alive = guard();
        const ApiTestResult result = co_await m_service.testConnection(*id);
        // With the screen gone the verdict is still returned, but no notice is shown.
        if (!alive)
            co_return result.success;
        if (result.success) {
            const QString message = result.message.isEmpty() ? t("api_externe_test_ok") : result.message;
            ui().notify(message, t("common_success"), WriteOutcome::Tone::Success);
        } else {
            const QString message = result.message.isEmpty() ? t("api_externe_test_failed") : result.message;
            ui().notifyFor(message, t("api_externe_test_failed_title"), WriteOutcome::Tone::Warning,
                           std::chrono::seconds(3));
        }
        co_return result.success;
    } catch (const std::exception &) {
        WriteNotices::error(ui(), t("api_externe_test_error"));
        co_return false;
    }
}

} // namespace app
