#pragma once

#include "app/services/sync/sync_step.h"

#include <memory>
#include <vector>

namespace app {

class ApiExterneDao;
class BanqueDao;
class CacheSyncStep;
class CompteJournalierDao;
class HistoriqueJournauxComptableDao;
class MentionDao;
class TableSyncStep;
class TypeCompteJournalierDao;
class TypeDocumentDao;
class TypePrimeDao;

// The reference tables and the accounts: mention scales, banks, account
// types, daily accounts and their journal, document and bonus types and
// external payment accounts. Each table pushes its pending rows, then
// refreshes the first page of its list; the journal is a read-only cache.
class FinanceReferenceSyncSteps : public SyncStepGroup
{
public:
    explicit FinanceReferenceSyncSteps(SyncStepContext context);
    ~FinanceReferenceSyncSteps() override;

    QList<SyncStep> steps() override;

private:
    SyncStepContext m_context;
    std::unique_ptr<MentionDao> m_mentionDao;
    std::unique_ptr<BanqueDao> m_banqueDao;
    std::unique_ptr<TypeCompteJournalierDao> m_typeCompteJournalierDao;
    std::unique_ptr<CompteJournalierDao> m_compteJournalierDao;
    std::unique_ptr<HistoriqueJournauxComptableDao> m_historiqueDao;
    std::unique_ptr<TypeDocumentDao> m_typeDocumentDao;
    std::unique_ptr<TypePrimeDao> m_typePrimeDao;
    std::unique_ptr<ApiExterneDao> m_apiExterneDao;
    std::vector<std::pair<QString, std::unique_ptr<TableSyncStep>>> m_steps;
    std::unique_ptr<CacheSyncStep> m_historiques;
};

} // namespace app
