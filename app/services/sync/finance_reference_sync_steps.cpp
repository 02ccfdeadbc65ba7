/*
 * Builds the sync steps of the finance reference tables in two ways. Mentions, banks and bonus
 * types get their table steps in the constructor, over DAOs this group owns. The other tables get
 * theirs on demand from their feature services, so each accessor checks which service applies
 * before it returns a step. The final list merges both kinds in a fixed order, and the callbacks
 * in it point back to this object, which must therefore outlive the list's use.
 */
#include "app/services/sync/finance_reference_sync_steps.h"

#include "app/data/models/banque.h"
#include "app/data/models/mention.h"
#include "app/data/models/type_prime.h"
#include "app/database/daos/banque_dao.h"
#include "app/core/service_registry.h"
#include "app/database/app_database.h"
#include "app/database/daos/mention_dao.h"
#include "app/database/daos/type_prime_dao.h"
#include "app/services/api_externes/api_externe_api_service.h"
#include "app/services/comptes_journaliers/compte_journalier_api_service.h"
#include "app/services/historiques_journaux/historique_journaux_comptable_api_service.h"
#include "app/services/sync/cache_sync_step.h"
#include "app/services/type_compte_journalier/type_compte_journalier_api_service.h"
#include "app/services/type_document/type_document_api_service.h"
#include "app/services/sync/sync_push_plans.h"
#include "app/services/sync/table_sync_step.h"
#include "app/data/instance_scope.h"

#include <QJsonArray>

namespace app {

namespace {

using namespace syncplans;

// Tables whose request body is a few of the row's columns, labelled by a
// name column.
Planner byColumns(QString resource, QStringList names, const char *nameColumn)
{
    // The lists and the name column are captured by value because the planner runs long after this
    // call returns. The column name is a bare pointer, so callers must pass a string literal or
    // something that lives as long.
    return [resource, names, nameColumn](const QVariantMap &row, PushKind kind) -> std::optional<PushPlan> {
        return jsonPlan(kind, resource, rowId(row), columns(row, names), actionLabel(kind, columnText(row, nameColumn)));
    };
}

// The feature's service registered for this run's database; on the
// program's database one is made and registered when none is.
template<class Service>
Service *financeServiceOn(AppDatabase &database)
{
    // There are three outcomes: a registered service on this database is used, one on another
    // database gives null, and with none registered a new one is made only for the program's
    // database. A null tells financeServiceFor to fall back.
    Service *registered = ServiceRegistry::instance().findOrNull<Service>();
    if (registered)
        return &registered->database() == &database ? registered : nullptr;
    if (&database != &AppDatabase::instance())
        return nullptr;
    return &Service::ensureRegistered();
}

// The slot passed as own belongs to the calling object and is filled at the first fallback, then
// reused. The reference returned may be to a registered service, so callers ask again each time
// instead of keeping it.
template<class Service>
Service &financeServiceFor(SyncStepContext &context, std::unique_ptr<Service> &own)
{
    if (Service *registered = financeServiceOn<Service>(context.database))
        return *registered;
    if (!own)
        own = std::make_unique<Service>(context.client.context(), &context.database);
    return *own;
}

} // namespace

// The DAOs are created before the steps because the configurations below hold raw pointers to
// them. They are also declared before m_steps in the class, so the steps are destroyed first.
FinanceReferenceSyncSteps::FinanceReferenceSyncSteps(SyncStepContext context)
    : m_context(context)
    , m_mentionDao(std::make_unique<MentionDao>(context.database))
    , m_banqueDao(std::make_unique<BanqueDao>(context.database))
    , m_typePrimeDao(std::make_unique<TypePrimeDao>(context.database))
{
    // The configuration is moved into the step, so it must be complete before add is called. The
    // name is stored beside the step because steps() uses it to place the other tables.
    auto add = [this](const char *step, TableSyncConfig c) {
        m_steps.emplace_back(QLatin1String(step),
                             std::make_unique<TableSyncStep>(std::move(c), m_context.service, m_context.client));
    };
    {
        TableSyncConfig c = pushThenRefresh(QStringLiteral("mentions"), QStringLiteral("/mentions"),
                                            QStringLiteral("mentions"), &m_mentionDao->table(),
                                            storeWith<MentionDao, Mention>(m_mentionDao.get()),
                                            QStringLiteral("syncMentions"), QString(),
                                            QStringLiteral("✅ SyncService: mentions synchronisées"));
        // Mentions build their body from the record's own payload, not from a list of columns. A
        // deletion carries an empty body, and its row is not converted at all.
        c.planPush = planned([](const QVariantMap &row, PushKind kind) -> std::optional<PushPlan> {
            const QJsonObject body = kind == PushKind::Deletion
                ? QJsonObject()
                : QJsonObject::fromVariantMap(MentionDao::fromRow(row).toPayload());
            return jsonPlan(kind, QStringLiteral("/mentions"), rowId(row), body, columnText(row, "libelle"));
        });
        // This writer serves the server's answer to a push, while the store given above serves the
        // records that are read.
        c.serverRowWriter = writerWith<MentionDao, Mention>(m_mentionDao.get());
        // Mentions take the row shape declared by their model; the two tables below keep the one
        // pushThenRefresh gives them.
        c.rows = Mention::shape();
        add("syncMentions", std::move(c));
    }
    {
        TableSyncConfig c = pushThenRefresh(QStringLiteral("banques"), QStringLiteral("/banques"),
                                            QStringLiteral("banques"), &m_banqueDao->table(),
                                            storeWith<BanqueDao, Banque>(m_banqueDao.get()),
                                            QStringLiteral("syncBanques"), QString(),
                                            QStringLiteral("✅ SyncService: banques synchronisées"));
        // Banks are the one table here with a page store as well as the single-record store.
        c.storePage = storePageWith<BanqueDao, Banque>(m_banqueDao.get());
        // The listed columns are the whole request body, so a new column is not sent until it is
        // added here.
        c.planPush = planned(byColumns(QStringLiteral("/banques"),
                                       {"adresse", "code_banque", "code_bic", "nom_banque", "pays", "statut"},
                                       "nom_banque"));
        c.outcomeNoun = QStringLiteral("banque");
        c.serverRowWriter = writerWith<BanqueDao, Banque>(m_banqueDao.get());
        add("syncBanques", std::move(c));
    }
    {
        TableSyncConfig c = pushThenRefresh(
            QStringLiteral("types_prime"), QStringLiteral("/types-prime"), QStringLiteral("types de prime"),
            &m_typePrimeDao->table(), storeWith<TypePrimeDao, TypePrime>(m_typePrimeDao.get()),
            QStringLiteral("syncTypesPrime"), QStringLiteral("types de prime"),
            QStringLiteral("✅ SyncService: types de prime synchronisés"));
        // Only the name is sent, and the same column labels the entry: a row whose nom is "A"
        // gives a body holding that one value.
        c.planPush = planned(byColumns(QStringLiteral("/types-prime"), {"nom"}, "nom"));
        c.serverRowWriter = writerWith<TypePrimeDao, TypePrime>(m_typePrimeDao.get());
        add("syncTypesPrime", std::move(c));
    }
}

// The header only forward-declares the owned classes, and unique_ptr needs their full definition
// to delete them, so the destructor has to be defined here.
FinanceReferenceSyncSteps::~FinanceReferenceSyncSteps() = default;

TypeCompteJournalierApiService &FinanceReferenceSyncSteps::typeService()
{
    return financeServiceFor(m_context, m_ownTypeService);
}

CompteJournalierApiService &FinanceReferenceSyncSteps::compteService()
{
    return financeServiceFor(m_context, m_ownCompteService);
}

TypeDocumentApiService &FinanceReferenceSyncSteps::typeDocumentService()
{
    return financeServiceFor(m_context, m_ownTypeDocumentService);
}

TableSyncStep &FinanceReferenceSyncSteps::typeDocumentStep()
{
    TypeDocumentApiService &service = typeDocumentService();
    // Rebuilding on a change of service matters because the step's configuration comes from that
    // service. The guarded pointer also turns null when the service is destroyed, so a reused
    // address is not mistaken for the old one.
    if (!m_typeDocumentStep || m_typeDocumentBuiltOn.data() != &service) {
        m_typeDocumentStep = std::make_unique<TableSyncStep>(service.syncConfig(), m_context.service, m_context.client);
        m_typeDocumentBuiltOn = &service;
    }
    return *m_typeDocumentStep;
}

HistoriqueJournauxComptableApiService &FinanceReferenceSyncSteps::historiqueService()
{
    return financeServiceFor(m_context, m_ownHistoriqueService);
}

ApiExterneApiService &FinanceReferenceSyncSteps::apiExterneService()
{
    return financeServiceFor(m_context, m_ownApiExterneService);
}

TableSyncStep &FinanceReferenceSyncSteps::typeStep()
{
    TypeCompteJournalierApiService &service = typeService();
    // A reference to the previous step does not survive a rebuild, so callers fetch the step anew
    // through this method.
    if (!m_typeStep || m_typeBuiltOn.data() != &service) {
        m_typeStep = std::make_unique<TableSyncStep>(service.syncConfig(), m_context.service, m_context.client);
        m_typeBuiltOn = &service;
    }
    return *m_typeStep;
}

TableSyncStep &FinanceReferenceSyncSteps::compteStep()
{
    CompteJournalierApiService &service = compteService();
    // The account step follows its own service, independently of the account types: replacing one
    // service leaves the other step in place.
    if (!m_compteStep || m_compteBuiltOn.data() != &service) {
        m_compteStep = std::make_unique<TableSyncStep>(service.syncConfig(), m_context.service, m_context.client);
        m_compteBuiltOn = &service;
    }
    return *m_compteStep;
}

TableSyncStep &FinanceReferenceSyncSteps::apiExterneStep()
{
    ApiExterneApiService &service = apiExterneService();
    // The first call always builds, since no step exists yet; later calls rebuild only for a
    // different service.
    if (!m_apiExterneStep || m_apiExterneBuiltOn.data() != &service) {
        m_apiExterneStep = std::make_unique<TableSyncStep>(service.syncConfig(), m_context.service, m_context.client);
        m_apiExterneBuiltOn = &service;
    }
    return *m_apiExterneStep;
}

CacheSyncStep &FinanceReferenceSyncSteps::historiqueStep()
{
    HistoriqueJournauxComptableApiService &service = historiqueService();
    // The journal uses a cache step, which pushes nothing. Its configuration also needs the
    // client, unlike those of the table services.
    if (!m_historiques || m_historiqueBuiltOn.data() != &service) {
        m_historiques = std::make_unique<CacheSyncStep>(service.syncConfig(m_context.client), m_context.service,
                                                        m_context.client);
        m_historiqueBuiltOn = &service;
    }
    return *m_historiques;
}

QList<SyncStep> FinanceReferenceSyncSteps::steps()
{
    QList<SyncStep> out;
    for (auto &[name, step] : m_steps) {
        // The service-based steps are slipped in just before the bonus types. The resulting order
        // is mentions, banks, account types, accounts, journal, document types, bonus types, then
        // external accounts. Renaming "syncTypesPrime" in the constructor without changing it here
        // would drop four steps from the list.
        if (name == QLatin1String("syncTypesPrime")) {
            out << tableStep(TypeCompteJournalierApiService::kStep, TypeCompteJournalierApiService::kTable,
                             [this]() -> TableSyncStep & { return typeStep(); });
            out << tableStep(CompteJournalierApiService::kStep, CompteJournalierApiService::kTable,
                             [this]() -> TableSyncStep & { return compteStep(); });
            out << cacheStep(HistoriqueJournauxComptableApiService::kStep,
                             [this]() -> CacheSyncStep & { return historiqueStep(); });
            out << tableStep(TypeDocumentApiService::kStep, TypeDocumentApiService::kTable,
                             [this]() -> TableSyncStep & { return typeDocumentStep(); });
        }
        // This passes the step itself, not a callback, because the steps in m_steps are never
        // rebuilt.
        out << tableStep(name, *step);
    }
    out << tableStep(ApiExterneApiService::kStep, ApiExterneApiService::kTable,
                     [this]() -> TableSyncStep & { return apiExterneStep(); });
    return out;
}

} // namespace app
