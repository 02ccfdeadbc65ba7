/*
 * Reads user records into a typed struct and writes them back as a map or JSON. Status and gender
 * are matched leniently and fall back to a default, whereas ids and flags of the wrong type make
 * the whole read fail. Writing is narrower than reading: the password and the two tokens are taken
 * in but left out of the output, so a user sent through toMap and fromMap comes back without them.
 */
#include "app/data/models/extended_user.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

// There is no default case, so compilers can warn when a new enumerator is not handled. The empty
// text at the end is reached only by a value outside the enum.
QString statusCompteName(StatusCompte status)
{
    switch (status) {
    case StatusCompte::actif:
        return QStringLiteral("actif");
    case StatusCompte::inactif:
        return QStringLiteral("inactif");
    case StatusCompte::suspendu:
        return QStringLiteral("suspendu");
    case StatusCompte::enAttente:
        return QStringLiteral("enAttente");
    }
    return QString();
}

QString statusCompteText(StatusCompte status)
{
    return QStringLiteral("StatusCompte.") + statusCompteName(status);
}

QString genreName(Genre genre)
{
    return genre == Genre::femme ? QStringLiteral("femme") : QStringLiteral("homme");
}

QString genreText(Genre genre)
{
    return QStringLiteral("Genre.") + genreName(genre);
}

// Case and outer spaces are ignored. toMap writes "enAttente", which becomes "enattente" here, so
// that spelling must stay accepted for a written record to read back. Null and unknown texts give
// actif.
StatusCompte ExtendedUser::parseStatus(const QVariant &value)
{
    if (isNone(value))
        return StatusCompte::actif;
    const QString t = textForm(value).toLower().trimmed();
    if (t == QLatin1String("inactif"))
        return StatusCompte::inactif;
    if (t == QLatin1String("suspendu"))
        return StatusCompte::suspendu;
    if (t == QLatin1String("en_attente") || t == QLatin1String("enattente") || t == QLatin1String("en attente"))
        return StatusCompte::enAttente;
    return StatusCompte::actif;
}

Genre ExtendedUser::parseGenre(const QVariant &value)
{
    if (isNone(value))
        return Genre::homme;
    // "féminin" is compared as a QStringLiteral because QLatin1String would take the two UTF-8
    // bytes of "é" for two characters and never match. Text outside the list gives homme.
    const QString t = textForm(value).toLower().trimmed();
    // "Feminin" is how the user records and forms write a woman's gender.
    if (t == QLatin1String("femme") || t == QLatin1String("female") || t == QLatin1String("f")
        || t == QLatin1String("feminin") || t == QStringLiteral("féminin"))
        return Genre::femme;
    return Genre::homme;
}

std::optional<PreciseDateTime> ExtendedUser::parseDateTime(const QVariant &value)
{
    return epochAwareDate(value, true, QStringLiteral("⚠️ Erreur lors du parsing de la date: "));
}

namespace {
// Text and other types follow different rules: "42" gives 42 and "abc" gives no id, but a value
// that is neither text, a whole number nor null is refused by mustBeInteger, which uses the key to
// name the entry.
std::optional<qint64> readId(const QVariant &v, const char *key)
{
    if (isText(v))
        return parseIntegerText(textForm(v));
    return mustBeInteger(v, key);
}
} // namespace

ExtendedUser ExtendedUser::fromMap(const QVariantMap &map)
{
    ExtendedUser u;
    u.id = readId(at(map, QStringLiteral("id")), "id");
    u.code = textOr(at(map, QStringLiteral("code")));
    u.nom = textOr(at(map, QStringLiteral("nom")));
    u.prenom = textOr(at(map, QStringLiteral("prenom")));
    u.telephone = textOr(at(map, QStringLiteral("telephone")));
    u.email = textOr(at(map, QStringLiteral("email")));
    u.photo = text(at(map, QStringLiteral("photo")));
    u.adresse = textOr(at(map, QStringLiteral("adresse")));
    u.uuid = textOr(at(map, QStringLiteral("uuid")));
    // The defaults for a missing flag differ: a user counts as valid, but not as deleted or root.
    // A flag of another type throws, and then no user is returned at all.
    u.isDeleted = mustBeBool(at(map, QStringLiteral("is_deleted")), false, "is_deleted");
    u.isValide = mustBeBool(at(map, QStringLiteral("is_valide")), true, "is_valide");
    u.statusCompte = parseStatus(at(map, QStringLiteral("status_compte")));
    u.profession = textOr(at(map, QStringLiteral("profession")));
    u.genre = parseGenre(at(map, QStringLiteral("genre")));
    u.password = text(at(map, QStringLiteral("password")));
    u.emailVerifiedAt = parseDateTime(at(map, QStringLiteral("email_verified_at")));
    // Same rule as readId, except that roleId is not optional, so a missing or unreadable role
    // becomes 0: "7" gives 7 and "admin" gives 0.
    const QVariant roleId = at(map, QStringLiteral("role_id"));
    u.roleId = isText(roleId) ? parseIntegerText(textForm(roleId)).value_or(0)
                              : mustBeInteger(roleId, "role_id").value_or(0);
    u.instanceId = textOr(at(map, QStringLiteral("instance_id")));
    u.tokenUpdatePassword = text(at(map, QStringLiteral("token_update_password")));
    u.dateValidatedTokenPassword = parseDateTime(at(map, QStringLiteral("date_validated_token_password")));
    u.rememberToken = text(at(map, QStringLiteral("remember_token")));
    u.isRoot = mustBeBool(at(map, QStringLiteral("is_root")), false, "is_root");
    u.createdAt = parseDateTime(at(map, QStringLiteral("created_at")));
    u.updatedAt = parseDateTime(at(map, QStringLiteral("updated_at")));
    return u;
}

ExtendedUser ExtendedUser::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap ExtendedUser::toMap() const
{
    // Password, tokenUpdatePassword and rememberToken are left out on purpose of the field
    // contract; adding them here would also put them into toJson. Enums are written by name in
    // spellings that parseStatus and parseGenre read back.
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("code"), code},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("prenom"), prenom},
            {QStringLiteral("telephone"), telephone},
            {QStringLiteral("email"), email},
            {QStringLiteral("photo"), orNull(photo)},
            {QStringLiteral("adresse"), adresse},
            {QStringLiteral("uuid"), uuid},
            {QStringLiteral("is_deleted"), isDeleted},
            {QStringLiteral("is_valide"), isValide},
            {QStringLiteral("status_compte"), statusCompteName(statusCompte)},
            {QStringLiteral("profession"), profession},
            {QStringLiteral("genre"), genreName(genre)},
            {QStringLiteral("email_verified_at"), isoOrNull(emailVerifiedAt)},
            {QStringLiteral("role_id"), qlonglong(roleId)},
            {QStringLiteral("instance_id"), instanceId},
            {QStringLiteral("date_validated_token_password"), isoOrNull(dateValidatedTokenPassword)},
            {QStringLiteral("is_root"), isRoot},
            {QStringLiteral("created_at"), isoOrNull(createdAt)},
            {QStringLiteral("updated_at"), isoOrNull(updatedAt)}};
}

QJsonObject ExtendedUser::toJson() const
{
    return toJsonObject(toMap());
}

// The arguments replace the fields as they are: an empty date clears the stored one and does not
// mean "keep". A caller changing only the uuid must pass the current dates again. The copy still
// carries the password and tokens.
ExtendedUser ExtendedUser::copyWith(const std::optional<PreciseDateTime> &createdAt_,
                                    const std::optional<PreciseDateTime> &updatedAt_, const QString &uuid_) const
{
    ExtendedUser u = *this;
    u.createdAt = createdAt_;
    u.updatedAt = updatedAt_;
    u.uuid = uuid_;
    return u;
}

} // namespace app
