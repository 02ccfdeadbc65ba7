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

    QCoro::Task<void> insertOrUpdate(School school, bool synced, OfflineInputs inputs = {},
                                     bool fromServer = false) const;
    // The current establishment's pending row and every establishment
    // created offline that never reached the back end.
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
