#pragma once

// Fixtures for the finance record tests: JSON written as text keeps the
// kinds the back end sends apart (12 is an integer, 12.0 a real, "12" a
// text), which is what the readers under test tell apart.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <QVariantMap>

#include <cctype>
#include <optional>

namespace financetest {

// The object of a JSON text; an empty map when it is not one.
inline QVariantMap obj(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

inline QJsonObject jsonObj(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// One JSON value written as text ("12", "\"12\"", "null", "[1]"); the empty
// text stands for an absent value. Qt's JSON parser turns a whole real such
// as 12.0 into an integer, so a number written with a point or an exponent
// is kept a real here (only at this top level; obj() cannot keep it).
inline QVariant val(const QByteArray &json)
{
    if (json.isEmpty())
        return QVariant();
    const QByteArray t = json.trimmed();
    const bool number = !t.isEmpty() && (std::isdigit(static_cast<unsigned char>(t.at(0))) || t.at(0) == '-');
    if (number && (t.contains('.') || t.contains('e') || t.contains('E')))
        return QVariant(t.toDouble());
    return QJsonDocument::fromJson("[" + json + "]").array().at(0).toVariant();
}

// An object holding `key` with the value written as text (see val); the
// empty text gives an empty object.
inline QVariantMap one(const char *key, const QByteArray &json)
{
    QVariantMap map;
    if (!json.isEmpty())
        map.insert(QString::fromUtf8(key), val(json));
    return map;
}

// An optional as a variant, invalid when absent.
template<typename T>
QVariant opt(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

} // namespace financetest
