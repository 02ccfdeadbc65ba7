/*
 * Reads route arguments as typed optionals. Each typed getter fetches the raw QVariant through
 * value(), directly or by way of another getter, then switches on its stored type instead of
 * letting QVariant convert freely, so a wrong kind becomes none and not a zero. Query items always
 * arrive as text, which is why the number, flag and date getters also parse strings.
 */
#include "app/core/navigation/route_args.h"

#include "app/core/navigation/router.h"
#include "app/utils/json_reader.h"

namespace app {

// Arguments that are not a QVariantMap are dropped, leaving only the query to read from.
RouteArgs::RouteArgs(const QVariant &arguments, const QUrlQuery &query)
    : m_arguments(arguments.typeId() == QMetaType::QVariantMap ? arguments.toMap() : QVariantMap())
    , m_query(query)
{
}

RouteArgs RouteArgs::of(const Router *router)
{
    if (!router)
        return {};
    return RouteArgs(router->arguments(), router->currentQuery());
}

RouteArgs RouteArgs::current()
{
    return of(Router::current());
}

QVariant RouteArgs::value(const QString &name) const
{
    // A key present in the map wins even if its value is null; the query is then not consulted.
    const auto it = m_arguments.constFind(name);
    if (it != m_arguments.constEnd())
        return *it;
    if (m_query.hasQueryItem(name))
        return m_query.queryItemValue(name, QUrl::FullyDecoded);
    return {};
}

bool RouteArgs::has(const QString &name) const
{
    return m_arguments.contains(name) || m_query.hasQueryItem(name);
}

std::optional<QString> RouteArgs::text(const QString &name) const
{
    const QVariant v = value(name);
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toString();
    default:
        return std::nullopt;
    }
}

// Unsigned 64-bit values are not accepted, as they may exceed the qint64 range, though text() does
// take them.
std::optional<qint64> RouteArgs::integer(const QString &name) const
{
    const QVariant v = value(name);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return v.toLongLong();
    case QMetaType::Double:
        return json::wholeReal(v.toDouble());
    case QMetaType::QString:
        return json::parseIntegerText(v.toString());
    default:
        return std::nullopt;
    }
}

std::optional<bool> RouteArgs::flag(const QString &name) const
{
    const QVariant v = value(name);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Other numbers are refused rather than read as true: 2 gives none.
        if (v.toLongLong() == 0 || v.toLongLong() == 1)
            return v.toLongLong() == 1;
        return std::nullopt;
    case QMetaType::QString: {
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("0"))
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QDate> RouteArgs::date(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QDate && v.toDate().isValid())
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid())
        return v.toDateTime().date();
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    // The first ten characters are the date part of an ISO date-time, so the time is cut off
    // before parsing.
    const QDate d = QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<Money> RouteArgs::money(const QString &name) const
{
    // Whole numbers and integer texts count as francs; only what integer() refuses is tried as
    // text by Money::parse. A fractional double gives none, since text() takes no doubles.
    if (const auto francs = integer(name))
        return Money::fromFrancs(*francs);
    if (const auto t = text(name))
        return Money::parse(*t);
    return std::nullopt;
}

std::optional<QVariantMap> RouteArgs::map(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v.toMap();
}

} // namespace app
