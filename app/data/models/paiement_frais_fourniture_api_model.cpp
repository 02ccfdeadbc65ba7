/*
 * Reads a supplies-fee payment from a map or JSON object and builds the student's name for
 * display. The static name function is also called by the student groups, so a change to its rule
 * shows in both places.
 */
#include "app/data/models/paiement_frais_fourniture_api_model.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

PaiementFraisFournitureApiModel PaiementFraisFournitureApiModel::fromMap(const QVariantMap &map)
{
    PaiementFraisFournitureApiModel p;
    p.id = integer(at(map, QStringLiteral("id")));
    // The amount is a plain double, so unlike the optional fields around it, it cannot show that
    // no amount was received.
    p.montant = unspacedAmountOr0(at(map, QStringLiteral("montant")));
    p.fraisFournitureNom = text(at(map, QStringLiteral("frais_fourniture_nom")));
    p.eleveNom = text(at(map, QStringLiteral("eleve_nom")));
    p.elevePrenom = text(at(map, QStringLiteral("eleve_prenom")));
    p.classeId = integer(at(map, QStringLiteral("classe_id")));
    p.classeNom = text(at(map, QStringLiteral("classe_nom")));
    p.compteJournalierNom = text(at(map, QStringLiteral("compte_journalier_nom")));
    p.mode = text(at(map, QStringLiteral("mode")));
    p.datePaiement = text(at(map, QStringLiteral("date_paiement")));
    p.createdAt = text(at(map, QStringLiteral("created_at")));
    return p;
}

PaiementFraisFournitureApiModel PaiementFraisFournitureApiModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// Both parts are trimmed before they are tested, so a name made only of spaces counts as missing.
// For example, " Jean " with "   " gives "Jean", without a trailing space.
QString PaiementFraisFournitureApiModel::fullName(const std::optional<QString> &prenom,
                                                  const std::optional<QString> &nom)
{
    const QString first = prenom.value_or(QString()).trimmed();
    const QString last = nom.value_or(QString()).trimmed();
    // With no name at all the result is a dash, not an empty string, so isEmpty() on the result
    // cannot detect a missing name.
    if (first.isEmpty() && last.isEmpty())
        return QString(QChar(0x2014));
    if (first.isEmpty())
        return last;
    if (last.isEmpty())
        return first;
    return first + QLatin1Char(' ') + last;
}

QString PaiementFraisFournitureApiModel::eleveFullName() const
{
    return fullName(elevePrenom, eleveNom);
}

} // namespace app
