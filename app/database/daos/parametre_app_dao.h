#pragma once

#include "app/data/models/parametre_app.h"
#include "app/database/daos/synced_dao.h"

#include <optional>

namespace app {

// The settings of each establishment (parametre_app): one row per
// establishment holding the whole record as JSON.
class ParametreAppDao : public SyncedDao<ParametreApp>
{
public:
    explicit ParametreAppDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // One row per establishment: the row of the record's establishment is
    // found first (its id then becomes the record's, so a local row adopts
    // the back end's id), else the row of the record's id when it names no
    // other establishment; none: a new row. With `fromServer` the conflict
    // rule may keep the local row as it is.
    QCoro::Task<void> insertOrUpdate(ParametreApp settings, bool synced, bool fromServer = false) const;
    // The same on a connection the caller holds (inside its unit of work,
    // without suspending); answers the id of the row as it stands after.
    qint64 insertOrUpdateOn(SqliteConnection &db, const ParametreApp &settings, bool synced,
                            bool fromServer = false) const;
    // Writes the record over its establishment's row keeping that row's
    // sync status and sync date (a new row is synced); answers its id.
    qint64 updateKeepingStatusOn(SqliteConnection &db, const ParametreApp &settings) const;
    QCoro::Task<QList<ParametreApp>> getUnsyncedByInstanceId(qint64 instanceId) const;
    QCoro::Task<QList<ParametreApp>> getUnsynced() const;
    QCoro::Task<std::optional<ParametreApp>> getByInstanceId(qint64 instanceId) const;
    QCoro::Task<std::optional<ParametreApp>> getFirst() const;
    // The same reads on a connection the caller holds.
    static std::optional<ParametreApp> byInstanceOn(SqliteConnection &db, qint64 instanceId);
    static std::optional<ParametreApp> firstOn(SqliteConnection &db);

    // Throws when payload_json is not a JSON object.
    static ParametreApp fromRow(const QVariantMap &row);
    static QVariantMap toRow(const ParametreApp &settings, bool synced);

private:
    // The row a write of `settings` lands on, as described above.
    static std::optional<QVariantMap> rowFor(SqliteConnection &db, const ParametreApp &settings);
    // A row of another establishment holding `id` (an id made here by an
    // older build) moves to a temporary id, so the write cannot replace it.
    static void freeIdFor(SqliteConnection &db, qint64 id, const std::optional<qint64> &instanceId);
    qint64 writeOn(SqliteConnection &db, const ParametreApp &settings, const std::optional<QVariantMap> &row,
                   QVariantMap map) const;
};

} // namespace app
