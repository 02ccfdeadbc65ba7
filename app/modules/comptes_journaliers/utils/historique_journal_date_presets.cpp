/*
 * Computes the date ranges behind the journal's presets and the limits of its calendar from a day
 * the caller gives.
 */
#include "app/modules/comptes_journaliers/utils/historique_journal_date_presets.h"

namespace app {

QString HistoriqueJournalDatePresets::ymd(QDate day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QPair<QString, QString> HistoriqueJournalDatePresets::today(QDate day)
{
    return {ymd(day), ymd(day)};
}

// A Wednesday has dayOfWeek 3, so 1 - 3 goes back two days to Monday; the range ends on the given
// day, not on Sunday.
QPair<QString, QString> HistoriqueJournalDatePresets::week(QDate day)
{
    // dayOfWeek: 1 is Monday, 7 Sunday.
    return {ymd(day.addDays(1 - day.dayOfWeek())), ymd(day)};
}

QPair<QString, QString> HistoriqueJournalDatePresets::month(QDate day)
{
    return {ymd(QDate(day.year(), day.month(), 1)), ymd(day)};
}

QDate HistoriqueJournalDatePresets::firstSelectable()
{
    return QDate(2020, 1, 1);
}

QDate HistoriqueJournalDatePresets::lastSelectable(QDate day)
{
    return day.addDays(365);
}

} // namespace app
