/*
 * Reads and writes permission entries and extracts the permission keys from their description.
 * fromMap() keeps that description as one text, whatever shape it came in, and descriptions()
 * works the keys out of it again on each call, without caching. toMap() writes the extracted keys
 * rather than the stored text, so a description can change form on a round trip while its keys
 * stay the same.
 */
#include "app/data/models/permission.h"

#include "app/utils/json_reader.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace app {

using namespace app::json;

namespace {

// Gives none unless the text is exactly one JSON value, which descriptions() takes as its cue to
// split at separators.
std::optional<QVariant> decodeJson(const QString &text)
{
    // Wrapped in a list so that a bare JSON scalar ("\"x\"", 12, null) decodes too.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    const QVariantList wrapped = doc.array().toVariantList();
    // The text 1,2 becomes [1,2] with two elements and a blank text becomes an empty list; neither
    // is a single value.
    if (wrapped.size() != 1)
        return std::nullopt;
    return wrapped.first();
}

QStringList trimmedNonEmpty(const QVariantList &items)
{
    QStringList out;
    for (const QVariant &item : items) {
        const QString t = textForm(item).trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

} // namespace

QStringList Permission::descriptions() const
{
    if (!description || description->isEmpty())
        return {};
    auto decoded = decodeJson(*description);
    if (!decoded) {
        // Built once and shared by later calls. The + takes a run of separators as one: "read,
        // write;;export" gives "read", " write" and "export", and the trim below removes the
        // space.
        static const QRegularExpression separators(QStringLiteral("[\\n,;]+"));
        QStringList out;
        for (const QString &part : description->split(separators)) {
            const QString t = part.trimmed();
            if (!t.isEmpty())
                out << t;
        }
        return out;
    }
    QVariant value = *decoded;
    if (isText(value)) {
        const QString inner = textForm(value).trimmed();
        value = inner;
        // A list or map may have been encoded twice, as a JSON string that itself holds JSON, so
        // it is decoded once more. If that fails, the trimmed string stays as one key, and commas
        // inside it do not split it.
        if (inner.startsWith(QLatin1Char('[')) || inner.startsWith(QLatin1Char('{'))) {
            if (auto again = decodeJson(inner))
                value = *again;
        }
    }
    if (const auto l = list(value))
        return trimmedNonEmpty(*l);
    // The map's own keys are dropped and its values come in key order: {"b":"x","a":"y"} gives y,
    // then x.
    if (const auto m = object(value))
        return trimmedNonEmpty(m->values());
    const QString single = textForm(value).trimmed();
    if (single.isEmpty())
        return {};
    return {single};
}

Permission Permission::fromMap(const QVariantMap &map)
{
    Permission p;
    p.id = integerOrText(at(map, QStringLiteral("id")));
    p.uuid = text(at(map, QStringLiteral("uuid")));
    p.nom = textOr(at(map, QStringLiteral("nom")));
    const QVariant d = at(map, QStringLiteral("description"));
    // The field holds text, so a structured value is stored as compact JSON, which descriptions()
    // can decode again.
    if (isList(d) || isMap(d)) {
        const QJsonValue json = QJsonValue::fromVariant(d);
        p.description = QString::fromUtf8(json.isArray() ? QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact)
                                                         : QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    } else {
        p.description = text(d);
    }
    p.instanceId = integerOrText(at(map, QStringLiteral("instance_id")));
    // Either spelling is enough to mark the entry deleted; toMap() writes both with the same
    // value.
    p.isDeleted = flagOne(at(map, QStringLiteral("isDelete"))) || flagOne(at(map, QStringLiteral("is_deleted")));
    p.createdAt = date(at(map, QStringLiteral("created_at")));
    p.updatedAt = date(at(map, QStringLiteral("updated_at")));
    return p;
}

Permission Permission::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap Permission::toMap() const
{
    // An absent description is written as an empty list, not as null.
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("uuid"), orNull(uuid)},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("description"), descriptions()},
            {QStringLiteral("instance_id"), orNull(instanceId)},
            {QStringLiteral("isDelete"), isDeleted},
            {QStringLiteral("is_deleted"), isDeleted},
            {QStringLiteral("created_at"), isoOrNull(createdAt)},
            {QStringLiteral("updated_at"), isoOrNull(updatedAt)}};
}

QJsonObject Permission::toJson() const
{
    return toJsonObject(toMap());
}

Permission Permission::copyWith(const std::optional<QString> &description_, const Changes &c) const
{
    Permission p = *this;
    // Assigned without a check, so passing none erases the description; a caller that wants to
    // keep it must pass the current one.
    p.description = description_;
    p.id = keepOr(c.id, id);
    if (c.nom)
        p.nom = *c.nom;
    p.uuid = keepOr(c.uuid, uuid);
    return p;
}

} // namespace app
