/*
 * Turns values into stat-card figures, keeping the original text even when it parses as a number
 * to count to.
 */
#include "app/utils/stat_figure.h"

#include "app/utils/json_reader.h"
#include "app/utils/decimal_rounding.h"

#include <cmath>

namespace app {

StatFigure StatFigure::fromValue(const QString &value)
{
    StatFigure f;
    f.text = value;
    f.countTo = json::parseIntegerText(value);
    return f;
}

QString formatRatePercent(double rate)
{
    if (!std::isfinite(rate))
        return QStringLiteral("— %");
    QString t = formatFixedHalfUp(rate, 1);
    // A text such as "87.0" loses its last two characters.
    if (t.endsWith(QLatin1String(".0")))
        t.chop(2);
    return t + QStringLiteral(" %");
}

} // namespace app
