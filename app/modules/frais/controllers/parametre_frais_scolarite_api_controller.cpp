/*
 * Runs the list of tuition settings and the form that writes one of them. The base class's query
 * holds page, search and filters; tuitionSources turns it into a service query, the same one for
 * the server read and the local read. open() has to come first, because it reads the years and
 * sets the year filter before the list starts. That filter is shared state: it narrows the list,
 * gives the form its number of fields and is the year a save writes. save() and remove() check the
 * rights, pass a service task to whileBusy and refresh the list when it ends.
 */
#include "app/modules/frais/controllers/parametre_frais_scolarite_api_controller.h"

#include "app/data/instance_scope.h"
#include "app/database/daos/annee_dao.h"
#include "app/database/daos/classe_dao.h"
#include "app/modules/frais/controllers/tuition_form.h"
#include "app/services/parametres_frais_scolarite/parametre_frais_scolarite_api_service.h"
#include "app/translations/app_translations.h"
#include "app/utils/money.h"

#include <QPointer>

#include <algorithm>

namespace app {

namespace {

// Instalments are numbered from 1 by position, so the second amount of the list shows as "T2:
// ...". A setting without instalments gives an empty line.
QString tuitionTranchesLine(const ParametreFraisScolarite &setting)
{
    QStringList parts;
    for (int i = 0; i < setting.montantsTranches.size(); ++i)
        parts << QStringLiteral("T%1: %2").arg(i + 1).arg(Money::fromFrancs(setting.montantsTranches.at(i)).toText());
    return parts.join(QStringLiteral(" · "));
}

// The model keeps the amount as text. Text that does not parse is shown as it stands with the
// currency added, so a bad value stays visible and does not turn into zero or a blank.
QString tuitionAmountText(const QString &montant)
{
    const std::optional<Money> amount = Money::parse(montant);
    return amount ? amount->toText() : montant + QStringLiteral(" GNF");
}

// The read functions keep a bare pointer to the service, so the service must outlive the
// controller that holds these sources.
ListController<ParametreFraisScolarite>::Sources tuitionSources(ParametreFraisScolariteApiService &service)
{
    ListController<ParametreFraisScolarite>::Sources s;
    ParametreFraisScolariteApiService *fees = &service;
    const auto toQuery = [](const ListQuery &query) {
        ParametreFraisScolariteApiService::ListQuery q;
        q.page = query.page;
        q.pageSize = query.pageSize;
        q.search = query.search;
        // The order is fixed here for both reads: highest amount first.
        q.sortField = QStringLiteral("montant");
        q.descending = true;
        // The list's own read sends what waits first only on a refresh.
        q.skipPendingSync = true;
        // A filter that was never set and one that was cleared both come back as an invalid
        // QVariant. Without the tests below, toLongLong() would turn it into 0 and the query would
        // ask for the year or class with id 0.
        const QVariant annee = query.filters.value(ParametreFraisScolariteApiController::kAnneeFilter);
        const QVariant classe = query.filters.value(ParametreFraisScolariteApiController::kClasseFilter);
        if (annee.isValid() && !annee.isNull())
            q.anneeId = annee.toLongLong();
        if (classe.isValid() && !classe.isNull())
            q.classeId = classe.toLongLong();
        return q;
    };
    s.server = [fees, toQuery](ListQuery query) { return fees->page(toQuery(query)); };
    s.local = [fees, toQuery](ListQuery query) { return fees->localPage(toQuery(query)); };
    s.toRow = [](const ParametreFraisScolarite &p) {
        QString annee = QStringLiteral("N/A");
        if (p.annee)
            annee = QStringLiteral("%1-%2").arg(p.annee->anneePrecedente).arg(p.annee->anneeEnCours);
        // The keys match the column names given to the constructor; "id" comes on top of them, as
        // an integer, and stays invalid for a setting without one.
        return QVariantMap{{QStringLiteral("classe"), p.classe ? p.classe->nom : AppTranslations::tr(QStringLiteral("frais_unknown_class"))},
                           {QStringLiteral("annee"), annee},
                           {QStringLiteral("tranches"), tuitionTranchesLine(p)},
                           {QStringLiteral("montant"), tuitionAmountText(p.montant)},
                           {QStringLiteral("id"), p.id ? QVariant(p.id->toLongLong()) : QVariant()}};
    };
    s.storedFirst = true;
    return s;
}

} // namespace

// The sources are built from the parameter because the base is constructed before m_service is
// set. The form is a QObject child, so it is deleted with the controller.
ParametreFraisScolariteApiController::ParametreFraisScolariteApiController(ParametreFraisScolariteApiService &service,
                                                                           QObject *parent)
    : ListController({QStringLiteral("classe"), QStringLiteral("annee"), QStringLiteral("tranches"),
                      QStringLiteral("montant")},
                     tuitionSources(service), parent)
    , m_service(service)
    , m_form(new TuitionForm(this))
{
    readPermissionsOf(kPermissionResource);
    setPageSize(30);
    setSearchDelay(std::chrono::milliseconds(500));
}

ParametreFraisScolariteApiController::~ParametreFraisScolariteApiController() = default;

void ParametreFraisScolariteApiController::open()
{
    // The list starts only once the choices are in, so its first read already carries the year
    // filter. Listeners of choicesChanged can use annees() and classes() before that read begins.
    whenDone(loadChoices(), [this]() {
        Q_EMIT choicesChanged();
        start();
    });
}

QCoro::Task<void> ParametreFraisScolariteApiController::loadChoices()
{
    const auto instanceId = resolveInstanceId();
    // Both DAOs live in the coroutine's frame, so they outlast the two awaits below.
    AnneeDao annees(m_service.database());
    ClasseDao classes(m_service.database());
    QList<Annee> years = co_await annees.ofInstance(instanceId);
    QList<Classe> found = co_await classes.ofInstance(instanceId);
    std::sort(found.begin(), found.end(), [](const Classe &a, const Classe &b) { return a.nom < b.nom; });
    m_annees = years;
    m_classes = found;
    // A year already chosen is kept when the screen opens again. Otherwise the current year is
    // taken, or the first one read when none is marked current; a year without an id leaves the
    // filter unset.
    if (!selectedAnneeId() && !m_annees.isEmpty()) {
        const auto current = std::find_if(m_annees.cbegin(), m_annees.cend(), [](const Annee &a) { return a.isCurrent; });
        const Annee &chosen = current != m_annees.cend() ? *current : m_annees.first();
        if (chosen.id)
            setFilter(kAnneeFilter, chosen.id->toLongLong());
    }
    // Done even when the year did not change, since the years just read may carry another count of
    // instalments.
    m_form->setNombreTranches(yearTranches());
}

std::optional<qint64> ParametreFraisScolariteApiController::selectedAnneeId() const
{
    const QVariant value = query().filters.value(kAnneeFilter);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

void ParametreFraisScolariteApiController::selectAnnee(std::optional<qint64> anneeId)
{
    // The filter must be set before the next line, because yearTranches() reads the year back from
    // it. The form keeps its amounts; only the number of fields follows the year.
    setFilter(kAnneeFilter, anneeId ? QVariant(*anneeId) : QVariant());
    m_form->setNombreTranches(yearTranches());
}

void ParametreFraisScolariteApiController::selectClasse(std::optional<qint64> classeId)
{
    setFilter(kClasseFilter, classeId ? QVariant(*classeId) : QVariant());
}

// Looks the selected year up among those loaded: with year 7 selected and its nombreTranches at 4,
// the result is 4. No year, or one that is not in the list, gives the default. The count is not
// bounded here; the form does that.
int ParametreFraisScolariteApiController::yearTranches() const
{
    const auto selected = selectedAnneeId();
    for (const Annee &annee : m_annees)
        if (selected && annee.id && annee.id->toLongLong() == *selected)
            return int(annee.nombreTranches);
    return TuitionForm::kDefaultTranches;
}

void ParametreFraisScolariteApiController::startCreate()
{
    m_form->clear(yearTranches());
}

bool ParametreFraisScolariteApiController::startEdit(qint64 id)
{
    // Only the rows in items() are searched. An id that is not among them leaves the form
    // untouched.
    for (const ParametreFraisScolarite &setting : items()) {
        if (setting.id && setting.id->toLongLong() == id) {
            m_form->fill(setting, yearTranches());
            return true;
        }
    }
    return false;
}

bool ParametreFraisScolariteApiController::save()
{
    // Kept in a local because the message in done must tell creation from update by what was sent,
    // whatever the form holds when the answer comes.
    const bool editing = m_form->editing();
    if ((editing && !canEdit()) || (!editing && !canCreate())) {
        ui().notify(AppTranslations::tr(QStringLiteral("common_no_permission")), {}, WriteOutcome::Tone::Error);
        return false;
    }
    // Must come before the values are gathered: montant() is dereferenced below, and an empty
    // problem() is what guarantees an amount.
    const QString problem = m_form->problem();
    if (!problem.isEmpty()) {
        Q_EMIT formProblem(AppTranslations::tr(problem));
        return false;
    }
    // One save at a time (a list load going on does not count).
    if (m_saving)
        return false;
    ParametreFraisScolariteApiService::Values values;
    values.classeId = m_form->classeId();
    values.montant = QString::number(m_form->montant()->francs());
    values.montantsTranches = m_form->collectedTranches();
    // The form holds no year of its own; the one selected for the list is written.
    values.anneeId = selectedAnneeId();
    const auto done = [this, editing](WriteResult<ParametreFraisScolarite> result) {
        m_saving = false;
        const WriteOutcome &outcome = result.outcome;
        QString message = outcome.displayMessage();
        if (outcome.saved())
            message = AppTranslations::tr(editing ? QStringLiteral("frais_setting_updated") : QStringLiteral("frais_setting_created"));
        ui().notify(message, {}, outcome.tone());
        // A refused write leaves the form filled so it can be corrected and sent again. The other
        // outcomes empty it, which also ends editing.
        if (!outcome.refused())
            m_form->clear(yearTranches());
        refresh();
        Q_EMIT saved(outcome);
    };
    // Raised before the task is started: if the task finished at once, raising it afterwards would
    // undo the reset in done and block later saves.
    m_saving = true;
    if (editing)
        whileBusy(m_service.updateParametreFraisScolarite(*m_form->editingId(), values), done);
    else
        whileBusy(m_service.createParametreFraisScolarite(values), done);
    return true;
}

void ParametreFraisScolariteApiController::remove(qint64 id)
{
    if (!canDelete()) {
        ui().notify(AppTranslations::tr(QStringLiteral("common_no_permission")), {}, WriteOutcome::Tone::Error);
        return;
    }
    // The lambda captures nothing on purpose. Parameters are copied into the coroutine's frame,
    // while captures would live in the lambda object, which is gone when remove() returns and the
    // dialog may still be open.
    auto run = [](QPointer<ParametreFraisScolariteApiController> self, ParametreFraisScolariteApiService *service,
                  qint64 target) -> QCoro::Task<std::optional<WriteOutcome>> {
        const bool yes = co_await self->ui().confirm(AppTranslations::tr(QStringLiteral("frais_confirm_delete_title")),
                                                     AppTranslations::tr(QStringLiteral("frais_confirm_delete_setting")),
                                                     AppTranslations::tr(QStringLiteral("frais_delete")),
                                                     AppTranslations::tr(QStringLiteral("frais_cancel")));
        // The controller can be destroyed or closed while the question is open, so self is tested
        // again after the await, and before closed() is called on it.
        if (!yes || !self || self->closed())
            co_return std::nullopt;
        const WriteOutcome outcome = co_await service->deleteParametreFraisScolarite(target);
        co_return outcome;
    };
    whileBusy(run(QPointer<ParametreFraisScolariteApiController>(this), &m_service, id),
              [this](std::optional<WriteOutcome> outcome) {
                  // No outcome means nothing was deleted, so there is nothing to tell and no
                  // reason to read the list again.
                  if (!outcome)
                      return;
                  const QString message = outcome->saved() ? AppTranslations::tr(QStringLiteral("frais_setting_deleted"))
                                                           : outcome->displayMessage();
                  ui().notify(message, {}, outcome->tone());
                  refresh();
              });
}

// Adds up the rows in items(), not the whole filtered set. Amounts that do not parse are left out,
// and a default Money stands in when the sum yields no value.
Money ParametreFraisScolariteApiController::loadedTotal() const
{
    QList<Money> amounts;
    for (const ParametreFraisScolarite &setting : items())
        if (const auto amount = Money::parse(setting.montant))
            amounts << *amount;
    return Money::sum(amounts).value_or(Money());
}

} // namespace app
