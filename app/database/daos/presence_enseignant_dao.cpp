/*
 * Binds the shared attendance table to its teacher variant and turns the separate query arguments
 * into a single Filter.
 */
#include "app/database/daos/presence_enseignant_dao.h"

#include <QCoroTask>

namespace app {

PresenceEnseignantDao::PresenceEnseignantDao(AppDatabase &owner)
    : m_records(owner, AttendanceRecordTable::enseignant())
{
}

QCoro::Task<QList<QVariantMap>> PresenceEnseignantDao::query(std::optional<qint64> classeId,
                                                             std::optional<QString> date,
                                                             std::optional<qint64> groupeId,
                                                             std::optional<qint64> instanceId,
                                                             std::optional<qint64> matiereId,
                                                             std::optional<QString> search,
                                                             std::optional<QString> typePresence) const
{
    // Fields are set by name because several arguments share a type and could be swapped
    // unnoticed. An absent argument is passed on as absent.
    AttendanceRecordTable::Filter filter;
    filter.classeId = classeId;
    filter.date = date;
    filter.groupeId = groupeId;
    filter.instanceId = instanceId;
    filter.matiereId = matiereId;
    filter.search = search;
    filter.typePresence = typePresence;
    // Awaiting here keeps the local `filter` alive until the query has finished.
    co_return co_await m_records.query(filter);
}

} // namespace app
