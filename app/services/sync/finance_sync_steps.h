#pragma once

#include "app/services/sync/sync_step.h"

#include <memory>
#include <vector>

namespace app {

class AvanceSalaireDao;
class DepenseDao;
class PetiteCaiseDao;
class SalairePersonnelDao;
class TableSyncStep;
class TransfertDao;

// The money and the records with rules of their own: transfers, petty cash,
// expenses (with their supporting documents), staff salaries and salary
// advances.
class FinanceSyncSteps : public SyncStepGroup
{
public:
    explicit FinanceSyncSteps(SyncStepContext context);
    ~FinanceSyncSteps() override;

    QList<SyncStep> steps() override;

private:
    SyncStepContext m_context;
    std::unique_ptr<TransfertDao> m_transfertDao;
    std::unique_ptr<PetiteCaiseDao> m_petiteCaiseDao;
    std::unique_ptr<DepenseDao> m_depenseDao;
    std::unique_ptr<SalairePersonnelDao> m_salaireDao;
    std::unique_ptr<AvanceSalaireDao> m_avanceDao;
    std::vector<std::pair<QString, std::unique_ptr<TableSyncStep>>> m_steps;
};

} // namespace app
