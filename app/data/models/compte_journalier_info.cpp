/*
 * Reads and writes the four-field account reference. The JSON pair goes through the map pair, so
 * the key names and conversions stand in one place, fromMap and toMap, and a new field has to be
 * added to both.
 */
#include "app/data/models/compte_journalier_info.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

CompteJournalierInfo CompteJournalierInfo::fromMap(const QVariantMap &map)
{
    CompteJournalierInfo c;
    c.id = integer(at(map, QStringLiteral("id")));
    c.nomCompte = text(at(map, QStringLiteral("nom_compte")));
    c.numeroCompte = text(at(map, QStringLiteral("numero_compte")));
    c.methodePaiement = text(at(map, QStringLiteral("methode_paiement")));
    return c;
}

CompteJournalierInfo CompteJournalierInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap CompteJournalierInfo::toMap() const
{
    // An absent field still gets its key, with its value passed through orNull, so the map has the
    // same four keys whatever was read.
    return {
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("nom_compte"), orNull(nomCompte)},
        {QStringLiteral("numero_compte"), orNull(numeroCompte)},
        {QStringLiteral("methode_paiement"), orNull(methodePaiement)},
    };
}

QJsonObject CompteJournalierInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
