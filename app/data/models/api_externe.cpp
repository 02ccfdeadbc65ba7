/*
 * Converts the settings of an external API between map or JSON and the struct, describes the
 * expected row through shape(), and makes edited copies with copyWith. Both JSON functions
 * delegate to the map ones. The three key lists, in fromMap, shape and toMap, differ on purpose or
 * by need of each use, so check each of them when adding a field.
 */
#include "app/data/models/api_externe.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

ApiExterne ApiExterne::fromMap(const QVariantMap &map)
{
    ApiExterne a;
    a.id = text(at(map, QStringLiteral("id")));
    a.uuid = text(at(map, QStringLiteral("uuid")));
    // nom and url are plain strings with a fallback, while the other text fields stay optional so
    // that toMap can write null for them.
    a.nom = textOr(at(map, QStringLiteral("nom")));
    a.type = text(at(map, QStringLiteral("type")));
    a.url = textOr(at(map, QStringLiteral("url")));
    a.method = text(at(map, QStringLiteral("method")));
    a.token = text(at(map, QStringLiteral("token")));
    a.secretKey = text(at(map, QStringLiteral("secret_key")));
    // The port and the timeout are held as text; code that needs numbers has to parse them itself.
    a.portApi = text(at(map, QStringLiteral("port_api")));
    a.timeout = text(at(map, QStringLiteral("timeout")));
    a.hasToken = flagOne(at(map, QStringLiteral("has_token")));
    a.hasSecretKey = flagOne(at(map, QStringLiteral("has_secret_key")));
    a.isDeleted = flagOne(at(map, QStringLiteral("is_deleted")));
    a.instanceId = text(at(map, QStringLiteral("instance_id")));
    a.utilisateur = object(at(map, QStringLiteral("utilisateur")));
    a.createdAt = dateOrNow(at(map, QStringLiteral("created_at")));
    a.updatedAt = dateOrNow(at(map, QStringLiteral("updated_at")));
    return a;
}

ApiExterne ApiExterne::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

RowShape ApiExterne::shape()
{
    // Covers only part of what fromMap reads: id, token, secret_key, port_api, timeout and
    // utilisateur are not declared. instance_id is declared as an integer although the struct
    // stores it as text.
    return RowShape()
        .text(QStringLiteral("nom"), true)
        .text(QStringLiteral("uuid"))
        .text(QStringLiteral("url"))
        .text(QStringLiteral("type"))
        .text(QStringLiteral("method"))
        .field(QStringLiteral("has_token"), RowShape::Kind::Flag)
        .field(QStringLiteral("has_secret_key"), RowShape::Kind::Flag)
        .field(QStringLiteral("is_deleted"), RowShape::Kind::Flag)
        .integer(QStringLiteral("instance_id"))
        .field(QStringLiteral("created_at"), RowShape::Kind::Date)
        .field(QStringLiteral("updated_at"), RowShape::Kind::Date);
}

QVariantMap ApiExterne::toMap() const
{
    // has_token, has_secret_key and utilisateur are read by fromMap but not written here, so a
    // round trip loses them. The token and the secret key are written in full when present, so
    // handle the result as confidential.
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("uuid"), orNull(uuid)},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("type"), orNull(type)},
            {QStringLiteral("url"), url},
            {QStringLiteral("method"), orNull(method)},
            {QStringLiteral("token"), orNull(token)},
            {QStringLiteral("secret_key"), orNull(secretKey)},
            {QStringLiteral("port_api"), orNull(portApi)},
            {QStringLiteral("timeout"), orNull(timeout)},
            {QStringLiteral("is_deleted"), orNull(isDeleted)},
            {QStringLiteral("instance_id"), orNull(instanceId)},
            {QStringLiteral("created_at"), createdAt.toIso()},
            {QStringLiteral("updated_at"), updatedAt.toIso()}};
}

QJsonObject ApiExterne::toJson() const
{
    return toJsonObject(toMap());
}

ApiExterne ApiExterne::copyWith(const QString &nom_, const QString &url_, const PreciseDateTime &updatedAt_,
                                const Changes &c) const
{
    // Starting from a full copy carries over whatever is not set below, such as id, uuid,
    // instanceId and createdAt. hasToken and hasSecretKey are carried over too; they are not
    // recomputed when a new token or key is given.
    ApiExterne a = *this;
    a.nom = nom_;
    a.url = url_;
    a.updatedAt = updatedAt_;
    // These six optional fields go through keepOr with the current value as second argument,
    // whereas nom, url and updatedAt above are replaced on every call.
    a.type = keepOr(c.type, type);
    a.method = keepOr(c.method, method);
    a.token = keepOr(c.token, token);
    a.secretKey = keepOr(c.secretKey, secretKey);
    a.portApi = keepOr(c.portApi, portApi);
    a.timeout = keepOr(c.timeout, timeout);
    return a;
}

} // namespace app
