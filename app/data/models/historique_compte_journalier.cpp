/*
 * Reads the daily-account reference from a decoded map and writes it back. The JSON entry points
 * only convert and delegate, so the keys are spelled in fromMap and toMap alone, and a key changed
 * in one must change in the other.
 */
#include "app/data/models/historique_compte_journalier.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

HistoriqueCompteJournalier HistoriqueCompteJournalier::fromMap(const QVariantMap &map)
{
    HistoriqueCompteJournalier c;
    c.typeCompteJournalierNom = text(nested(map, QStringLiteral("type_compte_journalier"), QStringLiteral("nom")));
    c.id = integer(at(map, QStringLiteral("id")));
    c.nomCompte = textOr(at(map, QStringLiteral("nom_compte")));
    c.numeroCompte = textOr(at(map, QStringLiteral("numero_compte")));
    c.methodePaiement = textOr(at(map, QStringLiteral("methode_paiement")));
    return c;
}

HistoriqueCompteJournalier HistoriqueCompteJournalier::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap HistoriqueCompteJournalier::toMap() const
{
    QVariantMap m{
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("nom_compte"), nomCompte},
        {QStringLiteral("numero_compte"), numeroCompte},
        {QStringLiteral("methode_paiement"), methodePaiement},
    };
    // The type's name is flat in the struct but sits one level down in the map, as "nom" inside
    // "type_compte_journalier"; without a name the whole key is left out.
    if (typeCompteJournalierNom)
        m.insert(QStringLiteral("type_compte_journalier"), QVariantMap{{QStringLiteral("nom"), *typeCompteJournalierNom}});
    return m;
}

QJsonObject HistoriqueCompteJournalier::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
