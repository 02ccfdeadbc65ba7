#pragma once

#include "app/services/sync/sync_step.h"

#include <memory>
#include <vector>

namespace app {

class ClasseDao;
class FraisFournitureDao;
class ParametreFraisScolariteDao;
class ParametrePaiementDao;
class TableSyncStep;

// What a school charges: payment parameters, supplies fees and the tuition
// fee settings of each class, each a row table (TableSyncStep): pending
// deletions and changes pushed, then the back end's pages pulled.
class FeeSettingSyncSteps : public SyncStepGroup
{
public:
    explicit FeeSettingSyncSteps(SyncStepContext context);
    ~FeeSettingSyncSteps() override;

    QList<SyncStep> steps() override;

private:
    SyncStepContext m_context;
    std::unique_ptr<ParametrePaiementDao> m_parametrePaiementDao;
    std::unique_ptr<FraisFournitureDao> m_fraisFournitureDao;
    std::unique_ptr<ParametreFraisScolariteDao> m_parametreFraisScolariteDao;
    std::unique_ptr<ClasseDao> m_classeDao;
    std::vector<std::pair<QString, std::unique_ptr<TableSyncStep>>> m_steps;
};

} // namespace app
