#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace app {

// A point in time with microsecond precision. QDateTime keeps milliseconds
// only, so the three digits below the millisecond travel beside it. The value
// is either local time or UTC, as the ISO-8601 text it came from said.
class PreciseDateTime
{
public:
    PreciseDateTime() = default;
    // `micro` is the part below the millisecond, 0 to 999.
    explicit PreciseDateTime(const QDateTime &dateTime, int micro = 0);

    static PreciseDateTime now();
    static PreciseDateTime nowUtc();
    static PreciseDateTime fromMicrosecondsSinceEpoch(qint64 micros, bool utc = false);
    static PreciseDateTime fromMillisecondsSinceEpoch(qint64 millis, bool utc = false);

    // ISO-8601 as the back end and the local stores write it: "2024-05-01",
    // "2024-05-01T10:20:30", "2024-05-01 10:20:30.123456Z", "…+01:00",
    // "20240501T102030"; a text with "Z" or an offset is UTC, one without is
    // local time. Digits past the microsecond are dropped.
    static std::optional<PreciseDateTime> parseIso(const QString &text);

    // "yyyy-MM-ddTHH:mm:ss.mmm", three more digits when the microseconds are
    // not zero, then "Z" for a UTC time.
    QString toIso() const;

    bool isValid() const { return m_dateTime.isValid(); }
    bool isUtc() const { return m_dateTime.timeSpec() == Qt::UTC; }
    const QDateTime &dateTime() const { return m_dateTime; }
    int microsecond() const { return m_micro; }
    qint64 toMicrosecondsSinceEpoch() const;
    qint64 toMillisecondsSinceEpoch() const { return m_dateTime.toMSecsSinceEpoch(); }
    PreciseDateTime toUtc() const;
    PreciseDateTime toLocal() const;

    // Same instant and same zone kind (a UTC and a local value are different).
    bool operator==(const PreciseDateTime &other) const;
    bool operator!=(const PreciseDateTime &other) const { return !(*this == other); }
    bool operator<(const PreciseDateTime &other) const;

private:
    QDateTime m_dateTime;
    int m_micro = 0;
};

} // namespace app

Q_DECLARE_METATYPE(app::PreciseDateTime)
