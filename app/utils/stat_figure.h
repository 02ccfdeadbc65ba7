#pragma once

#include <QString>

#include <optional>

namespace app {

// How a stat card shows its figure: a whole number is counted up to, any
// other value (a rate with its "%", a dash) is shown as written.
struct StatFigure
{
    std::optional<qint64> countTo; // set when the value is a whole number
    QString text;                  // the value as shown when not counted

    // "12", " -3 " count; "87.5 %", "87 %", "—", "1 200 GNF" are shown as
    // they are, so a rate is never counted to the number its digits make.
    static StatFigure fromValue(const QString &value);
};

// A rate as a stat card shows it: at most one decimal, a point as the
// separator, a blank and "%": 87.5 gives "87.5 %", 87.0 gives "87 %".
QString formatRatePercent(double rate);

} // namespace app
