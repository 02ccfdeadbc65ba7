/*
 * Extends QDateTime, which stops at milliseconds, with a separate count of 0 to 999 microseconds.
 * Values come from the clock, an epoch count or ISO text, and leave as ISO text or an epoch count.
 * Each path splits the time into whole milliseconds and a non-negative rest, so the two parts can
 * simply be added again. Zone changes touch only the QDateTime.
 */
#include "app/utils/precise_date_time.h"

#include <QRegularExpression>

#include <chrono>
#include <limits>

namespace app {

namespace {

// Rounds towards minus infinity, where C++ division rounds towards zero. For times before 1970
// this keeps the rest positive: -1 microsecond gives -1 millisecond and 999 microseconds, not 0
// and -1.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

// Out-of-range microseconds are clamped, not carried into the milliseconds.
PreciseDateTime::PreciseDateTime(const QDateTime &dateTime, int micro)
    : m_dateTime(dateTime), m_micro(micro < 0 ? 0 : (micro > 999 ? 999 : micro))
{
}

PreciseDateTime PreciseDateTime::now()
{
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    const qint64 millis = floorDiv(micros, 1000);
    // A local time costs a time-zone lookup (tzset reads the zone file's
    // state each time): calls within the same millisecond, as a page of rows
    // makes, share one. The value is exactly what a fresh conversion gives.
    thread_local qint64 convertedMillis = std::numeric_limits<qint64>::min();
    thread_local QDateTime converted;
    // The starting value lies far outside real clock times, so the first call in each thread
    // converts. Each thread has its own pair, so no lock is needed.
    if (millis != convertedMillis) {
        converted = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
        convertedMillis = millis;
    }
    return PreciseDateTime(converted, int(micros - millis * 1000));
}

PreciseDateTime PreciseDateTime::nowUtc()
{
    // Going through the local time reuses the cached conversion; the instant stays the same.
    return now().toUtc();
}

PreciseDateTime PreciseDateTime::fromMicrosecondsSinceEpoch(qint64 micros, bool utc)
{
    const qint64 millis = floorDiv(micros, 1000);
    const int micro = int(micros - millis * 1000);
    return PreciseDateTime(QDateTime::fromMSecsSinceEpoch(millis, utc ? Qt::UTC : Qt::LocalTime), micro);
}

PreciseDateTime PreciseDateTime::fromMillisecondsSinceEpoch(qint64 millis, bool utc)
{
    return PreciseDateTime(QDateTime::fromMSecsSinceEpoch(millis, utc ? Qt::UTC : Qt::LocalTime), 0);
}

std::optional<PreciseDateTime> PreciseDateTime::parseIso(const QString &text)
{
    // Year (4 to 6 digits, optional sign), month, day; then an optional time
    // after "T" or a blank, with optional separators, fraction and zone.
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ Tt](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    int fraction = 0; // microseconds, first six digits of the fraction
    const QString frac = m.captured(7);
    // Missing digits count as zeros and extra ones are cut, not rounded: ".5" gives 500000 and
    // ".1234567" gives 123456.
    for (int i = 0; i < 6; ++i) {
        fraction *= 10;
        if (i < frac.size())
            fraction += frac.at(i).digitValue();
    }

    bool nextDay = false;
    if (hour == 24) {
        // "24:00:00" closes a day: it is midnight of the next one.
        if (minute != 0 || second != 0 || fraction != 0)
            return std::nullopt;
        hour = 0;
        nextDay = true;
    }
    // The pattern checks only the number of digits; QDate and QTime refuse values such as month 13
    // or second 60.
    QDate date(year, month, day);
    const QTime time(hour, minute, second, fraction / 1000);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The day is added after the written date has been validated, and carries over month and year
    // ends.
    if (nextDay)
        date = date.addDays(1);

    const bool hasZone = !m.captured(8).isEmpty();
    QDateTime dt;
    if (hasZone) {
        // The written time is first taken as UTC and then shifted: "14:00+02:00" moves back 7200
        // seconds to 12:00 UTC. The result is in UTC and the written offset is not kept.
        dt = QDateTime(date, time, Qt::UTC);
        if (!m.captured(9).isEmpty()) {
            const int offHours = m.captured(10).toInt();
            const int offMinutes = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
            const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
            // The written time is ahead of UTC by the offset.
            dt = dt.addSecs(-sign * (offHours * 3600 + offMinutes * 60));
        }
    } else {
        // Without a zone the text means local time on this machine.
        dt = QDateTime(date, time, Qt::LocalTime);
    }
    if (!dt.isValid())
        return std::nullopt;
    // A fraction of 123456 is shared out as 123 milliseconds in the QTime and 456 microseconds
    // here.
    return PreciseDateTime(dt, fraction % 1000);
}

QString PreciseDateTime::toIso() const
{
    if (!m_dateTime.isValid())
        return QString();
    const QDate d = m_dateTime.date();
    const QTime t = m_dateTime.time();
    // Written digit by digit: every row written carries a few of these.
    QString out;
    out.reserve(32);
    // Digits are produced last first, so they are buffered and written in reverse after the zero
    // padding. Values must not be negative, which is why the year's sign is handled apart.
    const auto digits = [&out](int value, int width) {
        char buffer[12];
        int n = 0;
        do {
            buffer[n++] = char('0' + value % 10);
            value /= 10;
        } while (value > 0 && n < int(sizeof buffer));
        for (int pad = n; pad < width; ++pad)
            out += QLatin1Char('0');
        while (n > 0)
            out += QLatin1Char(buffer[--n]);
    };
    const int y = d.year();
    // Years outside four digits get a sign and six digits, a form parseIso also accepts: 12345 is
    // written "+012345".
    if (y >= 0 && y <= 9999) {
        digits(y, 4);
    } else {
        out += y < 0 ? QLatin1Char('-') : QLatin1Char('+');
        digits(y < 0 ? -y : y, 6);
    }
    out += QLatin1Char('-');
    digits(d.month(), 2);
    out += QLatin1Char('-');
    digits(d.day(), 2);
    out += QLatin1Char('T');
    digits(t.hour(), 2);
    out += QLatin1Char(':');
    digits(t.minute(), 2);
    out += QLatin1Char(':');
    digits(t.second(), 2);
    out += QLatin1Char('.');
    digits(t.msec(), 3);
    // Three more digits appear only when needed: 123 ms with 45 microseconds ends in ".123045",
    // without them in ".123".
    if (m_micro != 0)
        digits(m_micro, 3);
    // A local time carries no suffix, so parseIso reads it back as local time.
    if (isUtc())
        out += QLatin1Char('Z');
    return out;
}

qint64 PreciseDateTime::toMicrosecondsSinceEpoch() const
{
    // Adding works before 1970 too: -1 * 1000 + 999 gives back -1.
    return m_dateTime.toMSecsSinceEpoch() * 1000 + m_micro;
}

PreciseDateTime PreciseDateTime::toUtc() const
{
    return PreciseDateTime(m_dateTime.toUTC(), m_micro);
}

PreciseDateTime PreciseDateTime::toLocal() const
{
    return PreciseDateTime(m_dateTime.toLocalTime(), m_micro);
}

// Two invalid values are equal. The same instant in UTC and in local time is not, although
// operator< places neither before the other.
bool PreciseDateTime::operator==(const PreciseDateTime &other) const
{
    if (m_dateTime.isValid() != other.m_dateTime.isValid())
        return false;
    if (!m_dateTime.isValid())
        return true;
    return isUtc() == other.isUtc() && toMicrosecondsSinceEpoch() == other.toMicrosecondsSinceEpoch();
}

bool PreciseDateTime::operator<(const PreciseDateTime &other) const
{
    return toMicrosecondsSinceEpoch() < other.toMicrosecondsSinceEpoch();
}

} // namespace app
