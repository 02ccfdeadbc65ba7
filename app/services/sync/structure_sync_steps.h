#pragma once

#include "app/services/sync/sync_step.h"

#include <memory>
#include <vector>

namespace app {

class AnneeDao;
class AnneeSyncStep;
class ClasseDao;
class EvenementScolaireDao;
class GroupeDao;
class MatiereClasseDao;
class MatiereClasseSyncStep;
class MatiereDao;
class NamedTableSyncStep;
class PlanificationEvaluationDao;
class SectionDao;
class SectionSyncStep;
class ServiceListSyncStep;
class StructureSyncSupport;
class TableSyncStep;

// How the school is organised: years, classes and their subjects, groups,
// sections, subjects, evaluation planning and school events.
class StructureSyncSteps : public SyncStepGroup
{
public:
    explicit StructureSyncSteps(SyncStepContext context);
    ~StructureSyncSteps() override;

    QList<SyncStep> steps() override;

private:
    SyncStepContext m_context;
    std::unique_ptr<StructureSyncSupport> m_support;
    std::unique_ptr<AnneeDao> m_anneeDao;
    std::unique_ptr<ClasseDao> m_classeDao;
    std::unique_ptr<MatiereClasseDao> m_matiereClasseDao;
    std::unique_ptr<GroupeDao> m_groupeDao;
    std::unique_ptr<SectionDao> m_sectionDao;
    std::unique_ptr<MatiereDao> m_matiereDao;
    std::unique_ptr<PlanificationEvaluationDao> m_planificationDao;
    std::unique_ptr<EvenementScolaireDao> m_evenementDao;
    std::unique_ptr<AnneeSyncStep> m_annees;
    std::unique_ptr<TableSyncStep> m_classes;
    std::unique_ptr<MatiereClasseSyncStep> m_matiereClasses;
    std::unique_ptr<NamedTableSyncStep> m_groupes;
    std::unique_ptr<SectionSyncStep> m_sections;
    std::unique_ptr<NamedTableSyncStep> m_matieres;
    std::unique_ptr<ServiceListSyncStep> m_planifications;
    std::unique_ptr<ServiceListSyncStep> m_evenements;
};

} // namespace app
