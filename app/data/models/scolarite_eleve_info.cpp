#include "app/data/models/scolarite_eleve_info.h"

#include "app/data/models/json_reader.h"

namespace app {

using namespace app::json;

namespace {
std::optional<QString> trimmedOrNone(const std::optional<QString> &t)
{
    if (!t)
        return std::nullopt;
    const QString v = t->trimmed();
    if (v.isEmpty())
        return std::nullopt;
    return v;
}
} // namespace

ScolariteEleveInfo ScolariteEleveInfo::fromMap(const QVariantMap &map)
{
    ScolariteEleveInfo i;
    i.id = integer(at(map, QStringLiteral("id")));
    i.nom = plainText(at(map, QStringLiteral("nom")), "nom");
    i.prenom = plainText(at(map, QStringLiteral("prenom")), "prenom");
    i.matricule = plainText(at(map, QStringLiteral("matricule")), "matricule");
    i.telephoneParent = text(at(map, QStringLiteral("telephone_parent")));
    i.emailParent = text(at(map, QStringLiteral("email_parent")));
    i.nomParent = text(at(map, QStringLiteral("nom_parent")));
    return i;
}

ScolariteEleveInfo ScolariteEleveInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap ScolariteEleveInfo::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("nom"), orNull(nom)},
            {QStringLiteral("prenom"), orNull(prenom)},
            {QStringLiteral("matricule"), orNull(matricule)},
            {QStringLiteral("telephone_parent"), orNull(telephoneParent)},
            {QStringLiteral("email_parent"), orNull(emailParent)},
            {QStringLiteral("nom_parent"), orNull(nomParent)}};
}

QJsonObject ScolariteEleveInfo::toJson() const
{
    return toJsonObject(toMap());
}

std::optional<QString> ScolariteEleveInfo::parentPhoneDisplay() const
{
    return trimmedOrNone(telephoneParent);
}

std::optional<QString> ScolariteEleveInfo::parentFullNameDisplay() const
{
    return trimmedOrNone(nomParent);
}

} // namespace app
