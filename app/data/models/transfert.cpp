/*
 * Reads class and establishment transfers from maps or JSON, writes them back, and builds the
 * texts used to show and search them. Reading accepts the student, class, group and establishment
 * details either as flat keys or inside nested objects. Writing nests the student, class and
 * group, and fromMap can read that form again. The JSON methods go through the map ones.
 */
#include "app/data/models/transfert.h"

#include "app/utils/json_reader.h"

#include <QStringList>

namespace app {

using namespace app::json;

namespace {

std::optional<QString> flatOrNested(const QVariantMap &map, const char *flatKey, const char *object,
                                    const char *entry)
{
    // The flat key wins; the nested object is looked at when the flat one yields no text. With
    // "eleve_nom" absent, "nom" inside "eleve" is used.
    if (auto flat = text(at(map, QString::fromUtf8(flatKey))))
        return flat;
    return text(nested(map, QString::fromUtf8(object), QString::fromUtf8(entry)));
}

// Takes pointers to the optional members so that no text is copied for the parts left out. Absent
// and empty parts are skipped before joining, so a missing first name leaves no leading space:
// none and "Ba" give "Ba".
QString joinPresent(std::initializer_list<const std::optional<QString> *> parts)
{
    QStringList present;
    for (const auto *p : parts)
        if (*p && !(*p)->isEmpty())
            present << **p;
    return present.join(QLatin1Char(' '));
}

} // namespace

Transfert Transfert::fromMap(const QVariantMap &map, const QString &listType)
{
    Transfert t;
    t.id = text(at(map, QStringLiteral("id")));
    t.type = text(at(map, QStringLiteral("type")));
    // An item's own type takes precedence over that of the list it came from.
    if (!t.type)
        t.type = listType;
    t.description = text(at(map, QStringLiteral("description")));
    t.eleveId = flatOrNested(map, "eleve_id", "eleve", "id");
    t.eleveNom = flatOrNested(map, "eleve_nom", "eleve", "nom");
    t.elevePrenom = flatOrNested(map, "eleve_prenom", "eleve", "prenom");
    t.eleveMatricule = flatOrNested(map, "eleve_matricule", "eleve", "matricule");
    t.classeId = flatOrNested(map, "classe_id", "classe", "id");
    t.classeNom = flatOrNested(map, "classe_nom", "classe", "nom");
    t.groupeId = flatOrNested(map, "groupe_id", "groupe", "id");
    t.groupeNom = flatOrNested(map, "groupe_nom", "groupe", "nom");
    t.destinationInstanceId = text(at(map, QStringLiteral("destination_instance_id")));
    t.destinationInstanceNom = text(at(map, QStringLiteral("destination_instance_nom")));
    t.option = text(firstOf(map, {"option", "option_lycee"}));
    t.anneeId = text(at(map, QStringLiteral("annee_id")));
    t.utilisateurId = text(at(map, QStringLiteral("utilisateur_id")));
    t.instanceId = flatOrNested(map, "instance_id", "instance", "id");
    // An item without a usable date gets the time of reading, so reading it again later gives
    // another value.
    t.createdAt = dateOrNow(at(map, QStringLiteral("created_at")));
    t.updatedAt = dateOrNow(at(map, QStringLiteral("updated_at")));
    return t;
}

Transfert Transfert::fromJson(const QJsonObject &json, const QString &listType)
{
    return fromMap(toVariantMap(json), listType);
}

QVariantMap Transfert::toMap() const
{
    QVariantMap m{{QStringLiteral("id"), orNull(id)},
                  {QStringLiteral("type"), orNull(type)},
                  {QStringLiteral("description"), orNull(description)},
                  {QStringLiteral("eleve"),
                   QVariantMap{{QStringLiteral("id"), orNull(eleveId)},
                               {QStringLiteral("nom"), orNull(eleveNom)},
                               {QStringLiteral("prenom"), orNull(elevePrenom)},
                               {QStringLiteral("matricule"), orNull(eleveMatricule)}}}};
    // Unlike "eleve", which is written even when its entries are all null, "classe" and "groupe"
    // appear when at least an id or a name is known. A class with a name and no id is written with
    // a null id.
    if (classeId || classeNom)
        m.insert(QStringLiteral("classe"),
                 QVariantMap{{QStringLiteral("id"), orNull(classeId)}, {QStringLiteral("nom"), orNull(classeNom)}});
    if (groupeId || groupeNom)
        m.insert(QStringLiteral("groupe"),
                 QVariantMap{{QStringLiteral("id"), orNull(groupeId)}, {QStringLiteral("nom"), orNull(groupeNom)}});
    // The destination stays flat because fromMap looks for it under these two keys and in no
    // nested object.
    m.insert(QStringLiteral("destination_instance_id"), orNull(destinationInstanceId));
    m.insert(QStringLiteral("destination_instance_nom"), orNull(destinationInstanceNom));
    // Written under "option" even when the value was read from "option_lycee".
    m.insert(QStringLiteral("option"), orNull(option));
    m.insert(QStringLiteral("annee_id"), orNull(anneeId));
    m.insert(QStringLiteral("utilisateur_id"), orNull(utilisateurId));
    m.insert(QStringLiteral("instance_id"), orNull(instanceId));
    m.insert(QStringLiteral("created_at"), createdAt.toIso());
    m.insert(QStringLiteral("updated_at"), updatedAt.toIso());
    return m;
}

QJsonObject Transfert::toJson() const
{
    return toJsonObject(toMap());
}

QString Transfert::eleveFullName() const
{
    // First name, then last name. The trim removes spaces that the parts themselves bring at
    // either end; with both absent the result is empty.
    return joinPresent({&elevePrenom, &eleveNom}).trimmed();
}

QString Transfert::searchBlob() const
{
    // The search text must be lower-cased by the caller as well, or capitals in it will match
    // nothing. Parts are separated by one space, in this order.
    return joinPresent({&elevePrenom, &eleveNom, &eleveMatricule, &classeNom, &groupeNom, &destinationInstanceNom})
        .toLower();
}

} // namespace app
