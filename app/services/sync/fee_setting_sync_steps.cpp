#include "app/services/sync/fee_setting_sync_steps.h"

#include "app/database/daos/classe_dao.h"
#include "app/database/daos/frais_fourniture_dao.h"
#include "app/database/daos/parametre_frais_scolarite_dao.h"
#include "app/database/daos/parametre_paiement_dao.h"
#include "app/services/sync/frais_fourniture_sync_step.h"
#include "app/services/sync/parametre_frais_scolarite_sync_step.h"
#include "app/services/sync/parametre_paiement_sync_step.h"

namespace app {

FeeSettingSyncSteps::FeeSettingSyncSteps(SyncStepContext context)
    : m_context(context)
    , m_parametrePaiementDao(std::make_unique<ParametrePaiementDao>(context.database))
    , m_fraisFournitureDao(std::make_unique<FraisFournitureDao>(context.database))
    , m_parametreFraisScolariteDao(std::make_unique<ParametreFraisScolariteDao>(context.database))
    , m_classeDao(std::make_unique<ClasseDao>(context.database))
    , m_parametresPaiement(
          std::make_unique<ParametrePaiementSyncStep>(context.service, context.client, *m_parametrePaiementDao))
    , m_fraisFournitures(
          std::make_unique<FraisFournitureSyncStep>(context.service, context.client, *m_fraisFournitureDao))
    , m_parametresFraisScolarite(std::make_unique<ParametreFraisScolariteSyncStep>(
          context.service, context.client, *m_parametreFraisScolariteDao, *m_classeDao))
{
}

FeeSettingSyncSteps::~FeeSettingSyncSteps() = default;

QList<SyncStep> FeeSettingSyncSteps::steps()
{
    ParametrePaiementSyncStep *parametresPaiement = m_parametresPaiement.get();
    FraisFournitureSyncStep *fraisFournitures = m_fraisFournitures.get();
    ParametreFraisScolariteSyncStep *parametresFraisScolarite = m_parametresFraisScolarite.get();
    return {{QStringLiteral("syncParametresPaiement"),
             [parametresPaiement](SyncFence fence) {
                 return finishedUnder(parametresPaiement->syncParametresPaiement(), std::move(fence));
             }},
            {QStringLiteral("syncFraisFournitures"),
             [fraisFournitures](SyncFence fence) {
                 return finishedUnder(fraisFournitures->syncFraisFournitures(), std::move(fence));
             }},
            {QStringLiteral("syncParametresFraisScolarite"),
             [parametresFraisScolarite](SyncFence fence) {
                 return finishedUnder(parametresFraisScolarite->syncParametresFraisScolarite(), std::move(fence));
             }}};
}

} // namespace app
