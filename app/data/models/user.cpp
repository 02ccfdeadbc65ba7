/*
 * Builds a user account from the map or JSON forms it arrives in, writes it back without its
 * credentials, and classifies its role and gender. fromMap accepts flat keys as well as nested
 * "role" and "instance" objects, using the small helpers for the fallbacks. toMap writes the flat
 * form, which fromMap can read again. Edits go through copyWith, which returns a changed copy and
 * leaves the original alone.
 */
#include "app/data/models/user.h"

#include "app/utils/json_reader.h"

#include <QDateTime>

namespace app {

using namespace app::json;

// toMap stores these names and parseRoleFromString reads them back, so a name changed or added
// here must be recognised there too, or a stored role is lost on the next read.
QString userRoleName(UserRole role)
{
    switch (role) {
    case UserRole::admin:
        return QStringLiteral("admin");
    case UserRole::teacher:
        return QStringLiteral("teacher");
    case UserRole::parent:
        return QStringLiteral("parent");
    case UserRole::student:
        return QStringLiteral("student");
    }
    // Reached when the value is none of the enumerators, for example after a cast from an integer.
    // Without a default case, compilers can warn when a new role is left out of the switch.
    return QString();
}

QString userRoleText(UserRole role)
{
    return QStringLiteral("UserRole.") + userRoleName(role);
}

QString userGenderText(UserGender gender)
{
    return gender == UserGender::female ? QStringLiteral("UserGender.female") : QStringLiteral("UserGender.male");
}

QString User::generatedCode()
{
    // Present-day times have 13 digits, so dropping the first seven leaves six: 1700000123456
    // gives "USER-123456". Those digits start over every 1,000 seconds.
    return QStringLiteral("USER-") + QString::number(QDateTime::currentMSecsSinceEpoch()).mid(7);
}

std::optional<UserRole> User::parseRoleFromString(const std::optional<QString> &name)
{
    if (!name || name->isEmpty())
        return std::nullopt;
    // Comparison ignores case but not surrounding spaces: "SuperAdmin" is an admin, " admin" is
    // unknown.
    const QString r = name->toLower();
    if (r == QLatin1String("admin") || r == QLatin1String("superadmin") || r == QLatin1String("administrateur"))
        return UserRole::admin;
    if (r == QLatin1String("teacher") || r == QLatin1String("enseignant"))
        return UserRole::teacher;
    if (r == QLatin1String("parent"))
        return UserRole::parent;
    // The accented word needs QStringLiteral: QLatin1String would read the UTF-8 bytes of each
    // accented letter as separate characters and not match.
    if (r == QLatin1String("student") || r == QLatin1String("etudiant") || r == QStringLiteral("élève")
        || r == QLatin1String("eleve"))
        return UserRole::student;
    return std::nullopt;
}

namespace {

// A field of the nested "instance" object: its text, trimmed, when not empty.
std::optional<QString> instanceField(const QVariantMap &map, const char *name)
{
    const QVariant v = nested(map, QStringLiteral("instance"), QString::fromUtf8(name));
    if (isNone(v))
        return std::nullopt;
    // Trimming comes before the empty test, so an entry of spaces alone counts as absent.
    const QString t = textForm(v).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// The top-level key as it is, else the nested instance entry.
std::optional<QString> instanceValue(const QVariantMap &map, const char *topKey, const char *nestedName)
{
    if (auto top = text(at(map, QString::fromUtf8(topKey))))
        return top;
    return instanceField(map, nestedName);
}

// Looks for a year name directly on the user first, then for "nom" in the active year of the
// nested "instance". A step that is missing or not an object ends the search with none.
std::optional<QString> activeYearName(const QVariantMap &map)
{
    if (auto direct = text(firstOf(map, {"annee_scolaire", "anneeScolaire"})))
        return direct;
    const auto instance = object(at(map, QStringLiteral("instance")));
    if (!instance)
        return std::nullopt;
    const auto year = object(firstOf(*instance, {"annee_active", "anneeActive"}));
    if (!year)
        return std::nullopt;
    return text(at(*year, QStringLiteral("nom")));
}

} // namespace

User User::fromMap(const QVariantMap &map)
{
    User u;
    // A value of the wrong kind throws here, and the partly filled user is dropped with it, so
    // callers get a whole account or none. The same holds for the other strict fields below.
    u.id = integerOrTextStrict(at(map, QStringLiteral("id")), "id");
    u.uuid = text(at(map, QStringLiteral("uuid")));
    // An account without a code uses its id as one. This assignment also replaces the generated
    // code that the member starts with.
    u.code = textOr(firstOf(map, {"code", "id"}));
    u.nom = textOr(at(map, QStringLiteral("nom")));
    u.prenom = textOr(at(map, QStringLiteral("prenom")));
    u.telephone = textOr(at(map, QStringLiteral("telephone")));
    u.email = textOr(at(map, QStringLiteral("email")));
    u.photo = text(at(map, QStringLiteral("photo")));
    u.adresse = text(at(map, QStringLiteral("adresse")));
    u.genre = textOr(at(map, QStringLiteral("genre")), QStringLiteral("Masculin"));
    u.profession = text(at(map, QStringLiteral("profession")));
    u.password = text(at(map, QStringLiteral("password")));
    u.emailVerifiedAt = dateFromText(at(map, QStringLiteral("email_verified_at")));
    u.rememberToken = text(at(map, QStringLiteral("remember_token")));
    u.roleId = integerOrTextStrict(at(map, QStringLiteral("role_id")), "role_id");

    // The role comes either as an object with a "nom" or as a plain text. Both are classified by
    // parseRoleFromString; any other form leaves the role absent.
    const QVariant role = at(map, QStringLiteral("role"));
    std::optional<QString> roleName;
    if (const auto roleMap = object(role)) {
        roleName = textOr(at(*roleMap, QStringLiteral("nom")));
        u.role = parseRoleFromString(roleName);
    } else if (isText(role)) {
        u.role = parseRoleFromString(textForm(role));
    }
    // The label keeps the wording of the source, even for a role that could not be classified: a
    // role text of "Comptable" gives no role but the label "Comptable". An explicit "role_label"
    // goes before the text found in "role".
    u.roleLabel = text(at(map, QStringLiteral("role_label")));
    if (!u.roleLabel) {
        if (const auto roleMap = object(role))
            u.roleLabel = text(at(*roleMap, QStringLiteral("nom")));
        else if (isText(role))
            u.roleLabel = textForm(role);
    }

    u.isRoot = flagAccount(at(map, QStringLiteral("is_root")));
    u.instanceId = integerOrTextStrict(at(map, QStringLiteral("instance_id")), "instance_id");
    // The flat and nested names differ: "instance_name" at the top corresponds to "nom" inside
    // "instance".
    u.instanceName = instanceValue(map, "instance_name", "nom");
    u.instanceSigle = instanceValue(map, "instance_sigle", "sigle");
    u.instanceAdresse = instanceValue(map, "instance_adresse", "adresse");
    u.instanceTelephone = instanceValue(map, "instance_telephone", "telephone");
    u.instanceEmail = instanceValue(map, "instance_email", "email");
    u.instanceSite = instanceValue(map, "instance_site", "site");
    u.anneeScolaire = activeYearName(map);
    u.isDeleted = flagAccount(at(map, QStringLiteral("is_deleted")));
    // These assignments override the members' initial true, so for a missing key the result of
    // flagAccount decides, not the default in the struct.
    u.isValide = flagAccount(at(map, QStringLiteral("is_valide")));
    u.statusCompte = flagAccount(at(map, QStringLiteral("status_compte")));
    u.tokenUpdatePassword = text(at(map, QStringLiteral("token_update_password")));
    u.dateValidatedTokenPassword = dateFromText(at(map, QStringLiteral("date_validated_token_password")));
    u.nbreEcole = integerOrTextStrict(at(map, QStringLiteral("nbre_ecole")), "nbre_ecole");
    // Without a readable date the time of reading is used, unlike the two optional dates above,
    // which stay absent.
    u.createdAt = dateFromText(at(map, QStringLiteral("created_at"))).value_or(PreciseDateTime::now());
    u.updatedAt = dateFromText(at(map, QStringLiteral("updated_at"))).value_or(PreciseDateTime::now());
    u.token = text(at(map, QStringLiteral("token")));
    return u;
}

User User::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// Leaves out the password, the remember token, the password-update token and the sign-in token, so
// a user rebuilt from this map has none of them. Keep them out when adding fields, since toJson
// writes whatever is put here.
QVariantMap User::toMap() const
{
    QVariantMap m;
    m.insert(QStringLiteral("id"), orNull(id));
    m.insert(QStringLiteral("uuid"), orNull(uuid));
    m.insert(QStringLiteral("code"), code);
    m.insert(QStringLiteral("nom"), nom);
    m.insert(QStringLiteral("prenom"), prenom);
    m.insert(QStringLiteral("telephone"), telephone);
    m.insert(QStringLiteral("email"), email);
    m.insert(QStringLiteral("photo"), orNull(photo));
    m.insert(QStringLiteral("adresse"), orNull(adresse));
    m.insert(QStringLiteral("genre"), genre);
    m.insert(QStringLiteral("profession"), orNull(profession));
    m.insert(QStringLiteral("email_verified_at"), isoOrNull(emailVerifiedAt));
    m.insert(QStringLiteral("role_id"), orNull(roleId));
    // The classified role travels too, so that a stored session user keeps it.
    m.insert(QStringLiteral("role"), role ? QVariant(userRoleName(*role)) : QVariant());
    m.insert(QStringLiteral("role_label"), orNull(roleLabel));
    m.insert(QStringLiteral("is_root"), isRoot);
    m.insert(QStringLiteral("instance_id"), orNull(instanceId));
    // The establishment's details are written as flat keys, which fromMap tries first, so no
    // nested "instance" object is needed to read them back.
    m.insert(QStringLiteral("instance_name"), orNull(instanceName));
    m.insert(QStringLiteral("instance_sigle"), orNull(instanceSigle));
    m.insert(QStringLiteral("instance_adresse"), orNull(instanceAdresse));
    m.insert(QStringLiteral("instance_telephone"), orNull(instanceTelephone));
    m.insert(QStringLiteral("instance_email"), orNull(instanceEmail));
    m.insert(QStringLiteral("instance_site"), orNull(instanceSite));
    m.insert(QStringLiteral("annee_scolaire"), orNull(anneeScolaire));
    m.insert(QStringLiteral("is_deleted"), isDeleted);
    m.insert(QStringLiteral("is_valide"), isValide);
    m.insert(QStringLiteral("status_compte"), statusCompte);
    m.insert(QStringLiteral("date_validated_token_password"), isoOrNull(dateValidatedTokenPassword));
    m.insert(QStringLiteral("nbre_ecole"), orNull(nbreEcole));
    m.insert(QStringLiteral("created_at"), createdAt.toIso());
    m.insert(QStringLiteral("updated_at"), updatedAt.toIso());
    return m;
}

QJsonObject User::toJson() const
{
    return toJsonObject(toMap());
}

// Applies the given changes to a full copy, credentials included. None means "keep", so an
// optional field cannot be cleared this way, and fields that Changes lacks, such as the photo or
// the status flags, stay as they are.
User User::copyWith(const Changes &c) const
{
    User u = *this;
    u.id = keepOr(c.id, id);
    if (c.uuid)
        u.uuid = c.uuid;
    if (c.code)
        u.code = *c.code;
    if (c.nom)
        u.nom = *c.nom;
    if (c.prenom)
        u.prenom = *c.prenom;
    if (c.telephone)
        u.telephone = *c.telephone;
    if (c.email)
        u.email = *c.email;
    if (c.adresse)
        u.adresse = c.adresse;
    if (c.profession)
        u.profession = c.profession;
    // The role id, role and label are independent here. Changing one does not adjust the others,
    // so a caller who changes the role must give all three to keep them consistent.
    if (c.roleId)
        u.roleId = c.roleId;
    if (c.role)
        u.role = c.role;
    if (c.roleLabel)
        u.roleLabel = c.roleLabel;
    if (c.instanceName)
        u.instanceName = c.instanceName;
    if (c.nbreEcole)
        u.nbreEcole = c.nbreEcole;
    // The time of change is not renewed by itself; without one in the changes the copy keeps the
    // old time.
    if (c.updatedAt)
        u.updatedAt = *c.updatedAt;
    return u;
}

UserGender User::gender() const
{
    // The match is exact and case-sensitive. Any other text, the empty one included, counts as
    // male, in line with the "Masculin" that fromMap falls back on.
    return genre == QLatin1String("Feminin") ? UserGender::female : UserGender::male;
}

} // namespace app
