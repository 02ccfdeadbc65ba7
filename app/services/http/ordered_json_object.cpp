/*
 * Keeps key and value pairs in a list and writes them out as compact JSON in insertion order.
 * Lookups walk the list, which suits small objects.
 */
#include "app/services/http/ordered_json_object.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace app {

namespace {

// QJsonDocument takes only an array or object at its top, hence the wrapping: ["a"] becomes "a",
// with its quotes and escapes.
QByteArray encode(const QJsonValue &value)
{
    // An array of one element, without its brackets.
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

} // namespace

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const QJsonValue &value)
{
    // An undefined value is stored as null, so its key still appears in the text.
    const QJsonValue v = value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
    for (auto &entry : m_entries) {
        if (entry.first == key) {
            // A repeated key takes the new value but keeps its first position.
            entry.second = v;
            return *this;
        }
    }
    m_entries.append({key, v});
    return *this;
}

bool OrderedJsonObject::contains(const QString &key) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == key)
            return true;
    }
    return false;
}

QStringList OrderedJsonObject::keys() const
{
    QStringList out;
    for (const auto &entry : m_entries)
        out << entry.first;
    return out;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray out = "{";
    bool first = true;
    for (const auto &entry : m_entries) {
        if (!first)
            out += ',';
        first = false;
        out += encode(entry.first);
        out += ':';
        out += encode(entry.second);
    }
    out += '}';
    return out;
}

} // namespace app
