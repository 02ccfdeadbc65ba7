#pragma once

#include "app/services/sync/structure_sync_support.h"

namespace app {

class ClasseDao;
class MatiereClasseDao;

// The subjects of each class: pulled class by class, then pushed (deletions,
// coefficient changes, new subjects of a class).
class MatiereClasseSyncStep
{
public:
    MatiereClasseSyncStep(StructureSyncSupport &support, const MatiereClasseDao &dao, const ClasseDao &classes);

    // Stops the run on an escaping failure.
    QCoro::Task<void> run();
    QCoro::Task<void> pull();
    QCoro::Task<void> push();

    // The first term of a class's cycle, in the session codes in use.
    static QString defaultSession(const std::optional<QString> &cycle);

private:
    QCoro::Task<void> pushDeletion(QVariantMap row);
    QCoro::Task<void> pushChange(QVariantMap row);
    QCoro::Task<void> create(QVariantMap row, qint64 classeId, qint64 matiereId);

    StructureSyncSupport &m_support;
    const MatiereClasseDao &m_dao;
    const ClasseDao &m_classes;
    // The run's fence, taken when the step starts.
    SyncFence m_fence;
};

} // namespace app
