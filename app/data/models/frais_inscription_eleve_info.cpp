#include "app/data/models/frais_inscription_eleve_info.h"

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

FraisInscriptionEleveInfo FraisInscriptionEleveInfo::fromMap(const QVariantMap &map)
{
    FraisInscriptionEleveInfo i;
    i.id = integer(at(map, QStringLiteral("id")));
    i.nom = plainText(at(map, QStringLiteral("nom")), "nom");
    i.prenom = plainText(at(map, QStringLiteral("prenom")), "prenom");
    i.matricule = plainText(at(map, QStringLiteral("matricule")), "matricule");
    i.telephone = text(at(map, QStringLiteral("telephone")));
    i.telephone2 = text(at(map, QStringLiteral("telephone2")));
    i.nomParent = text(at(map, QStringLiteral("nom_parent")));
    i.telephoneParent = text(at(map, QStringLiteral("telephone_parent")));
    return i;
}

FraisInscriptionEleveInfo FraisInscriptionEleveInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap FraisInscriptionEleveInfo::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("nom"), orNull(nom)},
            {QStringLiteral("prenom"), orNull(prenom)},
            {QStringLiteral("matricule"), orNull(matricule)},
            {QStringLiteral("telephone"), orNull(telephone)},
            {QStringLiteral("telephone2"), orNull(telephone2)},
            {QStringLiteral("nom_parent"), orNull(nomParent)},
            {QStringLiteral("telephone_parent"), orNull(telephoneParent)}};
}

QJsonObject FraisInscriptionEleveInfo::toJson() const
{
    return toJsonObject(toMap());
}

std::optional<QString> FraisInscriptionEleveInfo::parentFullNameDisplay() const
{
    return trimmedOrNone(nomParent);
}

std::optional<QString> FraisInscriptionEleveInfo::phoneDisplay() const
{
    if (auto t = trimmedOrNone(telephoneParent))
        return t;
    if (auto t = trimmedOrNone(telephone2))
        return t;
    return trimmedOrNone(telephone);
}

} // namespace app
