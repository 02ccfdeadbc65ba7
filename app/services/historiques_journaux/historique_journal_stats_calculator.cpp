/*
 * Turns journal lines into totals, a net balance and a series of time buckets, keeping no state
 * between calls. The totals count each line as it stands, while a bucket takes a line only when
 * its creation date can be read and falls on that bucket, so the trend sums can be lower than the
 * totals. The current day is handed in by the caller and serves only to fill in a missing start or
 * end.
 */
#include "app/services/historiques_journaux/historique_journal_stats_calculator.h"

#include "app/utils/finance_date_range.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

namespace app {

namespace {

const char *const kJournalMonthNames[] = {"Jan", "Fév", "Mar", "Avr", "Mai", "Juin",
                                          "Juil", "Août", "Sep", "Oct", "Nov", "Déc"};

// A bound that is absent and one that cannot be read both give none, so the caller's default
// applies to either.
std::optional<QDate> journalBoundDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const auto ymd = normalizeFinanceDateYmd(*text);
    if (!ymd)
        return std::nullopt;
    const QDate date = QDate::fromString(*ymd, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The hour a movement was written at: a time with a zone counts in UTC, a
// time without one as written.
std::optional<int> journalHourOf(const QString &createdAt)
{
    QDateTime moment = QDateTime::fromString(createdAt.trimmed(), Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(createdAt.trimmed(), Qt::ISODate);
    if (!moment.isValid())
        return std::nullopt;
    // A movement written at 23:30 with the offset +02:00 lands in hour 21; without an offset it
    // lands in hour 23.
    if (moment.timeSpec() != Qt::LocalTime)
        return moment.toUTC().time().hour();
    return moment.time().hour();
}

} // namespace

bool HistoriqueJournalStatsCalculator::isEntree(const std::optional<QString> &typeOperation)
{
    // A missing type is not money in, so the totals and the buckets both count it as money out.
    return typeOperation && typeOperation->toLower() == QLatin1String("entree");
}

HistoriqueJournauxStats HistoriqueJournalStatsCalculator::compute(const QList<Line> &lines,
                                                                  const std::optional<QString> &dateDebut,
                                                                  const std::optional<QString> &dateFin, QDate today)
{
    HistoriqueJournauxStats stats;
    stats.totalOperations = lines.size();
    for (const Line &line : lines) {
        if (isEntree(line.typeOperation))
            stats.totalEntrees += line.montant;
        else
            stats.totalSorties += line.montant;
    }
    stats.soldeNet = stats.totalEntrees - stats.totalSorties;
    stats.periodTrends = periodTrends(lines, dateDebut, dateFin, today);
    return stats;
}

QList<HistoriqueJournalPeriodTrend> HistoriqueJournalStatsCalculator::periodTrends(
    const QList<Line> &lines, const std::optional<QString> &dateDebut, const std::optional<QString> &dateFin,
    QDate today)
{
    // The default start is the first day of the month eleven months back: on 20 May it is 1 June
    // of the previous year.
    const QDate start = journalBoundDate(dateDebut).value_or(QDate(today.year(), today.month(), 1).addMonths(-11));
    const QDate end = journalBoundDate(dateFin).value_or(today);
    // Both ends count: 1 March to 31 March is 31 days and gives daily buckets, 1 March to 1 April
    // is 32 and gives two monthly ones.
    const qint64 days = start.daysTo(end) + 1;
    QList<HistoriqueJournalPeriodTrend> buckets;
    QHash<QString, qsizetype> byKey;
    auto add = [&buckets](qsizetype index, const Line &line) {
        if (isEntree(line.typeOperation))
            buckets[index].entrees += line.montant;
        else
            buckets[index].sorties += line.montant;
    };
    if (days <= 1) {
        for (int hour = 0; hour < 24; ++hour)
            buckets.append({QStringLiteral("%1h").arg(hour, 2, 10, QLatin1Char('0')), 0, 0});
        // Only the hour is looked at, not the day, so the lines must already be limited to the
        // range.
        for (const Line &line : lines) {
            if (!line.createdAt || !normalizeFinanceDateYmd(*line.createdAt))
                continue;
            if (const auto hour = journalHourOf(*line.createdAt))
                add(*hour, line);
        }
        return buckets;
    }
    if (days <= 31) {
        for (qint64 i = 0; i < days; ++i) {
            const QDate day = start.addDays(i);
            byKey.insert(day.toString(QStringLiteral("yyyy-MM-dd")), buckets.size());
            buckets.append({day.toString(QStringLiteral("dd/MM")), 0, 0});
        }
        for (const Line &line : lines) {
            const auto ymd = line.createdAt ? normalizeFinanceDateYmd(*line.createdAt) : std::nullopt;
            if (!ymd)
                continue;
            const auto found = byKey.constFind(*ymd);
            if (found != byKey.constEnd())
                add(*found, line);
        }
        return buckets;
    }
    // Stepping from the first of the month keeps the last one: 15 January to 3 March gives three
    // buckets, where steps from the 15th would stop before March.
    for (QDate month(start.year(), start.month(), 1); month <= QDate(end.year(), end.month(), 1); month = month.addMonths(1)) {
        // The key holds the year, so the same month of two years stays in two buckets although
        // both show the same label.
        byKey.insert(month.toString(QStringLiteral("yyyy-MM")), buckets.size());
        buckets.append({QString::fromUtf8(kJournalMonthNames[month.month() - 1]), 0, 0});
    }
    for (const Line &line : lines) {
        const auto ymd = line.createdAt ? normalizeFinanceDateYmd(*line.createdAt) : std::nullopt;
        if (!ymd || ymd->size() < 7)
            continue;
        const auto found = byKey.constFind(ymd->left(7));
        if (found != byKey.constEnd())
            add(*found, line);
    }
    return buckets;
}

} // namespace app
