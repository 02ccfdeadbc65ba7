#pragma once

#include <QDateTime>
#include <QString>

namespace app {

// Ids for records created before the back end has assigned its own.
class UniqueIdGenerator
{
public:
    // 14 digits: the local time as yyMMddHHmmss and the establishment id
    // modulo 100. Two calls within the same second get consecutive seconds,
    // so that every id handed out by this process is new.
    static qint64 generateUniqueId(qint64 establishmentId);

    // The id for a given local time, without the uniqueness step.
    static qint64 uniqueIdAt(const QDateTime &localTime, qint64 establishmentId);

private:
    static QString formatTimestamp(int year, int month, int day, int hour, int minute, int second);
    static qint64 buildIdFromComponents(const QString &timestamp, qint64 establishmentId);
};

} // namespace app
