#pragma once

#include "app/services/sync/structure_sync_support.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace app {

class AnneeApiService;
class AnneeDao;
struct Annee;

// The school years: the year service pulls, then pushes every waiting row
// (a year the back end never confirmed is created, not updated; an
// activation made offline is replayed); this step reports its progress and
// puts the refusals into the failure log.
class AnneeSyncStep
{
public:
    AnneeSyncStep(StructureSyncSupport &support, const AnneeDao &dao);
    ~AnneeSyncStep();

    // Stops the run on an escaping failure.
    QCoro::Task<void> run(SyncFence fence);
    // One stored row now (a local-first write of the year service).
    QCoro::Task<WriteOutcome> pushRow(SyncFence fence, QVariant id);

    static QList<int> convertMonthNamesToIds(const QStringList &names);
    static QStringList convertMonthIdsToNames(const QList<int> &ids);
    static std::optional<Annee> parseAnneeFromApi(const QJsonObject &json);

private:
    // The registered year service when it works on this run's database,
    // else one of the step's own.
    AnneeApiService &yearService();

    StructureSyncSupport &m_support;
    std::unique_ptr<AnneeApiService> m_ownService;
};

} // namespace app
