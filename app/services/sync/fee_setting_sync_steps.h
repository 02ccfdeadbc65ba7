#pragma once

#include "app/services/sync/sync_step.h"
#include "app/services/sync/table_sync_step.h"

#include <QPointer>

#include <memory>

namespace app {

class FraisFournitureApiService;
class ParametreFraisScolariteApiService;
class ParametrePaiementApiService;

// What a school charges: payment parameters, supplies fees and the tuition
// fee settings of each class. Each step is a table step built on its fee
// service's sync entry point, so every write on those routes leaves from
// the service's own code.
class FeeSettingSyncSteps : public SyncStepGroup
{
public:
    explicit FeeSettingSyncSteps(SyncStepContext context);
    ~FeeSettingSyncSteps() override;

    QList<SyncStep> steps() override;

private:
    // One step over the service registered for this run's database (made
    // and registered when none is and the run works on the program's
    // database), else over the step's own service; rebuilt when the
    // registered service changes.
    template<class Service>
    struct ServiceStep
    {
        std::unique_ptr<Service> own;
        QPointer<QObject> builtOn;
        std::unique_ptr<TableSyncStep> step;
    };
    template<class Service>
    TableSyncStep &stepOn(ServiceStep<Service> &slot);

    SyncStepContext m_context;
    ServiceStep<ParametrePaiementApiService> m_paiement;
    ServiceStep<FraisFournitureApiService> m_fournitures;
    ServiceStep<ParametreFraisScolariteApiService> m_scolarite;
};

} // namespace app
