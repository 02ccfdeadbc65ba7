/*
 * Turns a back-end user object, whose fields may arrive as numbers, texts, nested objects or
 * nulls, into a `User`, and reads class and group assignments from the same kind of payload. The
 * JSON object is first converted to a variant map, then its values go to small helpers that either
 * tolerate a wrong kind or throw a private exception type. `read` catches that exception and
 * returns none, so a half-filled user never leaves it. The policy reaches only the date,
 * establishment and role classification steps. The role and assignment readers use tolerant
 * helpers, so they can be called outside `read`.
 */
#include "app/services/users/user_json_reader.h"

#include "app/services/users/user_role_names.h"
#include "app/utils/json_reader.h"

namespace app {

namespace {

// Thrown inside the reading when the object cannot be read under the policy.
struct UnreadableUserObject
{
};

// A whole number where one is expected: a whole value is taken, a text is
// parsed (none when it does not parse); a fractional number or another kind
// makes the object unreadable.
std::optional<qint64> userStrictWhole(const QVariant &value)
{
    // A missing value is not a failure, so an object without an "id" can still be read. For
    // example, 12.0 becomes 12, while 12.5, a boolean or a list throws.
    switch (json::kindOf(value)) {
    case json::Kind::None:
        return std::nullopt;
    case json::Kind::Integer:
        return value.toLongLong();
    case json::Kind::Real:
        if (const auto whole = json::wholeReal(value.toDouble()))
            return whole;
        throw UnreadableUserObject{};
    case json::Kind::Text:
        return json::parseIntegerText(value.toString().trimmed());
    default:
        throw UnreadableUserObject{};
    }
}

// A whole number, or a text holding one; any other value is none.
std::optional<qint64> userLenientWhole(const QVariant &value)
{
    switch (json::kindOf(value)) {
    case json::Kind::Integer:
        return value.toLongLong();
    case json::Kind::Real:
        return json::wholeReal(value.toDouble());
    case json::Kind::Text:
        return json::parseIntegerText(value.toString().trimmed());
    default:
        return std::nullopt;
    }
}

std::optional<QString> userNonEmptyText(const QVariant &value)
{
    if (json::isNone(value))
        return std::nullopt;
    const QString text = json::textForm(value);
    // Only an empty text is dropped. Nothing is trimmed here, so a text made of spaces is kept as
    // it is.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString userTextOrEmpty(const QVariant &value)
{
    return json::isNone(value) ? QString() : json::textForm(value);
}

// None, true, 1, "true", "1", "actif" (any case, trimmed).
bool userFlag(const QVariant &value)
{
    // Numbers and texts follow different rules: the integers 2 and -1 are true, the text "2" is
    // false, and a fractional 1.5 is false because it has no whole value.
    switch (json::kindOf(value)) {
    case json::Kind::Bool:
        return value.toBool();
    case json::Kind::Integer:
        return value.toLongLong() != 0;
    case json::Kind::Real:
        return json::wholeReal(value.toDouble()).value_or(0) != 0;
    case json::Kind::Text: {
        const QString t = value.toString().trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("actif");
    }
    default:
        return false;
    }
}

PreciseDateTime userDate(const QVariant &value, UserJsonReader::Policy policy)
{
    if (json::isNone(value))
        return PreciseDateTime::now();
    // A blank text counts as no date under both policies. A text or date that does not parse
    // leaves this block and meets the policy test below, as does a value of another kind, such as
    // a number.
    if (json::kindOf(value) == json::Kind::Text) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return PreciseDateTime::now();
        if (const auto parsed = PreciseDateTime::parseIso(text))
            return *parsed;
    } else if (json::kindOf(value) == json::Kind::DateTime) {
        if (const auto parsed = json::date(value))
            return *parsed;
    }
    if (policy == UserJsonReader::Policy::Store)
        throw UnreadableUserObject{};
    return PreciseDateTime::now();
}

std::optional<QString> userInstanceNameOf(const QVariantMap &map, UserJsonReader::Policy policy)
{
    // The flat keys are tried in this order and a blank one does not stop the search: with
    // "instance_nom" set to spaces and "ecole" set to "Nord", the result is "Nord". Under either
    // policy, a name found here means "instance" is not examined for the name.
    for (const char *key : {"instance_nom", "instance_name", "ecole"}) {
        const QVariant value = json::at(map, QString::fromLatin1(key));
        if (json::isNone(value))
            continue;
        const QString text = json::textForm(value).trimmed();
        if (!text.isEmpty())
            return text;
    }
    const QVariant instance = json::at(map, QStringLiteral("instance"));
    const std::optional<QVariantMap> object = json::object(instance);
    // List reads only "nom" and returns its text untrimmed, possibly empty. Store, further down,
    // trims, skips blank names, tries "name" after "nom", and takes an "instance" that is not an
    // object as no name instead of throwing.
    if (policy == UserJsonReader::Policy::List) {
        if (json::isNone(instance))
            return std::nullopt;
        if (!object)
            throw UnreadableUserObject{};
        const QVariant nom = json::at(*object, QStringLiteral("nom"));
        if (json::isNone(nom))
            return std::nullopt;
        return json::textForm(nom);
    }
    if (!object)
        return std::nullopt;
    for (const char *key : {"nom", "name"}) {
        const QVariant value = json::at(*object, QString::fromLatin1(key));
        if (json::isNone(value))
            continue;
        const QString text = json::textForm(value).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

std::optional<qint64> userInstanceIdOf(const QVariantMap &map, UserJsonReader::Policy policy)
{
    const QVariant direct = json::at(map, QStringLiteral("instance_id"));
    // A text settles the matter even when it does not parse: the result is then none, and the "id"
    // inside "instance" is not tried.
    if (json::kindOf(direct) == json::Kind::Text)
        return json::parseIntegerText(direct.toString().trimmed());
    if (!json::isNone(direct))
        return userStrictWhole(direct);
    const std::optional<QVariantMap> instance = json::object(json::at(map, QStringLiteral("instance")));
    if (!instance)
        return std::nullopt;
    const QVariant id = json::at(*instance, QStringLiteral("id"));
    // The policy matters only for the nested id. With a boolean there, List yields none and keeps
    // the user, while Store throws and `read` returns none.
    if (policy == UserJsonReader::Policy::List)
        return userLenientWhole(id);
    return userStrictWhole(id);
}

UserJsonReader::Assignments userAssignmentsOf(const QJsonObject &json, const QString &listKey, const QString &idsKey)
{
    UserJsonReader::Assignments out;
    // This tests the keys, not their values: {"classes": null} gives `present` true with no ids,
    // which a caller can tell apart from a payload that lacks both keys.
    out.present = json.contains(listKey) || json.contains(idsKey);
    const QVariantMap map = json::toVariantMap(json);
    const auto append = [&out](std::optional<qint64> id) {
        // Both lists go through this one filter, so an id found in both keeps its first position.
        // With objects of ids 3 and 5 in the first list and 5, 0, 7 in the second, the ids are 3,
        // 5, 7.
        if (id && *id > 0 && !out.ids.contains(*id))
            out.ids.append(*id);
    };
    if (const auto entries = json::list(json::at(map, listKey))) {
        for (const QVariant &entry : *entries) {
            if (const auto object = json::object(entry)) {
                const std::optional<qint64> id = userLenientWhole(json::at(*object, QStringLiteral("id")));
                if (!id || *id < 1)
                    continue;
                append(id);
                const QVariant nom = json::at(*object, QStringLiteral("nom"));
                const QString name = json::isNone(nom) ? QString() : json::textForm(nom).trimmed();
                // A repeated id is not appended again, but its name is still written here, so the
                // last non-blank name wins. Entries that are plain ids add no name.
                if (!name.isEmpty())
                    out.names.insert(*id, name);
            } else {
                append(userLenientWhole(entry));
            }
        }
    }
    if (const auto ids = json::list(json::at(map, idsKey)))
        for (const QVariant &id : *ids)
            append(userLenientWhole(id));
    return out;
}

} // namespace

QString UserJsonReader::roleLabelOf(const QJsonObject &json)
{
    const QVariantMap map = json::toVariantMap(json);
    const QVariant label = json::at(map, QStringLiteral("role_label"));
    // A label that is present but empty is returned as such; "role" is consulted only when the
    // label is missing or null.
    if (!json::isNone(label))
        return json::textForm(label);
    const QVariant role = json::at(map, QStringLiteral("role"));
    if (const auto object = json::object(role))
        return userTextOrEmpty(json::at(*object, QStringLiteral("nom")));
    if (json::isText(role))
        return role.toString();
    return QString();
}

std::optional<qint64> UserJsonReader::roleIdOf(const QJsonObject &json)
{
    const QVariantMap map = json::toVariantMap(json);
    const QVariant direct = json::at(map, QStringLiteral("role_id"));
    // A "role_id" that cannot be read gives none without falling back to the "role" object.
    if (!json::isNone(direct))
        return userLenientWhole(direct);
    if (const auto role = json::object(json::at(map, QStringLiteral("role"))))
        return userLenientWhole(json::at(*role, QStringLiteral("id")));
    return std::nullopt;
}

std::optional<User> UserJsonReader::read(const QJsonObject &json, Policy policy)
{
    const QVariantMap map = json::toVariantMap(json);
    try {
        User user;
        const QVariant id = json::at(map, QStringLiteral("id"));
        user.id = userStrictWhole(id);
        user.uuid = userNonEmptyText(json::at(map, QStringLiteral("uuid")));
        const QVariant code = json::at(map, QStringLiteral("code"));
        // The fallback to the text of the id applies only when "code" is missing or null. An empty
        // "code" stays empty.
        user.code = !json::isNone(code) ? json::textForm(code) : userTextOrEmpty(id);
        user.nom = userTextOrEmpty(json::at(map, QStringLiteral("nom")));
        user.prenom = userTextOrEmpty(json::at(map, QStringLiteral("prenom")));
        user.telephone = userTextOrEmpty(json::at(map, QStringLiteral("telephone")));
        user.email = userTextOrEmpty(json::at(map, QStringLiteral("email")));
        user.photo = userNonEmptyText(json::at(map, QStringLiteral("photo")));
        user.adresse = userNonEmptyText(json::at(map, QStringLiteral("adresse")));
        user.profession = userNonEmptyText(json::at(map, QStringLiteral("profession")));
        // A missing, null or empty value becomes "Masculin", so this field is always filled,
        // unlike the optional texts above it.
        user.genre = userNonEmptyText(json::at(map, QStringLiteral("genre"))).value_or(QStringLiteral("Masculin"));
        user.roleId = roleIdOf(json);
        const QString label = roleLabelOf(json).trimmed();
        if (!label.isEmpty())
            user.roleLabel = label;
        // The trimmed label alone is passed, so a readable role id with an empty label leaves the
        // role unset. The second argument turns on the looser admin match for lists.
        user.role = UserRoleNames::classify(label, policy == Policy::List);
        user.instanceName = userInstanceNameOf(map, policy);
        user.instanceId = userInstanceIdOf(map, policy);
        user.isDeleted = userFlag(json::at(map, QStringLiteral("is_deleted")));
        const QVariant valide = json::at(map, QStringLiteral("is_valide"));
        // A missing key means valid, but a key holding null does not: it goes through `userFlag`,
        // which gives false. That is why the JSON object is asked for the key itself.
        user.isValide = !json.contains(QStringLiteral("is_valide")) || userFlag(valide);
        user.statusCompte = userFlag(json::at(map, QStringLiteral("status_compte")));
        user.nbreEcole = userStrictWhole(json::at(map, QStringLiteral("nbre_ecole")));
        // When both dates fall back to the current time, each call takes its own reading of the
        // clock, so the two values are not guaranteed to be equal.
        user.createdAt = userDate(json::at(map, QStringLiteral("created_at")), policy);
        user.updatedAt = userDate(json::at(map, QStringLiteral("updated_at")), policy);
        return user;
    } catch (const UnreadableUserObject &) {
        return std::nullopt;
    }
}

UserJsonReader::Assignments UserJsonReader::classesOf(const QJsonObject &json)
{
    return userAssignmentsOf(json, QStringLiteral("classes"), QStringLiteral("classe_ids"));
}

UserJsonReader::Assignments UserJsonReader::groupesOf(const QJsonObject &json)
{
    return userAssignmentsOf(json, QStringLiteral("groupes"), QStringLiteral("groupe_ids"));
}

} // namespace app
