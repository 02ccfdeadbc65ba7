#pragma once

#include "app/utils/money.h"

#include <QDate>
#include <QString>
#include <QUrlQuery>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

class Router;

// The arguments of a route, read by type. A name is looked up in the map
// the route was pushed with, then in the query part of its name
// ("/eleve?id=4"). Every getter answers none for an absent name or a value
// of the wrong kind, never a zero or an empty text standing for one.
class RouteArgs {
public:
    RouteArgs() = default;
    RouteArgs(const QVariant &arguments, const QUrlQuery &query = {});
    // The arguments of the router's current route (none without a router).
    static RouteArgs of(const Router *router);
    static RouteArgs current();

    bool has(const QString &name) const;
    // A text, or a number given for a text; not a map, list or null.
    std::optional<QString> text(const QString &name) const;
    // A whole number, or a text holding one ("42", " 42 ").
    std::optional<qint64> integer(const QString &name) const;
    // A boolean, 0/1, or the texts "true"/"false"/"1"/"0".
    std::optional<bool> flag(const QString &name) const;
    // A date, or a text "yyyy-MM-dd" (a date-time text keeps its date).
    std::optional<QDate> date(const QString &name) const;
    std::optional<Money> money(const QString &name) const;
    // A map argument (a record's fields).
    std::optional<QVariantMap> map(const QString &name) const;

    // The raw value (the map first, then the query); invalid when absent.
    QVariant value(const QString &name) const;

private:
    QVariantMap m_arguments;
    QUrlQuery m_query;
};

} // namespace app
