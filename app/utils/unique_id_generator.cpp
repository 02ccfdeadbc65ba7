#include "app/utils/unique_id_generator.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace app {

namespace {

qint64 nonNegativeMod(qint64 value, qint64 modulus)
{
    const qint64 r = value % modulus;
    return r < 0 ? r + modulus : r;
}

QString padded(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

QString UniqueIdGenerator::formatTimestamp(int year, int month, int day, int hour, int minute, int second)
{
    return padded(year, 2) + padded(month, 2) + padded(day, 2) + padded(hour, 2) + padded(minute, 2)
        + padded(second, 2);
}

qint64 UniqueIdGenerator::buildIdFromComponents(const QString &timestamp, qint64 establishmentId)
{
    const int k = 14 - int(timestamp.size());
    qint64 modulus = 1;
    for (int i = 0; i < k; ++i)
        modulus *= 10;
    const QString text = timestamp + padded(nonNegativeMod(establishmentId, modulus), k);
    return text.toLongLong();
}

qint64 UniqueIdGenerator::uniqueIdAt(const QDateTime &localTime, qint64 establishmentId)
{
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    return buildIdFromComponents(formatTimestamp(d.year() % 100, d.month(), d.day(), t.hour(), t.minute(), t.second()),
                                 establishmentId);
}

qint64 UniqueIdGenerator::generateUniqueId(qint64 establishmentId)
{
    // The clock gives one id per second; a second call within the same
    // second (a batch enrolment, say) takes the next free second instead.
    // Ids of establishments with other endings never meet, so each ending
    // keeps its own last second.
    static QMutex mutex;
    static QHash<qint64, QDateTime> lastIssued;
    QMutexLocker lock(&mutex);
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const qint64 ending = nonNegativeMod(establishmentId, 100);
    const QDateTime last = lastIssued.value(ending);
    if (last.isValid() && now <= last)
        now = last.addSecs(1);
    lastIssued.insert(ending, now);
    return uniqueIdAt(now, establishmentId);
}

} // namespace app
