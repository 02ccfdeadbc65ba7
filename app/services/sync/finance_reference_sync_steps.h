#pragma once

#include "app/services/sync/sync_step.h"

#include <memory>
#include <vector>

namespace app {

class BanqueDao;
class MentionDao;
class TableSyncStep;
class TypeCompteJournalierDao;
class TypeDocumentDao;
class TypePrimeDao;

// The finance and reference tables: mention scales, banks, account, document
// and bonus types.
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
    std::unique_ptr<TypeDocumentDao> m_typeDocumentDao;
    std::unique_ptr<TypePrimeDao> m_typePrimeDao;
    std::vector<std::pair<QString, std::unique_ptr<TableSyncStep>>> m_steps;
};

} // namespace app
