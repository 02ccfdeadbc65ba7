#pragma once

#include "app/services/sync/structure_sync_support.h"

#include <QSet>
#include <QStringList>

#include <optional>

namespace app {

class AnneeDao;
struct Annee;

// The school years: pull, then push. A year the back end never confirmed is
// created there, and its local id gives way to the server's everywhere.
class AnneeSyncStep
{
public:
    AnneeSyncStep(StructureSyncSupport &support, const AnneeDao &dao);

    // Stops the run on an escaping failure.
    QCoro::Task<void> run();
    QCoro::Task<void> pull();
    QCoro::Task<void> push();

    // Month names to 1-12 without regard to case; other names are dropped.
    static QList<int> convertMonthNamesToIds(const QStringList &names);
    // 1-12 to month names; other numbers are dropped.
    static QStringList convertMonthIdsToNames(const QList<int> &ids);
    // A year as the back end sends it; none when the map cannot be read.
    static std::optional<Annee> parseAnneeFromApi(const QJsonObject &json);
    // Columns that hold a year id.

private:
    QCoro::Task<void> pushDeletion(QVariantMap row);
    QCoro::Task<void> pushChange(QVariantMap row);
    QCoro::Task<void> create(QVariantMap row);
    QCoro::Task<void> storeServerYear(Annee annee, bool fromServer);
    bool knownToServer(const QVariantMap &row) const;

    StructureSyncSupport &m_support;
    const AnneeDao &m_dao;
    // Ids the back end listed in this run's pull, and whether it listed
    // every page: a year it does not list then never reached it.
    QSet<QString> m_serverIds;
    bool m_pullComplete = false;
    // The run's fence, taken when pull or push starts.
    SyncFence m_fence;
};

} // namespace app
