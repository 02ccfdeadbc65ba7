#pragma once

#include "app/services/sync/sync_step.h"

#include <memory>
#include <vector>

namespace app {

class ClasseDao;
class GroupeDao;
class MatiereDao;
class TableSyncStep;

// How the school is organised: classes, groups, subjects.
class StructureSyncSteps : public SyncStepGroup
{
public:
    explicit StructureSyncSteps(SyncStepContext context);
    ~StructureSyncSteps() override;

    QList<SyncStep> steps() override;

private:
    SyncStepContext m_context;
    std::unique_ptr<ClasseDao> m_classeDao;
    std::unique_ptr<GroupeDao> m_groupeDao;
    std::unique_ptr<MatiereDao> m_matiereDao;
    std::unique_ptr<TableSyncStep> m_classes;
    std::unique_ptr<TableSyncStep> m_groupes;
    std::unique_ptr<TableSyncStep> m_matieres;
};

} // namespace app
