#pragma once

#include <QDate>
#include <QPair>
#include <QString>

namespace app {

// The journal's date presets, as ("yyyy-MM-dd", "yyyy-MM-dd") from a day:
// today alone, the week from its Monday, the month from its first day.
class HistoriqueJournalDatePresets
{
public:
    static QPair<QString, QString> today(QDate day);
    static QPair<QString, QString> week(QDate day);
    static QPair<QString, QString> month(QDate day);
    static QString ymd(QDate day);
    // The dates the calendar offers: from 1 January 2020 to a year ahead.
    static QDate firstSelectable();
    static QDate lastSelectable(QDate day);
};

} // namespace app
