#include "app/services/sync/finance_reference_sync_steps.h"

#include "app/data/models/banque.h"
#include "app/data/models/mention.h"
#include "app/data/models/type_compte_journalier.h"
#include "app/data/models/type_document.h"
#include "app/data/models/type_prime.h"
#include "app/database/daos/banque_dao.h"
#include "app/database/daos/mention_dao.h"
#include "app/database/daos/type_compte_journalier_dao.h"
#include "app/database/daos/type_document_dao.h"
#include "app/database/daos/type_prime_dao.h"
#include "app/services/sync/table_sync_step.h"

namespace app {

namespace {

using Ref = QPair<QString, QString>;

} // namespace

FinanceReferenceSyncSteps::FinanceReferenceSyncSteps(SyncStepContext context)
    : m_context(context)
    , m_mentionDao(std::make_unique<MentionDao>(context.database))
    , m_banqueDao(std::make_unique<BanqueDao>(context.database))
    , m_typeCompteJournalierDao(std::make_unique<TypeCompteJournalierDao>(context.database))
    , m_typeDocumentDao(std::make_unique<TypeDocumentDao>(context.database))
    , m_typePrimeDao(std::make_unique<TypePrimeDao>(context.database))
{
    auto add = [&](const char *step, const char *key, const char *resource, const char *label,
                   const SyncedTable *table, std::function<QCoro::Task<void>(QJsonObject, bool)> store, bool record,
                   QList<QPair<QString, QString>> refs) {
        TableSyncConfig c;
        c.key = QLatin1String(key);
        c.resource = QLatin1String(resource);
        c.label = QString::fromUtf8(label);
        c.table = table;
        c.store = std::move(store);
        c.recordFailures = record;
        c.references = std::move(refs);
        m_steps.emplace_back(QLatin1String(step),
                             std::make_unique<TableSyncStep>(std::move(c), m_context.service, m_context.client));
    };
    add("syncMentions", "mentions", "/mentions", "mentions", &m_mentionDao->table(),
        storeWith<MentionDao, Mention>(m_mentionDao.get()), false, {});
    add("syncBanques", "banques", "/banques", "banques", &m_banqueDao->table(),
        storeWith<BanqueDao, Banque>(m_banqueDao.get()), false, {});
    add("syncTypeComptesJournalier", "types_compte_journalier", "/types-compte-journalier",
        "types de compte journalier", &m_typeCompteJournalierDao->table(),
        storeWith<TypeCompteJournalierDao, TypeCompteJournalier>(m_typeCompteJournalierDao.get()), true,
        {Ref{"comptes_journaliers", "type_compte_journalier_id"}});
    add("syncTypesDocument", "types_document", "/types-document", "types de document", &m_typeDocumentDao->table(),
        storeWith<TypeDocumentDao, TypeDocument>(m_typeDocumentDao.get()), true, {});
    add("syncTypesPrime", "types_prime", "/types-prime", "types de prime", &m_typePrimeDao->table(),
        storeWith<TypePrimeDao, TypePrime>(m_typePrimeDao.get()), true, {});
}

FinanceReferenceSyncSteps::~FinanceReferenceSyncSteps() = default;

QList<SyncStep> FinanceReferenceSyncSteps::steps()
{
    QList<SyncStep> out;
    for (auto &[name, step] : m_steps)
        out << tableStep(name, *step);
    return out;
}

} // namespace app
