#pragma once

#include "app/services/sync/sync_step.h"
#include "app/services/sync/table_sync_config.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace app {

class AnneeDao;
class AnneeSyncStep;
class ClasseApiService;
class EvenementScolaireDao;
class GroupeDao;
class MatiereDao;
class NamedTableSyncStep;
class PlanificationEvaluationDao;
class SectionApiService;
class ServiceListSyncStep;
class StructureSyncSupport;
class TableSyncStep;

// How the school is organised: years, classes and their subjects, groups,
// sections, subjects, evaluation planning and school events. The classes,
// their subjects and the sections run on their services' sync entry points.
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
    ClasseApiService &classeService();
    SectionApiService &sectionService();
    TableSyncStep &classesStep();
    TableSyncStep &matiereClassesStep();
    TableSyncStep &sectionsStep();
    TableSyncStep &stepOn(ServiceStep &slot, QObject *service, TableSyncConfig config);

    SyncStepContext m_context;
    std::unique_ptr<StructureSyncSupport> m_support;
    std::unique_ptr<AnneeDao> m_anneeDao;
    std::unique_ptr<GroupeDao> m_groupeDao;
    std::unique_ptr<MatiereDao> m_matiereDao;
    std::unique_ptr<PlanificationEvaluationDao> m_planificationDao;
    std::unique_ptr<EvenementScolaireDao> m_evenementDao;
    std::unique_ptr<AnneeSyncStep> m_annees;
    std::unique_ptr<ClasseApiService> m_ownClasses;
    std::unique_ptr<SectionApiService> m_ownSections;
    ServiceStep m_classes;
    ServiceStep m_matiereClasses;
    ServiceStep m_sections;
    std::unique_ptr<NamedTableSyncStep> m_groupes;
    std::unique_ptr<NamedTableSyncStep> m_matieres;
    std::unique_ptr<ServiceListSyncStep> m_planifications;
    std::unique_ptr<ServiceListSyncStep> m_evenements;
};

} // namespace app
