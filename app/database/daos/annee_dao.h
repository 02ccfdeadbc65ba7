#pragma once

#include "app/data/models/annee.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The academic years (annees), keyed by the back end's id as text. A
// deletion waits as "pending_delete"; switching the active year is one
// transaction.
class AnneeDao : public SyncedDao<Annee>
{
public:
    explicit AnneeDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<bool> insertOrUpdate(Annee annee, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, Annee annee, bool synced, bool fromServer = false) const;
    // Changed and deleted years of the current establishment together.
    // Of `instanceId`, the current establishment when none is given.
    QCoro::Task<QList<Annee>> getUnsyncedAnnees(std::optional<qint64> instanceId = std::nullopt) const;
    QCoro::Task<void> deleteAnnee(QString id) const;
    QCoro::Task<std::optional<Annee>> getActiveAnnee(std::optional<qint64> instanceId) const;
    // Makes `id` the one active year of the establishment. Only live years
    // change: a soft-deleted year keeps its pending deletion. The activation
    // itself stays marked until the back end has been told.
    QCoro::Task<void> activateAnnee(QString id, qint64 instanceId) const;
    QCoro::Task<void> clearActivationPending(QString id) const;

    // The back end's year, synced, on a connection the caller holds (inside
    // the id swap); an activation still to be sent stays marked.
    void storeServerYearOn(SqliteConnection &db, const Annee &server, bool activationPending) const;
    QCoro::Task<std::optional<QVariantMap>> rowById(QString id) const;
    static QString percentagesText(const QList<double> &percentages);
    static QList<double> percentagesOf(const QVariant &text);

    static Annee fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Annee &annee, bool synced);
};

} // namespace app
