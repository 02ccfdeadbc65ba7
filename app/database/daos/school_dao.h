#pragma once

#include "app/data/models/school.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The establishments (schools). An establishment is itself an instance: the
// current establishment's rows are the row whose id is its id.
class SchoolDao : public SyncedDao<School>
{
public:
    // Inputs kept only until an establishment recorded offline reaches the
    // back end.
    struct OfflineInputs
    {
        std::optional<QString> adminEmail;
        std::optional<QString> adminNom;
        std::optional<QString> adminPrenom;
        std::optional<QString> adminTelephone;
        std::optional<QString> logoLocalPath;
    };

    explicit SchoolDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // Returns false when the conflict rule kept the local row (`fromServer`).
    QCoro::Task<bool> insertOrUpdate(School school, bool synced, OfflineInputs inputs = {},
                                     bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending
    // (inside a UnitOfWork, or the id swap after a creation).
    bool insertOrUpdateOn(SqliteConnection &db, const School &school, bool synced, const OfflineInputs &inputs = {},
                          bool fromServer = false) const;
    // The rows of every establishment that wait to be sent (an edit of any
    // of them, a creation made offline), live or deleted.
    QCoro::Task<QList<School>> getUnsyncedSchools() const { return unsynced(false); }
    QCoro::Task<QList<School>> getUnsyncedDeletedSchools() const { return unsynced(true); }
    // Requests awaiting validation first, refused ones last, then by name.
    QCoro::Task<QList<School>> getAllSchools() const;
    QCoro::Task<std::optional<QString>> getLogoLocalPath(qint64 id) const;

    static School fromRow(const QVariantMap &row);
    static QVariantMap toRow(const School &school, const OfflineInputs &inputs, bool synced);

private:
    QCoro::Task<QList<School>> unsynced(bool deleted) const;
};

} // namespace app
