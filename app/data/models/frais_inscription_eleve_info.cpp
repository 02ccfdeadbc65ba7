/*
 * Maps the student reference of a registration payment to and from JSON and picks the texts to
 * display. readEleveRef and eleveRefMap handle the part shared with other student references, and
 * the contact fields are added here. Reading keeps the contact texts as they came; trimming
 * happens only in the display methods.
 */
#include "app/data/models/frais_inscription_eleve_info.h"

#include "app/data/models/eleve_ref_fields.h"

namespace app {

using namespace app::json;

FraisInscriptionEleveInfo FraisInscriptionEleveInfo::fromMap(const QVariantMap &map)
{
    FraisInscriptionEleveInfo i;
    readEleveRef(i, map);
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
    QVariantMap m = eleveRefMap(*this);
    // A none is written as null, so the contact keys are present in each map.
    m.insert(QStringLiteral("telephone"), orNull(telephone));
    m.insert(QStringLiteral("telephone2"), orNull(telephone2));
    m.insert(QStringLiteral("nom_parent"), orNull(nomParent));
    m.insert(QStringLiteral("telephone_parent"), orNull(telephoneParent));
    return m;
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
    // The order decides: with no parent phone and a second phone of " 622 ", the result is "622"
    // and the first phone is not looked at.
    if (auto t = trimmedOrNone(telephoneParent))
        return t;
    if (auto t = trimmedOrNone(telephone2))
        return t;
    return trimmedOrNone(telephone);
}

} // namespace app
