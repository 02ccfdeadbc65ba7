/*
 * Offers teacher attendance by forwarding records, statistics and form data to one
 * AttendanceRecordTable. Unlike the student counterpart it has no queue and no roll-call cache.
 */
#pragma once

#include "app/database/daos/attendance_record_table.h"

namespace app {

// Teacher attendance offline: the back end's records and the form cache.
class PresenceEnseignantDao
{
public:
    explicit PresenceEnseignantDao(AppDatabase &owner);

    QCoro::Task<void> upsertMany(QList<QVariantMap> records) const { return m_records.upsertMany(records); }
    // At most 500 rows; no class restriction list.
    QCoro::Task<QList<QVariantMap>> query(std::optional<qint64> classeId, std::optional<QString> date,
                                          std::optional<qint64> groupeId, std::optional<qint64> instanceId,
                                          std::optional<qint64> matiereId, std::optional<QString> search,
                                          std::optional<QString> typePresence) const;
    // Takes a single class as well as a list of classes and passes both on unchanged; which of
    // them counts is settled in m_records.
    QCoro::Task<QVariantMap> statsSummary(std::optional<qint64> classeId, std::optional<QList<qint64>> classeIds,
                                          QString date, std::optional<qint64> instanceId) const
    {
        return m_records.statsSummary(classeId, classeIds, date, instanceId);
    }
    QCoro::Task<void> upsertFormDataCache(QVariantMap formData, qint64 instanceId) const
    {
        return m_records.upsertFormDataCache(formData, instanceId);
    }
    QCoro::Task<std::optional<QVariantMap>> getFormDataCache(qint64 instanceId) const
    {
        return m_records.getFormDataCache(instanceId);
    }

private:
    // The sole state of the class, set up for teachers in the constructor; the methods are const
    // and leave their work to it.
    AttendanceRecordTable m_records;
};

} // namespace app
