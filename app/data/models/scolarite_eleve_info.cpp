/*
 * Converts the student reference between JSON and its fields, leaving the identity keys to
 * readEleveRef and eleveRefMap and handling the three parent keys here.
 */
#include "app/data/models/scolarite_eleve_info.h"

#include "app/data/models/eleve_ref_fields.h"

namespace app {

using namespace app::json;

ScolariteEleveInfo ScolariteEleveInfo::fromMap(const QVariantMap &map)
{
    ScolariteEleveInfo i;
    // The FormatError for a bad "nom", "prenom" or "matricule" comes from this call; the parent
    // keys below are read leniently.
    readEleveRef(i, map);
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
    QVariantMap m = eleveRefMap(*this);
    m.insert(QStringLiteral("telephone_parent"), orNull(telephoneParent));
    m.insert(QStringLiteral("email_parent"), orNull(emailParent));
    m.insert(QStringLiteral("nom_parent"), orNull(nomParent));
    return m;
}

QJsonObject ScolariteEleveInfo::toJson() const
{
    return toJsonObject(toMap());
}

// The trimming affects only the returned copy: the field, and so toMap(), keep the text as it was
// received.
std::optional<QString> ScolariteEleveInfo::parentPhoneDisplay() const
{
    return trimmedOrNone(telephoneParent);
}

std::optional<QString> ScolariteEleveInfo::parentFullNameDisplay() const
{
    return trimmedOrNone(nomParent);
}

} // namespace app
