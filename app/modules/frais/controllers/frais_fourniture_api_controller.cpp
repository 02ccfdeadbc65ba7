/*
 * Drives the supplies fee list, the establishment's module switch and the fee form over one
 * service. open() loads the years, picks one as the list filter, then starts the list and reads
 * the switch; a return of the network reloads the last two. That same year filter is the year a
 * saved fee is given. The switch changes on screen before the back end answers and a generation
 * counter discards stale reads of it, while writes report through notifications and then refresh
 * the list.
 */
#include "app/modules/frais/controllers/frais_fourniture_api_controller.h"

#include "app/data/instance_scope.h"
#include "app/database/daos/annee_dao.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/frais_fournitures/frais_fourniture_api_service.h"
#include "app/translations/app_translations.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Carries paging and search over as they are. The year is set only when the filter holds a real
// value, so a null filter leaves anneeId as the service's query has it by default.
FraisFournitureApiService::ListQuery fournitureQueryOf(const ListQuery &query)
{
    FraisFournitureApiService::ListQuery q;
    q.page = query.page;
    q.pageSize = query.pageSize;
    q.search = query.search;
    const QVariant annee = query.filters.value(FraisFournitureApiController::kAnneeFilter);
    if (annee.isValid() && !annee.isNull())
        q.anneeId = annee.toLongLong();
    return q;
}

// The closures keep a pointer to the service, which must therefore outlive the list controller
// using them.
ListController<FraisFourniture>::Sources fournitureSources(FraisFournitureApiService &service)
{
    ListController<FraisFourniture>::Sources s;
    FraisFournitureApiService *fees = &service;
    s.server = [fees](ListQuery query) { return fees->page(fournitureQueryOf(query)); };
    s.local = [fees](ListQuery query) { return fees->localPage(fournitureQueryOf(query)); };
    s.toRow = [](const FraisFourniture &f) {
        // A fee without a sync status is shown like a synced one; any status other than "synced"
        // gets the waiting label.
        const bool waiting = f.syncStatus && *f.syncStatus != QLatin1String("synced");
        // Amounts are rounded to whole francs for display: 1500.6 becomes 1501. The id is not
        // among the column names given to the list, but travels with the row so that it can be
        // identified.
        return QVariantMap{{QStringLiteral("nom"), f.nom},
                           {QStringLiteral("montant"), Money::fromFrancs(qint64(std::llround(f.montant))).toText()},
                           {QStringLiteral("statut"), AppTranslations::tr(f.statut ? QStringLiteral("frais_active")
                                                                                    : QStringLiteral("frais_inactive"))},
                           {QStringLiteral("sync"), waiting ? AppTranslations::tr(QStringLiteral("frais_waiting_sync"))
                                                            : QString()},
                           {QStringLiteral("id"), f.id ? QVariant(*f.id) : QVariant()}};
    };
    return s;
}

} // namespace

FraisFournitureApiController::FraisFournitureApiController(FraisFournitureApiService &service, QObject *parent)
    : ListController({QStringLiteral("nom"), QStringLiteral("montant"), QStringLiteral("statut"), QStringLiteral("sync")},
                     fournitureSources(service), parent)
    , m_service(service)
{
    readPermissionsOf(kPermissionResource);
    setPageSize(50);
    setSearchDelay(std::chrono::milliseconds(500));
    watchConnectivity();
}

FraisFournitureApiController::~FraisFournitureApiController() = default;

void FraisFournitureApiController::watchConnectivity()
{
    ConnectivityService *connectivity = m_service.connectivity();
    if (!connectivity)
        return;
    // The starting state is read here because the signal reports only later changes, and the
    // handler compares against it.
    m_networkOffline = !connectivity->isConnected();
    connect(connectivity, &ConnectivityService::isConnectedChanged, this, [this](bool connected) {
        if (closed())
            return;
        const bool wasOffline = m_networkOffline;
        m_networkOffline = !connected;
        Q_EMIT networkChanged();
        // Back on the network: the switch and the list as the back end has them.
        if (wasOffline && connected) {
            // Reached only on the change from offline to online; a repeated "connected" signal
            // reloads nothing.
            loadModuleSetting();
            refresh();
        }
    });
}

void FraisFournitureApiController::open()
{
    // The list starts only after the years are in, so that its first load already carries the
    // chosen year.
    whenDone(loadChoices(), [this]() {
        Q_EMIT choicesChanged();
        start();
        loadModuleSetting();
    });
}

QCoro::Task<void> FraisFournitureApiController::loadChoices()
{
    AnneeDao annees(m_service.database());
    QList<Annee> years = co_await annees.ofInstance(resolveInstanceId());
    m_annees = years;
    // A year already selected is kept. Otherwise the current year wins, or the first of the list
    // when none is marked current; a year without an id sets no filter.
    if (!selectedAnneeId() && !m_annees.isEmpty()) {
        const auto current = std::find_if(m_annees.cbegin(), m_annees.cend(), [](const Annee &a) { return a.isCurrent; });
        const Annee &chosen = current != m_annees.cend() ? *current : m_annees.first();
        if (chosen.id)
            setFilter(kAnneeFilter, chosen.id->toLongLong());
    }
}

std::optional<qint64> FraisFournitureApiController::selectedAnneeId() const
{
    const QVariant value = query().filters.value(kAnneeFilter);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

void FraisFournitureApiController::selectAnnee(std::optional<qint64> anneeId)
{
    // No year is stored as a null QVariant, which selectedAnneeId() and the query conversion both
    // read as "no filter".
    setFilter(kAnneeFilter, anneeId ? QVariant(*anneeId) : QVariant());
}

void FraisFournitureApiController::loadModuleSetting()
{
    // Each load takes a new number, and an answer counts only while its number is the latest. If
    // load 2 starts before load 1 answers, the answer of load 1 is dropped.
    const quint64 generation = m_moduleLoads.next();
    whenDone(m_service.getModuleSetting(), [this, generation](RestResult<bool> answer) {
        // A failed read leaves the last known switch as it was.
        if (!m_moduleLoads.isCurrent(generation) || !answer.ok())
            return;
        m_moduleEnabled = *answer.value;
        Q_EMIT moduleChanged();
    });
}

void FraisFournitureApiController::setModuleEnabled(bool enabled)
{
    if (m_moduleChanging || !canEdit())
        return;
    // Kept for the failure path below; it may be empty when the back end has not told the value
    // yet, and the switch then goes back to unknown.
    const std::optional<bool> before = m_moduleEnabled;
    m_moduleEnabled = enabled;
    m_moduleChanging = true;
    // A load under way would show the old value over this one.
    m_moduleLoads.invalidate();
    Q_EMIT moduleChanged();
    whileBusy(m_service.updateModuleSetting(enabled),
              [this, before](RestResult<FraisFournitureApiService::ModuleSwitch> answer) {
                  m_moduleChanging = false;
                  if (answer.ok()) {
                      // The back end's value is taken rather than the one asked for, in case they
                      // differ.
                      m_moduleEnabled = answer.value->enabled;
                      ui().notify(answer.value->message, {}, WriteOutcome::Tone::Success);
                  } else {
                      m_moduleEnabled = before;
                      ui().notify(answer.failure.value(QStringLiteral("message")).toString(), {},
                                  WriteOutcome::Tone::Error);
                  }
                  Q_EMIT moduleChanged();
              });
}

bool FraisFournitureApiController::startEdit(qint64 id)
{
    // Searches only the items the list holds now. When the id is not among them the form stays
    // untouched and false is returned.
    for (const FraisFourniture &f : items()) {
        if (f.id && *f.id == id) {
            m_form = Form();
            m_form.editingId = id;
            m_form.nom = f.nom;
            m_form.montant = Money::fromFrancs(qint64(std::llround(f.montant)));
            m_form.statut = f.statut;
            return true;
        }
    }
    return false;
}

// True means that a write was started, not that it succeeded: the result comes with saved().
// Rights are checked first, then the form, so a refused user sees no form message.
bool FraisFournitureApiController::save()
{
    const bool editing = m_form.editingId.has_value();
    if ((editing && !canEdit()) || (!editing && !canCreate())) {
        ui().notify(AppTranslations::tr(QStringLiteral("common_no_permission")), {}, WriteOutcome::Tone::Error);
        return false;
    }
    if (m_form.nom.trimmed().isEmpty()) {
        Q_EMIT formProblem(AppTranslations::tr(QStringLiteral("frais_name_required")));
        return false;
    }
    // Zero is accepted; only a missing or negative amount is stopped.
    if (!m_form.montant || m_form.montant->isNegative()) {
        Q_EMIT formProblem(AppTranslations::tr(QStringLiteral("frais_amount_required")));
        return false;
    }
    // One save at a time (a list load going on does not count).
    if (m_saving)
        return false;
    FraisFournitureApiService::Values values;
    values.nom = m_form.nom.trimmed();
    values.montant = double(m_form.montant->francs());
    values.statut = m_form.statut;
    values.anneeId = selectedAnneeId();
    const auto done = [this](WriteResult<FraisFourniture> result) {
        m_saving = false;
        const WriteOutcome &outcome = result.outcome;
        ui().notify(outcome.displayMessage(), {}, outcome.tone());
        // A refused write keeps the form, so the user can correct it and save again; any other
        // outcome empties it.
        if (!outcome.refused())
            m_form = Form();
        refresh();
        Q_EMIT saved(outcome);
    };
    m_saving = true;
    if (editing)
        whileBusy(m_service.update(*m_form.editingId, values), done);
    else
        whileBusy(m_service.create(values), done);
    return true;
}

void FraisFournitureApiController::remove(qint64 id)
{
    if (!canDelete()) {
        ui().notify(AppTranslations::tr(QStringLiteral("common_no_permission")), {}, WriteOutcome::Tone::Error);
        return;
    }
    // The lambda captures nothing and takes its data as parameters, because these are copied into
    // the coroutine frame, while captures would die with the closure at the end of remove().
    auto run = [](QPointer<FraisFournitureApiController> self, FraisFournitureApiService *service,
                  qint64 target) -> QCoro::Task<std::optional<WriteOutcome>> {
        const bool yes = co_await self->ui().confirm(AppTranslations::tr(QStringLiteral("frais_confirm_delete_title")),
                                                     AppTranslations::tr(QStringLiteral("frais_confirm_delete_fourniture")),
                                                     AppTranslations::tr(QStringLiteral("frais_delete")),
                                                     AppTranslations::tr(QStringLiteral("frais_cancel")));
        // The controller may be closed or destroyed while the question is open, hence the test of
        // self after the wait and before the service is used.
        if (!yes || !self || self->closed())
            co_return std::nullopt;
        const WriteOutcome outcome = co_await service->remove(target);
        co_return outcome;
    };
    whileBusy(run(QPointer<FraisFournitureApiController>(this), &m_service, id),
              [this](std::optional<WriteOutcome> outcome) {
                  // No outcome means that nothing was sent, so there is nothing to report or
                  // reload.
                  if (!outcome)
                      return;
                  ui().notify(outcome->displayMessage(), {}, outcome->tone());
                  refresh();
              });
}

} // namespace app
