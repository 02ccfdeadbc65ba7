#pragma once

#include "app/data/models/section.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The sections table with their session codes; an existing row is updated
// in place.
class SectionDao : public SyncedDao<Section>
{
public:
    explicit SectionDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<bool> insertOrUpdate(Section section, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, Section section, bool synced, bool fromServer = false) const;
    // Another live section of the establishment with this name (blanks and
    // ASCII case aside), cycle and class.
    QCoro::Task<bool> existsByNomAndCycle(std::optional<qint64> classeId, QString cycle,
                                          std::optional<qint64> excludeId, qint64 instanceId, QString nom) const;

    static Section fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Section &section, bool synced);
};

} // namespace app
