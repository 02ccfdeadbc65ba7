#pragma once

#include "app/services/sync/sync_step.h"

#include <memory>

namespace app {

class ClasseDao;
class FraisFournitureDao;
class FraisFournitureSyncStep;
class ParametreFraisScolariteDao;
class ParametreFraisScolariteSyncStep;
class ParametrePaiementDao;
class ParametrePaiementSyncStep;

// What a school charges: payment parameters, supplies fees and the tuition
// fee settings of each class.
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
    std::unique_ptr<ParametrePaiementSyncStep> m_parametresPaiement;
    std::unique_ptr<FraisFournitureSyncStep> m_fraisFournitures;
    std::unique_ptr<ParametreFraisScolariteSyncStep> m_parametresFraisScolarite;
};

} // namespace app
