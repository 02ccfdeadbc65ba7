#include "app/services/sync/finance_reference_sync_steps.h"

#include "app/data/models/api_externe.h"
#include "app/data/models/banque.h"
#include "app/data/models/compte_journalier.h"
#include "app/data/models/historique_journaux_comptable.h"
#include "app/data/models/mention.h"
#include "app/data/models/type_compte_journalier.h"
#include "app/data/models/type_document.h"
#include "app/data/models/type_prime.h"
#include "app/database/daos/api_externe_dao.h"
#include "app/database/daos/banque_dao.h"
#include "app/database/daos/compte_journalier_dao.h"
#include "app/database/daos/historique_journaux_comptable_dao.h"
#include "app/database/daos/mention_dao.h"
#include "app/database/daos/type_compte_journalier_dao.h"
#include "app/database/daos/type_document_dao.h"
#include "app/database/daos/type_prime_dao.h"
#include "app/services/sync/cache_sync_step.h"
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
    return [resource, names, nameColumn](const QVariantMap &row, PushKind kind) -> std::optional<PushPlan> {
        return jsonPlan(kind, resource, rowId(row), columns(row, names), actionLabel(kind, columnText(row, nameColumn)));
    };
}

QCoro::Task<void> storeHistorique(const SyncRestClient *client, const HistoriqueJournauxComptableDao *dao, QJsonObject json)
{
    co_await dao->insertOrUpdate(HistoriqueJournauxComptable::fromJson(json), client->runFence().instanceId());
}

// The key comes from the secure store before the swap's transaction opens.
QCoro::Task<ServerRowWrite> apiExterneWrite(const ApiExterneDao *dao, QJsonObject json)
{
    const ApiExterne record = ApiExterne::fromJson(json);
    const std::optional<QByteArray> key = co_await dao->keyFor(record);
    co_return [dao, record, key](SqliteConnection &db) { dao->insertOrUpdateOn(db, record, true, false, key); };
}

// The credentials are read through the data-access object, which holds them
// protected; the raw row never carries them in clear.
QCoro::Task<std::optional<PushPlan>> planApiExterne(const ApiExterneDao *dao, QVariantMap row, PushKind kind)
{
    const qint64 id = rowId(row);
    if (kind == PushKind::Deletion)
        co_return jsonPlan(kind, QStringLiteral("/api-externes"), id, {}, QString());
    const std::optional<ApiExterne> record = co_await dao->byIdIncludingDeleted(id);
    if (!record)
        co_return std::nullopt;
    auto orNull = [](const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); };
    const QJsonObject body{{QStringLiteral("method"), orNull(record->method)},
                           {QStringLiteral("nom"), record->nom},
                           {QStringLiteral("timeout"), orNull(record->timeout)},
                           {QStringLiteral("type"), orNull(record->type)},
                           {QStringLiteral("url"), record->url},
                           {QStringLiteral("token"), orNull(record->token)},
                           {QStringLiteral("secret_key"), orNull(record->secretKey)},
                           {QStringLiteral("port_api"), orNull(record->portApi)}};
    co_return jsonPlan(kind, QStringLiteral("/api-externes"), id, body, QString());
}

} // namespace

FinanceReferenceSyncSteps::FinanceReferenceSyncSteps(SyncStepContext context)
    : m_context(context)
    , m_mentionDao(std::make_unique<MentionDao>(context.database))
    , m_banqueDao(std::make_unique<BanqueDao>(context.database))
    , m_typeCompteJournalierDao(std::make_unique<TypeCompteJournalierDao>(context.database))
    , m_compteJournalierDao(std::make_unique<CompteJournalierDao>(context.database))
    , m_historiqueDao(std::make_unique<HistoriqueJournauxComptableDao>(context.database))
    , m_typeDocumentDao(std::make_unique<TypeDocumentDao>(context.database))
    , m_typePrimeDao(std::make_unique<TypePrimeDao>(context.database))
    , m_apiExterneDao(std::make_unique<ApiExterneDao>(context.database))
{
    auto add = [this](const char *step, TableSyncConfig c) {
        m_steps.emplace_back(QLatin1String(step),
                             std::make_unique<TableSyncStep>(std::move(c), m_context.service, m_context.client));
    };
    // Stores name the establishment of the run going on.
    const SyncRestClient *client = &m_context.client;
    {
        TableSyncConfig c = pushThenRefresh(QStringLiteral("mentions"), QStringLiteral("/mentions"),
                                            QStringLiteral("mentions"), &m_mentionDao->table(),
                                            storeWith<MentionDao, Mention>(m_mentionDao.get()),
                                            QStringLiteral("syncMentions"), QString(),
                                            QStringLiteral("✅ SyncService: mentions synchronisées"));
        c.planPush = planned([](const QVariantMap &row, PushKind kind) -> std::optional<PushPlan> {
            const QJsonObject body = kind == PushKind::Deletion
                ? QJsonObject()
                : QJsonObject::fromVariantMap(MentionDao::fromRow(row).toPayload());
            return jsonPlan(kind, QStringLiteral("/mentions"), rowId(row), body, columnText(row, "libelle"));
        });
        c.serverRowWriter = writerWith<MentionDao, Mention>(m_mentionDao.get());
        add("syncMentions", std::move(c));
    }
    {
        TableSyncConfig c = pushThenRefresh(QStringLiteral("banques"), QStringLiteral("/banques"),
                                            QStringLiteral("banques"), &m_banqueDao->table(),
                                            storeWith<BanqueDao, Banque>(m_banqueDao.get()),
                                            QStringLiteral("syncBanques"), QString(),
                                            QStringLiteral("✅ SyncService: banques synchronisées"));
        c.storePage = storePageWith<BanqueDao, Banque>(m_banqueDao.get());
        c.planPush = planned(byColumns(QStringLiteral("/banques"),
                                       {"adresse", "code_banque", "code_bic", "nom_banque", "pays", "statut"},
                                       "nom_banque"));
        c.outcomeNoun = QStringLiteral("banque");
        c.serverRowWriter = writerWith<BanqueDao, Banque>(m_banqueDao.get());
        add("syncBanques", std::move(c));
    }
    {
        TableSyncConfig c = pushThenRefresh(
            QStringLiteral("types_compte_journalier"), QStringLiteral("/types-compte-journalier"),
            QStringLiteral("types de compte journalier"), &m_typeCompteJournalierDao->table(),
            storeWith<TypeCompteJournalierDao, TypeCompteJournalier>(m_typeCompteJournalierDao.get()),
            QStringLiteral("syncTypeComptesJournalier"), QStringLiteral("types compte journalier"),
            QStringLiteral("✅ SyncService: types compte journalier synchronisés"));
        c.planPush = planned(byColumns(QStringLiteral("/types-compte-journalier"), {"description", "nom"}, "nom"));
        c.serverRowWriter = writerWith<TypeCompteJournalierDao, TypeCompteJournalier>(m_typeCompteJournalierDao.get());
        add("syncTypeComptesJournalier", std::move(c));
    }
    {
        TableSyncConfig c = pushThenRefresh(
            QStringLiteral("comptes_journaliers"), QStringLiteral("/comptes-journaliers"),
            QStringLiteral("comptes journaliers"), &m_compteJournalierDao->table(),
            storeWith<CompteJournalierDao, CompteJournalier>(m_compteJournalierDao.get()),
            QStringLiteral("syncComptesJournaliers"), QStringLiteral("comptes journaliers"),
            QStringLiteral("✅ SyncService: comptes journaliers synchronisés"));
        c.planPush = planned([](const QVariantMap &row, PushKind kind) -> std::optional<PushPlan> {
            const QJsonObject body =
                kind == PushKind::Deletion ? QJsonObject() : CompteJournalierDao::fromRow(row).toJson();
            return jsonPlan(kind, QStringLiteral("/comptes-journaliers"), rowId(row), body,
                        actionLabel(kind, columnText(row, "nom_compte")));
        });
        c.serverRowWriter = writerWith<CompteJournalierDao, CompteJournalier>(m_compteJournalierDao.get());
        add("syncComptesJournaliers", std::move(c));
    }
    {
        // The journal is only read: a cache of the first page of 100.
        const HistoriqueJournauxComptableDao *dao = m_historiqueDao.get();
        CacheSyncConfig c;
        c.key = QStringLiteral("historiques_journaux_comptables");
        c.label = QStringLiteral("historiques journaux comptables");
        c.resource = QStringLiteral("/historiques-journaux-comptables");
        c.pageSize = 100;
        c.maxPages = 1;
        c.store = [client, dao](QJsonObject json) { return storeHistorique(client, dao, std::move(json)); };
        c.module = QStringLiteral("historiques journaux");
        m_historiques = std::make_unique<CacheSyncStep>(std::move(c), m_context.service, m_context.client);
    }
    {
        TableSyncConfig c = pushThenRefresh(
            QStringLiteral("types_document"), QStringLiteral("/types-document"), QStringLiteral("types de document"),
            &m_typeDocumentDao->table(), storeWith<TypeDocumentDao, TypeDocument>(m_typeDocumentDao.get()),
            QStringLiteral("syncTypesDocument"), QStringLiteral("types document"),
            QStringLiteral("✅ SyncService: types document synchronisés"));
        c.planPush = planned(byColumns(QStringLiteral("/types-document"), {"description", "nom"}, "nom"));
        c.serverRowWriter = writerWith<TypeDocumentDao, TypeDocument>(m_typeDocumentDao.get());
        add("syncTypesDocument", std::move(c));
    }
    {
        TableSyncConfig c = pushThenRefresh(
            QStringLiteral("types_prime"), QStringLiteral("/types-prime"), QStringLiteral("types de prime"),
            &m_typePrimeDao->table(), storeWith<TypePrimeDao, TypePrime>(m_typePrimeDao.get()),
            QStringLiteral("syncTypesPrime"), QStringLiteral("types de prime"),
            QStringLiteral("✅ SyncService: types de prime synchronisés"));
        c.planPush = planned(byColumns(QStringLiteral("/types-prime"), {"nom"}, "nom"));
        c.serverRowWriter = writerWith<TypePrimeDao, TypePrime>(m_typePrimeDao.get());
        add("syncTypesPrime", std::move(c));
    }
    {
        const ApiExterneDao *dao = m_apiExterneDao.get();
        TableSyncConfig c = pushThenRefresh(QStringLiteral("api_externes"), QStringLiteral("/api-externes"),
                                            QStringLiteral("api externes"), &m_apiExterneDao->table(),
                                            storeWith<ApiExterneDao, ApiExterne>(dao),
                                            QStringLiteral("syncApiExternes"), QString(),
                                            QStringLiteral("✅ SyncService: api_externes synchronisées"));
        c.planPush = [dao](QVariantMap row, PushKind kind) { return planApiExterne(dao, std::move(row), kind); };
        c.refresh.first().query = {{QStringLiteral("sort_field"), QStringLiteral("created_at")},
                                   {QStringLiteral("sort_direction"), QStringLiteral("desc")}};
        c.outcomeNoun = QStringLiteral("api_externe");
        c.serverRowWriter = [dao](QJsonObject json) { return apiExterneWrite(dao, std::move(json)); };
        add("syncApiExternes", std::move(c));
    }
}

FinanceReferenceSyncSteps::~FinanceReferenceSyncSteps() = default;

QList<SyncStep> FinanceReferenceSyncSteps::steps()
{
    QList<SyncStep> out;
    for (auto &[name, step] : m_steps) {
        if (name == QLatin1String("syncTypesDocument"))
            out << cacheStep(QStringLiteral("syncHistoriquesJournauxComptables"), *m_historiques);
        out << tableStep(name, *step);
    }
    return out;
}

} // namespace app
