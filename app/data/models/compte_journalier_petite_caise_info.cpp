/*
 * Reads and writes the account reference of a petty-cash entry and builds its one-line label. The
 * JSON forms pass through the map forms, and the type object is carried along as a raw map that
 * nothing here interprets.
 */
#include "app/data/models/compte_journalier_petite_caise_info.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

CompteJournalierPetiteCaiseInfo CompteJournalierPetiteCaiseInfo::fromMap(const QVariantMap &map)
{
    CompteJournalierPetiteCaiseInfo c;
    // Two spellings of the key are accepted on input, but toMap writes only the snake_case one, so
    // a map read with the camelCase key comes back with the other.
    c.typeCompteJournalier = object(firstOf(map, {"type_compte_journalier", "typeCompteJournalier"}));
    c.id = integer(at(map, QStringLiteral("id")));
    c.nomCompte = text(at(map, QStringLiteral("nom_compte")));
    c.numeroCompte = text(at(map, QStringLiteral("numero_compte")));
    c.methodePaiement = text(at(map, QStringLiteral("methode_paiement")));
    return c;
}

CompteJournalierPetiteCaiseInfo CompteJournalierPetiteCaiseInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap CompteJournalierPetiteCaiseInfo::toMap() const
{
    return {
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("nom_compte"), orNull(nomCompte)},
        {QStringLiteral("numero_compte"), orNull(numeroCompte)},
        {QStringLiteral("methode_paiement"), orNull(methodePaiement)},
        {QStringLiteral("type_compte_journalier"), orNull(typeCompteJournalier)},
    };
}

QJsonObject CompteJournalierPetiteCaiseInfo::toJson() const
{
    return toJsonObject(toMap());
}

QString CompteJournalierPetiteCaiseInfo::displayLabel() const
{
    // From here on an absent field and an empty text count the same.
    const QString name = nomCompte.value_or(QString());
    const QString number = numeroCompte.value_or(QString());
    if (name.isEmpty() && number.isEmpty())
        return QString();
    // Name "Caisse" and number "12" give "Caisse (12)".
    if (!number.isEmpty())
        return name + QStringLiteral(" (") + number + QLatin1Char(')');
    return name;
}

} // namespace app
