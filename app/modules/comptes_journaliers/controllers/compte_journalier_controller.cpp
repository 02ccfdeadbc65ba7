/*
 * Drives the daily accounts screen: the list, its statistics, the choices offered in the form, and
 * the create, edit and delete actions. Entering the screen reloads the permissions first, then the
 * account types and the list; each change of rows then reloads the statistics. Writes check the
 * permission, wait for the service, then refresh the list and notify the user. Since the
 * controller can be destroyed during a wait, coroutines take a guard beforehand and test it before
 * touching members again.
 */
#include "app/modules/comptes_journaliers/controllers/compte_journalier_controller.h"

#include "app/data/instance_scope.h"
#include "app/database/daos/api_externe_dao.h"
#include "app/modules/comptes_journaliers/controllers/compte_journalier_form.h"
#include "app/modules/comptes_journaliers/utils/compte_journalier_display.h"
#include "app/services/comptes_journaliers/compte_journalier_api_service.h"
#include "app/services/type_compte_journalier/type_compte_journalier_api_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"

#include <QPointer>

namespace app {

namespace {

// Ties the generic list to the service: one function turns the list's query into the service's
// own, the other turns an account into display values by column key. Keys must match those given
// to the constructor; date and id are supplied too, though they are not among its columns. A
// missing number or type name shows as "-".
ListController<CompteJournalier>::Sources compteSources(CompteJournalierApiService &service)
{
    auto toServiceQuery = [](const ListQuery &query) {
        return query.as<CompteJournalierApiService::ListQuery>(QStringLiteral("nom_compte"));
    };
    return ListController<CompteJournalier>::Sources::ofService(&service, toServiceQuery, [](const CompteJournalier &c) {
        return QVariantMap{{QStringLiteral("nom_compte"), c.nomCompte},
                           {QStringLiteral("numero_compte"), c.numeroCompte.value_or(QStringLiteral("-"))},
                           {QStringLiteral("type"), c.typeCompteJournalierNom.value_or(QStringLiteral("-"))},
                           {QStringLiteral("solde"), CompteJournalierDisplay::formatMontant(c.montantSolde)},
                           {QStringLiteral("api_externes"), c.apiExternesNoms()},
                           {QStringLiteral("date"), CompteJournalierDisplay::formatDate(c.createdAt)},
                           {QStringLiteral("id"), c.id.value_or(QString())}};
    });
}

// Ids are stored as text while the service's update and remove take numbers. Surrounding spaces
// are ignored, so " 42 " gives 42, and text that is not a whole number gives nothing, which
// callers must handle.
std::optional<qint64> compteIdOf(const CompteJournalier &compte)
{
    bool ok = false;
    const qint64 value = compte.id.value_or(QStringLiteral("0")).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QCoro::Task<QList<ApiExterne>> paymentExternes(AppDatabase *database)
{
    // Until the external accounts have their own service, the local rows of
    // type "Paiement" are the ones offered.
    ApiExterneDao dao(*database);
    const QList<ApiExterne> all = co_await dao.ofInstance(currentUserInstanceId());
    QList<ApiExterne> payment;
    // The comparison is exact and case-sensitive; an account without a type is left out.
    for (const ApiExterne &externe : all)
        if (externe.type.value_or(QString()) == QLatin1String("Paiement"))
            payment.append(externe);
    co_return payment;
}

QCoro::Task<QList<TypeCompteJournalier>> offeredTypes(TypeCompteJournalierApiService *service)
{
    TypeCompteJournalierApiService::ListQuery query;
    // One page of 100 is asked for and no further page is fetched, so types beyond it are not
    // offered in the form.
    query.pageSize = 100;
    const Page<TypeCompteJournalier> page = co_await service->getAll(query);
    co_return page.items;
}

} // namespace

CompteJournalierController::CompteJournalierController(CompteJournalierApiService &service,
                                                       TypeCompteJournalierApiService &types, QObject *parent)
    : ListController({QStringLiteral("nom_compte"), QStringLiteral("numero_compte"), QStringLiteral("type"),
                      QStringLiteral("solde"), QStringLiteral("api_externes")},
                     compteSources(service), parent)
    , m_service(service)
    , m_typeService(types)
    , m_form(new CompteJournalierForm(this))
{
    setSearchDelay(std::chrono::milliseconds(kSearchDelayMs));
    setPageSize(kPageSize);
    model()->setHeaders({t("compte_journalier_nom_compte"), t("compte_journalier_numero"), t("compte_journalier_type"),
                         t("compte_journalier_solde"), t("compte_journalier_api_externes")});
    readPermissionsOf(kPermissionResource);
    // Load failures are reported from here for the whole screen: the list's own message when it
    // has one, a general text otherwise.
    connect(this, &ListControllerBase::stateChanged, this, [this]() {
        if (state() == ListState::Error)
            WriteNotices::error(ui(), errorMessage().isEmpty() ? t("compte_journalier_load_error") : errorMessage());
    });
    // Statistics follow the rows, so a refresh after a write updates them without a call of its
    // own.
    connect(this, &ListControllerBase::rowsChanged, this, &CompteJournalierController::loadStatistics);
}

CompteJournalierController::~CompteJournalierController() = default;

// Runs at each entry to the screen. Nothing is loaded when permission is refused or the controller
// has gone during the wait. The first permitted entry starts the list, later ones refresh it;
// m_entered is set only after the permission check, so a refused entry does not use up the first
// start.
QCoro::Task<void> CompteJournalierController::refreshOnScreenEnter()
{
    const auto alive = guard();
    const bool open = co_await reloadPermissionsOf(kPermissionResource);
    if (!open || !alive)
        co_return;
    loadTypesCompte();
    if (!m_entered) {
        m_entered = true;
        start();
    } else {
        refresh();
    }
}

void CompteJournalierController::toggleViewMode()
{
    m_tableView = !m_tableView;
    Q_EMIT viewChanged();
}

void CompteJournalierController::loadStatistics()
{
    // Each load takes a new generation and only the latest may store its result. If load A is
    // followed by load B, A's answer is ignored even when it arrives last. The types and external
    // accounts loads use the same rule, each with its own counter.
    const quint64 generation = m_statsLoads.next();
    whenDone(m_service.statistics(), [this, generation](CompteJournalierStatistics stats) {
        if (!m_statsLoads.isCurrent(generation))
            return;
        m_statistics = stats;
        Q_EMIT statisticsChanged();
    });
}

void CompteJournalierController::loadTypesCompte()
{
    const quint64 generation = m_typeLoads.next();
    whenDone(offeredTypes(&m_typeService), [this, generation](QList<TypeCompteJournalier> types) {
        if (!m_typeLoads.isCurrent(generation))
            return;
        m_types = std::move(types);
        Q_EMIT choicesChanged();
    });
}

void CompteJournalierController::loadApiExternesPaiement()
{
    const quint64 generation = m_externeLoads.next();
    whenDone(paymentExternes(&m_service.database()), [this, generation](QList<ApiExterne> externes) {
        if (!m_externeLoads.isCurrent(generation))
            return;
        m_externes = std::move(externes);
        Q_EMIT choicesChanged();
    });
}

// Prepares the form for a new account and tells the caller whether it may be shown. The choices
// are fetched only while their lists are empty, and arrive later through choicesChanged, so the
// form can be open before they are there.
bool CompteJournalierController::showForm()
{
    if (!canCreate()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    m_form->startCreate();
    if (m_types.isEmpty())
        loadTypesCompte();
    if (m_externes.isEmpty())
        loadApiExternesPaiement();
    return true;
}

bool CompteJournalierController::editItem(const CompteJournalier &compte)
{
    if (!canEdit()) {
        WriteNotices::noPermission(ui());
        return false;
    }
    // The form is filled before the choices are known; its selected ids are matched against the
    // loaded lists only on submission.
    m_form->startEdit(compte);
    if (m_types.isEmpty())
        loadTypesCompte();
    if (m_externes.isEmpty())
        loadApiExternesPaiement();
    return true;
}

// Creates or updates from the form's content, and gives true unless the write is refused or never
// sent. The steps are permission, validation, payload, write, then either the errors put back in
// the form or a cleared form and a refreshed list.
QCoro::Task<bool> CompteJournalierController::submitForm()
{
    const bool editing = m_form->isEditing();
    // Checked again although opening the form did so, because permissions may have been reloaded
    // in between.
    if ((editing && !canEdit()) || (!editing && !canCreate())) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    // The isSubmitting test stops a second click from sending the same account twice while the
    // first write is still waiting.
    if (m_form->isSubmitting() || !m_form->validate())
        co_return false;
    std::optional<qint64> editedId;
    if (editing) {
        editedId = compteIdOf(*m_form->edited());
        if (!editedId) {
            WriteNotices::error(ui(), t("compte_journalier_op_error"));
            co_return false;
        }
    }
    // The payload carries the type's name beside the selection; the name stays empty when no type
    // is selected or the selected one is not in the loaded list.
    QString typeNom;
    for (const TypeCompteJournalier &type : std::as_const(m_types))
        if (type.id && m_form->selectedTypeId() && type.id->toLongLong() == *m_form->selectedTypeId())
            typeNom = type.nom;
    QVariantMap payload = m_form->payload(typeNom);
    // The ticked accounts with their names, the default one marked.
    QVariantList linked;
    for (qint64 id : m_form->externes().ticked()) {
        // Stands in when the ticked id is not among the loaded accounts, for instance while they
        // are still loading: id 12 is sent as "API #12", without type or url.
        QString nom = QStringLiteral("API #%1").arg(id);
        QVariantMap entry{{QStringLiteral("id"), id}, {QStringLiteral("is_default"), m_form->externes().defaultId() == id}};
        for (const ApiExterne &externe : std::as_const(m_externes)) {
            if (externe.id && externe.id->toLongLong() == id) {
                nom = externe.nom;
                entry.insert(QStringLiteral("type"), externe.type.value_or(QString()));
                entry.insert(QStringLiteral("url"), externe.url);
            }
        }
        entry.insert(QStringLiteral("nom"), nom);
        linked << entry;
    }
    payload.insert(QStringLiteral("api_externes"), linked);
    const auto alive = guard();
    // The form is watched separately from the controller, as either may be gone when the write
    // ends. The outcome is then still returned, but no member is touched.
    QPointer<CompteJournalierForm> form(m_form);
    form->setSubmitting(true);
    WriteResult<CompteJournalier> result;
    if (editedId)
        result = co_await storing(m_service.update(*editedId, payload));
    else
        result = co_await storing(m_service.create(payload));
    if (!alive || !form)
        co_return !result.outcome.refused();
    // Released whether the write was accepted or refused; otherwise the next submission would stop
    // at the isSubmitting test.
    form->setSubmitting(false);
    if (result.outcome.refused()) {
        // On refusal the form keeps its content, so the user can correct the fields named by the
        // service and submit again.
        form->applyServerErrors(result.outcome.toResultMap().value(QStringLiteral("errors")).toMap());
        WriteNotices::error(ui(), WriteNotices::text(result.outcome, "compte_journalier_op_error"));
        co_return false;
    }
    form->clear();
    refresh();
    ui().notify(WriteNotices::text(result.outcome, "compte_journalier_op_success"), WriteNotices::title(result.outcome),
                result.outcome.tone());
    co_return true;
}

// The account is taken by value because the coroutine waits for the user's answer, during which a
// row held by reference could be replaced by a refresh.
QCoro::Task<bool> CompteJournalierController::deleteItem(CompteJournalier compte)
{
    if (!canDelete()) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    const std::optional<qint64> id = compteIdOf(compte);
    if (!id) {
        WriteNotices::error(ui(), t("compte_journalier_delete_error"));
        co_return false;
    }
    // Taken before the question is asked, since the screen can be left while it is open.
    const auto alive = guard();
    const WriteNotices::DeletionQuestion question{"compte_journalier_delete_title", "compte_journalier_delete_body",
                                                  "compte_journalier_delete", "compte_journalier_cancel"};
    const bool confirmed = co_await WriteNotices::confirmDeletion(ui(), question, compte.nomCompte);
    if (!alive || !confirmed)
        co_return false;
    const WriteOutcome outcome = co_await storing(m_service.remove(*id));
    if (!alive)
        co_return !outcome.refused();
    // Done before the outcome is examined, so the list is reloaded even after a refusal and shows
    // the rows as they now stand.
    refresh();
    if (outcome.refused()) {
        WriteNotices::error(ui(), WriteNotices::text(outcome, "compte_journalier_delete_error"));
        co_return false;
    }
    ui().notify(WriteNotices::text(outcome, "compte_journalier_deleted"), WriteNotices::title(outcome), outcome.tone());
    co_return true;
}

// Opens the journal with the account's id as the route argument. If the id cannot be read as a
// number, an invalid QVariant is passed and no account is named.
void CompteJournalierController::openHistorique(const CompteJournalier &compte)
{
    if (!canView())
        return;
    const std::optional<qint64> id = compteIdOf(compte);
    ui().navigate(kJournalRoute, id ? QVariant(*id) : QVariant());
}

} // namespace app
