/*
 * Turns the waiting time announced by a response into whole seconds and into a French message for
 * the screen. The header is tried first and the body's field only when the header gives neither a
 * number nor a date. Both helpers may return a fractional or negative delay; rounding and clamping
 * happen once, in the public method.
 */
#include "app/services/rest/retry_after.h"

#include "app/services/http/http_response.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

std::optional<double> delayFromHeader(const QByteArray &raw, const QDateTime &now)
{
    const QString text = QString::fromLatin1(raw.trimmed());
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (ok)
        return seconds;
    // "Wed, 21 Oct 2015 07:28:00 GMT"
    QString date = text;
    date.remove(QLatin1String(" GMT"));
    const QDateTime at = QLocale::c().toDateTime(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    if (!at.isValid())
        return std::nullopt;
    QDateTime utc = at;
    // With " GMT" cut off, the parsed time counts as local, so the same clock reading is
    // relabelled UTC before the difference is taken.
    utc.setTimeSpec(Qt::UTC);
    return double(now.secsTo(utc));
}

std::optional<double> delayFromBody(const QJsonValue &data)
{
    const QJsonValue value = data.toObject().value(QLatin1String("retry_after"));
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double seconds = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return seconds;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> RetryAfter::seconds(const HttpResponse &response, const QDateTime &now)
{
    std::optional<double> delay = delayFromHeader(response.header("retry-after"), now);
    if (!delay)
        delay = delayFromBody(response.data);
    if (!delay || std::isnan(*delay))
        return std::nullopt;
    // Clamped before the cast, which keeps the conversion to int in range: 1.2 gives 2, -5 (a date
    // gone by) gives 0, 4000 gives 300.
    return int(std::clamp(std::ceil(*delay), 0.0, double(kMaxSeconds)));
}

QString RetryAfter::waitMessage(std::optional<int> seconds)
{
    if (seconds && *seconds >= 1)
        return QStringLiteral("Trop de requêtes. Veuillez patienter %1 seconde(s).").arg(*seconds);
    return QStringLiteral("Trop de requêtes. Veuillez patienter quelques instants.");
}

} // namespace app
