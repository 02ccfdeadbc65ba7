#include "app/services/sync/structure_sync_steps.h"

#include "app/data/models/classe.h"
#include "app/data/models/groupe.h"
#include "app/data/models/matiere.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/daos/groupe_dao.h"
#include "app/database/daos/matiere_dao.h"
#include "app/services/sync/table_sync_step.h"

namespace app {

namespace {

using Ref = QPair<QString, QString>;

} // namespace

StructureSyncSteps::StructureSyncSteps(SyncStepContext context)
    : m_context(context)
    , m_classeDao(std::make_unique<ClasseDao>(context.database))
    , m_groupeDao(std::make_unique<GroupeDao>(context.database))
    , m_matiereDao(std::make_unique<MatiereDao>(context.database))
{
    auto make = [this](TableSyncConfig c) {
        return std::make_unique<TableSyncStep>(std::move(c), m_context.service, m_context.client);
    };
    const QList<QPair<QString, QString>> byName{{QStringLiteral("sort_field"), QStringLiteral("nom")},
                                                {QStringLiteral("sort_direction"), QStringLiteral("asc")}};
    {
        TableSyncConfig c;
        c.key = QStringLiteral("classes");
        c.resource = QStringLiteral("/classes");
        c.label = QStringLiteral("classes");
        c.table = &m_classeDao->table();
        c.store = storeWith<ClasseDao, Classe>(m_classeDao.get());
        c.pullFirst = true;
        c.pullQuery = byName;
        c.reconcile = true;
        c.stopsRun = true;
        c.progress = std::array<int, 4>{90, 96, 92, 98};
        c.references = {Ref{"matiere_classe", "classe_id"}, Ref{"sections", "classe_id"},
                        Ref{"parametre_frais_scolarite", "classe_id"}, Ref{"parametres_paiement", "classe_id"},
                        Ref{"cours", "classe_id"}, Ref{"utilisateur_classe", "classe_id"},
                        Ref{"planification_evaluations", "classe_id"}, Ref{"evenements_scolaires", "classe_id"}};
        m_classes = make(c);
    }
    {
        TableSyncConfig c;
        c.key = QStringLiteral("groupes");
        c.resource = QStringLiteral("/groupes");
        c.label = QStringLiteral("groupes");
        c.table = &m_groupeDao->table();
        c.store = storeWith<GroupeDao, Groupe>(m_groupeDao.get());
        c.pullFirst = true;
        c.stopsRun = true;
        c.references = {Ref{"utilisateur_groupe", "groupe_id"}, Ref{"cours", "groupe_id"},
                        Ref{"planification_evaluations", "groupe_id"}};
        m_groupes = make(c);
    }
    {
        TableSyncConfig c;
        c.key = QStringLiteral("matieres");
        c.resource = QStringLiteral("/matieres");
        c.label = QStringLiteral("matières");
        c.table = &m_matiereDao->table();
        c.store = storeWith<MatiereDao, Matiere>(m_matiereDao.get());
        c.pullFirst = true;
        c.stopsRun = true;
        c.references = {Ref{"matiere_classe", "matiere_id"}, Ref{"cours", "matiere_id"},
                        Ref{"planification_evaluations", "matiere_id"}};
        m_matieres = make(c);
    }
}

StructureSyncSteps::~StructureSyncSteps() = default;

QList<SyncStep> StructureSyncSteps::steps()
{
    return {tableStep(QStringLiteral("syncClasses"), *m_classes), tableStep(QStringLiteral("syncGroupes"), *m_groupes),
            tableStep(QStringLiteral("syncMatieres"), *m_matieres)};
}

} // namespace app
