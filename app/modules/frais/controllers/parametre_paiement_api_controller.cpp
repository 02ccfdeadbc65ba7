/*
 * Runs the list of payment parameters, the form for one of them and the registration figures of
 * the selected year. open() reads the choices and sets the year filter, then starts the list and
 * loads the figures, both of which depend on that year. The figures do not come from the list's
 * rows: they are separate reads, so a year change, a save or a deletion has to call loadFigures()
 * besides touching the list. A generation number keeps a late answer from replacing newer figures.
 */
#include "app/modules/frais/controllers/parametre_paiement_api_controller.h"

#include "app/data/instance_scope.h"
#include "app/database/daos/annee_dao.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/daos/parametre_paiement_dao.h"
#include "app/services/parametres_paiement/parametre_paiement_api_service.h"
#include "app/translations/app_translations.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

ParametrePaiementApiService::ListQuery paiementQueryOf(const ListQuery &query)
{
    ParametrePaiementApiService::ListQuery q;
    q.page = query.page;
    q.pageSize = query.pageSize;
    q.search = query.search;
    // An unset name filter converts to an empty string, which stands for every name.
    q.nom = query.filters.value(ParametrePaiementApiController::kNomFilter).toString();
    const QVariant annee = query.filters.value(ParametrePaiementApiController::kAnneeFilter);
    // The year is left out unless it holds a value; an invalid QVariant would otherwise become id
    // 0.
    if (annee.isValid() && !annee.isNull())
        q.anneeId = annee.toLongLong();
    return q;
}

ListController<ParametrePaiement>::Sources paiementSources(ParametrePaiementApiService &service)
{
    ListController<ParametrePaiement>::Sources s;
    ParametrePaiementApiService *fees = &service;
    // Both reads go through paiementQueryOf, so the server and the local store get the same page,
    // search and filters.
    s.server = [fees](ListQuery query) { return fees->getParametresPaiement(paiementQueryOf(query)); };
    s.local = [fees](ListQuery query) { return fees->localPage(paiementQueryOf(query)); };
    s.toRow = [](const ParametrePaiement &p) {
        // A parameter with no class name, or an empty one, is shown as applying to all classes.
        const QString classe = p.classeNom && !p.classeNom->isEmpty()
            ? *p.classeNom
            : AppTranslations::tr(QStringLiteral("frais_all_classes_global"));
        // "nom" holds the text to display and "nom_key" the raw name, so code that reads a row
        // need not turn the display text back. The amount is a double and is rounded to whole
        // francs: 1500.5 becomes 1501.
        return QVariantMap{{QStringLiteral("nom"), ParametrePaiementApiController::displayName(p.nom)},
                           {QStringLiteral("classe"), classe},
                           {QStringLiteral("description"), p.description.value_or(QString())},
                           {QStringLiteral("montant"), Money::fromFrancs(qint64(std::llround(p.montant))).toText()},
                           {QStringLiteral("nom_key"), p.nom},
                           {QStringLiteral("id"), p.id ? QVariant(*p.id) : QVariant()}};
    };
    return s;
}

// Gives no amount when the answer failed, has null data or holds no readable number. An amount of
// 0 is still an amount, so callers can tell a free registration from one that is not set.
std::optional<Money> feeAmountOf(const QVariantMap &answer)
{
    if (!answer.value(QStringLiteral("success")).toBool())
        return std::nullopt;
    const QVariant data = answer.value(QStringLiteral("data"));
    if (!data.isValid() || data.isNull())
        return std::nullopt;
    bool ok = false;
    // Data that is not a map, or has no "montant", ends here too: the lookup gives an invalid
    // QVariant and ok turns false, where the bare conversion would have passed for 0.
    const double amount = data.toMap().value(QStringLiteral("montant")).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return Money::fromFrancs(qint64(std::llround(amount)));
}

} // namespace

ParametrePaiementApiController::ParametrePaiementApiController(ParametrePaiementApiService &service, QObject *parent)
    : ListController({QStringLiteral("nom"), QStringLiteral("classe"), QStringLiteral("description"),
                      QStringLiteral("montant"), QStringLiteral("nom_key")},
                     paiementSources(service), parent)
    , m_service(service)
{
    readPermissionsOf(kPermissionResource);
    setPageSize(20);
    setSearchDelay(std::chrono::milliseconds(500));
}

ParametrePaiementApiController::~ParametrePaiementApiController() = default;

QString ParametrePaiementApiController::displayName(const QString &nom)
{
    // replace() works in place, so the constant name is copied first.
    QString text = nom;
    return text.replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

void ParametrePaiementApiController::open()
{
    // loadFigures() takes the year from the filter that loadChoices() sets, so it must wait for it
    // just as the list does.
    whenDone(loadChoices(), [this]() {
        Q_EMIT choicesChanged();
        start();
        loadFigures();
    });
}

QCoro::Task<void> ParametrePaiementApiController::loadChoices()
{
    const auto instanceId = resolveInstanceId();
    AnneeDao annees(m_service.database());
    ClasseDao classes(m_service.database());
    QList<Annee> years = co_await annees.ofInstance(instanceId);
    QList<Classe> found = co_await classes.ofInstance(instanceId);
    // Plain QString comparison goes by character code, not by locale: upper case sorts before
    // lower case.
    std::sort(found.begin(), found.end(), [](const Classe &a, const Classe &b) { return a.nom < b.nom; });
    m_annees = years;
    m_classes = found;
    // Picks a default only when no year is selected, so a choice made earlier survives another
    // open(). The first year read stands in when none is current.
    if (!selectedAnneeId() && !m_annees.isEmpty()) {
        const auto current = std::find_if(m_annees.cbegin(), m_annees.cend(), [](const Annee &a) { return a.isCurrent; });
        const Annee &chosen = current != m_annees.cend() ? *current : m_annees.first();
        if (chosen.id)
            setFilter(kAnneeFilter, chosen.id->toLongLong());
    }
}

std::optional<qint64> ParametrePaiementApiController::selectedAnneeId() const
{
    const QVariant value = query().filters.value(kAnneeFilter);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

void ParametrePaiementApiController::selectAnnee(std::optional<qint64> anneeId)
{
    // No year is stored as an invalid QVariant, which selectedAnneeId() reads back as none.
    setFilter(kAnneeFilter, anneeId ? QVariant(*anneeId) : QVariant());
    loadFigures();
}

void ParametrePaiementApiController::filterByNom(const QString &nom)
{
    // An empty name clears the filter. The figures need no reload here, as they cover two fixed
    // names and ignore this filter.
    setFilter(kNomFilter, nom.isEmpty() ? QVariant() : QVariant(nom));
}

// Static, with the service and the year passed in, so the coroutine never touches the controller
// across its awaits. The service must live until it ends.
QCoro::Task<ParametrePaiementApiController::Figures>
ParametrePaiementApiController::readFigures(ParametrePaiementApiService *service, std::optional<qint64> anneeId)
{
    Figures figures;
    const auto instanceId = resolveInstanceId();
    // Online, the amounts come from the service's answers, read one after the other. Offline they
    // come from the local table, and only when an instance is known; otherwise both stay empty.
    if (service->isOnline()) {
        const QVariantMap inscription = co_await service->getFraisInscription(anneeId, instanceId);
        const QVariantMap reinscription = co_await service->getFraisReinscription(anneeId, instanceId);
        figures.inscription = feeAmountOf(inscription);
        figures.reinscription = feeAmountOf(reinscription);
    } else if (instanceId) {
        // Offline: the global amounts stored here for the year.
        const auto inscription = co_await service->dao().getLatestByNom(ParametrePaiementApiService::kFraisInscription, 0,
                                                                         instanceId, anneeId);
        const auto reinscription = co_await service->dao().getLatestByNom(
            ParametrePaiementApiService::kFraisReinscription, 0, instanceId, anneeId);
        if (inscription)
            figures.inscription = Money::fromFrancs(qint64(std::llround(inscription->montant)));
        if (reinscription)
            figures.reinscription = Money::fromFrancs(qint64(std::llround(reinscription->montant)));
    }
    // Every page counts: the totals of the two names' lists.
    const QStringList names{ParametrePaiementApiService::kFraisInscription, ParametrePaiementApiService::kFraisReinscription};
    for (const QString &nom : names) {
        ParametrePaiementApiService::ListQuery q;
        // Only the total of the answer is used, so one row a page is enough. Totals of 12 and 5
        // give a count of 17; a read that fails adds nothing, so the count then covers the other
        // name alone.
        q.pageSize = 1;
        q.nom = nom;
        q.anneeId = anneeId;
        const RestResult<Page<ParametrePaiement>> page = co_await service->getParametresPaiement(q);
        if (page.ok())
            figures.count += page.value->total;
    }
    co_return figures;
}

void ParametrePaiementApiController::loadFigures()
{
    // Each load takes a new generation. If the year changes twice quickly and the first answer
    // arrives last, its generation is no longer current and it is dropped, so the figures stay
    // those of the last year chosen.
    const quint64 generation = m_figures.next();
    whenDone(readFigures(&m_service, selectedAnneeId()), [this, generation](Figures figures) {
        if (!m_figures.isCurrent(generation))
            return;
        m_fraisInscription = figures.inscription;
        m_fraisReinscription = figures.reinscription;
        m_registrationCount = figures.count;
        Q_EMIT figuresChanged();
    });
}

void ParametrePaiementApiController::startCreate(const QString &nom)
{
    // A fresh Form has no editingId, which is what makes the next save() create.
    m_form = Form();
    m_form.nom = nom;
}

bool ParametrePaiementApiController::startEdit(qint64 id)
{
    for (const ParametrePaiement &p : items()) {
        if (p.id && *p.id == id) {
            // Starting from a blank form keeps leftovers of an earlier entry out. An id that is
            // not in items() never gets here, so the form then stays as it was.
            m_form = Form();
            m_form.editingId = id;
            m_form.nom = p.nom;
            m_form.classeId = p.classeId;
            m_form.montant = Money::fromFrancs(qint64(std::llround(p.montant)));
            m_form.description = p.description.value_or(QString());
            return true;
        }
    }
    return false;
}

// True means the write was sent, not that it succeeded; the result arrives later through saved().
// Rights are checked first, then the form, then whether another save is running.
bool ParametrePaiementApiController::save()
{
    const bool editing = m_form.editingId.has_value();
    if ((editing && !canEdit()) || (!editing && !canCreate())) {
        ui().notify(AppTranslations::tr(QStringLiteral("common_no_permission")), {}, WriteOutcome::Tone::Error);
        return false;
    }
    if (m_form.nom.trimmed().isEmpty()) {
        Q_EMIT formProblem(AppTranslations::tr(QStringLiteral("frais_type_required")));
        return false;
    }
    // Zero is accepted; only a missing or negative amount stops the save. The dereference of
    // montant below relies on this test.
    if (!m_form.montant || m_form.montant->isNegative()) {
        Q_EMIT formProblem(AppTranslations::tr(QStringLiteral("frais_amount_required")));
        return false;
    }
    // One save at a time (a list load going on does not count).
    if (m_saving)
        return false;
    ParametrePaiementApiService::Values values;
    values.nom = m_form.nom.trimmed();
    values.montant = double(m_form.montant->francs());
    // A blank description is left unset and not sent as an empty text.
    if (!m_form.description.trimmed().isEmpty())
        values.description = m_form.description.trimmed();
    values.anneeId = selectedAnneeId();
    values.classeId = m_form.classeId;
    // The form knows the class by id only, so its name is looked up in the loaded classes. It
    // stays unset when no class is chosen or the id is not among them.
    for (const Classe &classe : m_classes)
        if (classe.id && m_form.classeId && classe.id->toLongLong() == *m_form.classeId)
            values.classeNom = classe.nom;
    const auto done = [this](WriteResult<ParametrePaiement> result) {
        m_saving = false;
        const WriteOutcome &outcome = result.outcome;
        ui().notify(outcome.displayMessage(), {}, outcome.tone());
        // The form is kept after a refusal so that the entry can be corrected.
        if (!outcome.refused())
            m_form = Form();
        refresh();
        loadFigures();
        Q_EMIT saved(outcome);
    };
    // Set before the call, so that a task ending at once can still clear it in done.
    m_saving = true;
    if (editing)
        whileBusy(m_service.updateParametrePaiement(*m_form.editingId, values, true), done);
    else
        whileBusy(m_service.createParametrePaiement(values), done);
    return true;
}

void ParametrePaiementApiController::remove(qint64 id)
{
    if (!canDelete()) {
        ui().notify(AppTranslations::tr(QStringLiteral("common_no_permission")), {}, WriteOutcome::Tone::Error);
        return;
    }
    // Everything the coroutine needs is a parameter, because captures would die with the lambda
    // when remove() returns, while the question is still open.
    auto run = [](QPointer<ParametrePaiementApiController> self, ParametrePaiementApiService *service,
                  qint64 target) -> QCoro::Task<std::optional<WriteOutcome>> {
        const bool yes = co_await self->ui().confirm(AppTranslations::tr(QStringLiteral("frais_confirm_delete_title")),
                                                     AppTranslations::tr(QStringLiteral("frais_confirm_delete_parametre")),
                                                     AppTranslations::tr(QStringLiteral("frais_delete")),
                                                     AppTranslations::tr(QStringLiteral("frais_cancel")));
        // The answer may come after the controller is gone or closed; the deletion is then not
        // sent.
        if (!yes || !self || self->closed())
            co_return std::nullopt;
        const WriteOutcome outcome = co_await service->deleteParametrePaiement(target);
        co_return outcome;
    };
    whileBusy(run(QPointer<ParametrePaiementApiController>(this), &m_service, id),
              [this](std::optional<WriteOutcome> outcome) {
                  if (!outcome)
                      return;
                  ui().notify(outcome->displayMessage(), {}, outcome->tone());
                  refresh();
                  // The deleted parameter may have been behind one of the two amounts or part of
                  // the count.
                  loadFigures();
              });
}

} // namespace app
