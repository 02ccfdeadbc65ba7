#pragma once

#include "app/services/sync/sync_step.h"
#include "app/services/sync/table_sync_config.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace app {

class AnneeApiService;
class ClasseApiService;
class EvenementScolaireDao;
class GroupeApiService;
class MatiereApiService;
class PlanificationEvaluationDao;
class SectionApiService;
class ServiceListSyncStep;
class StructureSyncSupport;
class TableSyncStep;

// How the school is organised: years, classes and their subjects, groups,
// sections, subjects, evaluation planning and school events. The years, the
// classes, their subjects, the groups, the sections and the subjects run on
// their services' sync entry points.
class StructureSyncSteps : public SyncStepGroup
{
public:
    explicit StructureSyncSteps(SyncStepContext context);
    ~StructureSyncSteps() override;

    QList<SyncStep> steps() override;

private:
    // A table step run on the sync entry point of a feature service: built
    // again when the service it was built on is no longer the one in use.
    struct ServiceStep
    {
        QPointer<QObject> builtOn;
        std::unique_ptr<TableSyncStep> step;
    };
    // The registered service when it works on this run's database; made and
    // registered when none is and the run works on the program's database;
    // else one of the family's own.
    AnneeApiService &anneeService();
    ClasseApiService &classeService();
    GroupeApiService &groupeService();
    MatiereApiService &matiereService();
    SectionApiService &sectionService();
    TableSyncStep &anneesStep();
    TableSyncStep &classesStep();
    TableSyncStep &matiereClassesStep();
    TableSyncStep &groupesStep();
    TableSyncStep &matieresStep();
    TableSyncStep &sectionsStep();
    TableSyncStep &stepOn(ServiceStep &slot, QObject *service, TableSyncConfig config);

    SyncStepContext m_context;
    std::unique_ptr<StructureSyncSupport> m_support;
    std::unique_ptr<PlanificationEvaluationDao> m_planificationDao;
    std::unique_ptr<EvenementScolaireDao> m_evenementDao;
    std::unique_ptr<AnneeApiService> m_ownAnnees;
    std::unique_ptr<ClasseApiService> m_ownClasses;
    std::unique_ptr<GroupeApiService> m_ownGroupes;
    std::unique_ptr<MatiereApiService> m_ownMatieres;
    std::unique_ptr<SectionApiService> m_ownSections;
    ServiceStep m_annees;
    ServiceStep m_classes;
    ServiceStep m_matiereClasses;
    ServiceStep m_groupes;
    ServiceStep m_sections;
    ServiceStep m_matieres;
    std::unique_ptr<ServiceListSyncStep> m_planifications;
    std::unique_ptr<ServiceListSyncStep> m_evenements;
};

} // namespace app
