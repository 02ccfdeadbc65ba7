/*
 * Reads and reshapes lists of locality maps without keeping any state. parseList turns an answer
 * into maps, and the lookups then compare ids through parseLocaliteId, so 5, 5.0 and "5" all mean
 * the same locality. ensureOption may add a marked placeholder so that a selection can still be
 * displayed, and resolveNom refuses that placeholder's name when a name is to be saved.
 */
#include "app/modules/config_app/controllers/config_localites.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace app {

std::optional<qint64> ConfigLocalites::parseLocaliteId(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // NaN and infinities have no whole value, and converting them to qint64 would be
        // undefined.
        if (!std::isfinite(number))
            return std::nullopt;
        return static_cast<qint64>(std::trunc(number));
    }
    default:
        break;
    }
    bool ok = false;
    // Base 10 reads "010" as 10, and a text such as "12.5" clears ok and gives none instead of
    // being truncated like a number.
    const qlonglong parsed = value.toString().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return parsed;
}

QVariantList ConfigLocalites::parseList(const QJsonValue &body)
{
    QJsonValue data = body;
    // A null "data" counts as a missing one: the whole object stays in place, is not an array, and
    // so gives an empty list.
    if (body.isObject() && body.toObject().contains(QStringLiteral("data"))
        && !body.toObject().value(QStringLiteral("data")).isNull())
        data = body.toObject().value(QStringLiteral("data"));
    QVariantList out;
    if (!data.isArray())
        return out;
    for (const QJsonValue &item : data.toArray())
        if (item.isObject())
            out << item.toObject().toVariantMap();
    return out;
}

QString ConfigLocalites::localiteNom(const QVariantMap &option)
{
    const QVariant nom = option.value(QStringLiteral("nom"));
    return nom.isNull() ? QString() : nom.toString();
}

bool ConfigLocalites::containsId(const QVariantList &list, std::optional<qint64> id)
{
    // Without this check a none id would equal the none parsed from an unreadable entry and count
    // as found.
    if (!id)
        return false;
    for (const QVariant &entry : list)
        if (parseLocaliteId(entry.toMap().value(QStringLiteral("id"))) == id)
            return true;
    return false;
}

QVariantList ConfigLocalites::ensureOption(QVariantList list, qint64 id, const std::optional<QString> &name)
{
    if (containsId(list, id))
        return list;
    const QString shown = name && !name->isEmpty() ? *name : QStringLiteral("#%1").arg(id);
    list << QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("nom"), shown}, {kStandInKey, true}};
    return list;
}

std::optional<QString> ConfigLocalites::labelOf(const QVariantList &list, std::optional<qint64> id)
{
    if (!id)
        return std::nullopt;
    for (const QVariant &entry : list) {
        const QVariantMap option = entry.toMap();
        if (parseLocaliteId(option.value(QStringLiteral("id"))) == id)
            return localiteNom(option);
    }
    return std::nullopt;
}

std::optional<QString> ConfigLocalites::resolveNom(const QVariantList &list, std::optional<qint64> selected,
                                                   const std::optional<QString> &stored)
{
    if (selected) {
        for (const QVariant &entry : list) {
            const QVariantMap option = entry.toMap();
            if (parseLocaliteId(option.value(QStringLiteral("id"))) != selected)
                continue;
            const QString name = localiteNom(option);
            if (!name.isEmpty() && !option.value(kStandInKey).toBool())
                return name;
            break;
        }
    }
    return stored;
}

QString ConfigLocalites::summary(const QList<std::optional<QString>> &names)
{
    QStringList shown;
    for (const std::optional<QString> &name : names)
        if (name && !name->isEmpty())
            shown << *name;
    return shown.join(QStringLiteral(" · "));
}

QList<QPair<qint64, QString>> ConfigLocalites::dropdownItems(const QVariantList &list)
{
    QList<QPair<qint64, QString>> items;
    QSet<qint64> seen;
    for (const QVariant &entry : list) {
        const QVariantMap option = entry.toMap();
        const std::optional<qint64> id = parseLocaliteId(option.value(QStringLiteral("id")));
        // Ids are compared after parsing, so entries with the ids 3 and "3" give one item, named
        // after the first.
        if (!id || seen.contains(*id))
            continue;
        seen.insert(*id);
        items.append({*id, localiteNom(option)});
    }
    return items;
}

QString ConfigLocalites::cacheKey(const QString &suffix)
{
    return QStringLiteral("config_localites_") + suffix;
}

} // namespace app
