/*
 * Converts daily accounts between the struct, a variant map and JSON, together with their linked
 * payment accounts. Reading flattens the nested type and year objects to their names; writing
 * rebuilds them beside the plain ids. The list of linked ids and the default id are derived from
 * apiExternes on each call, so they follow changes to that list.
 */
#include "app/data/models/compte_journalier.h"

#include "app/data/models/finance_json_rules.h"

#include <QStringList>
#include <QVariantList>

namespace app {

using namespace app::json;

CompteJournalier CompteJournalier::fromMap(const QVariantMap &map)
{
    CompteJournalier c;
    // Only the name comes from the nested type object; its id is read from the separate
    // type_compte_journalier_id key below.
    if (const auto type = object(firstOf(map, {"type_compte_journalier", "typeCompteJournalier"})))
        c.typeCompteJournalierNom = text(at(*type, QStringLiteral("nom")));
    c.anneeNom = text(nested(map, QStringLiteral("annee"), QStringLiteral("nom")));
    // Accounts are appended in the order received, which decides which one wins in
    // defaultApiExterneId() if several are marked default.
    if (const auto linked = objectsOrFail(firstOf(map, {"api_externes", "apiExternes"}), "api_externes")) {
        for (const QVariantMap &account : *linked)
            c.apiExternes.append(ApiExterneCompte::fromMap(account));
    }
    c.id = text(at(map, QStringLiteral("id")));
    c.uuid = text(at(map, QStringLiteral("uuid")));
    c.numeroCompte = text(at(map, QStringLiteral("numero_compte")));
    c.montantSolde = text(at(map, QStringLiteral("montant_solde")));
    c.methodePaiement = text(at(map, QStringLiteral("methode_paiement")));
    c.nomCompte = textOr(at(map, QStringLiteral("nom_compte")));
    c.isDeleted = flagOne(at(map, QStringLiteral("is_deleted")));
    c.typeCompteJournalierId = integer(at(map, QStringLiteral("type_compte_journalier_id")));
    c.instanceId = integer(at(map, QStringLiteral("instance_id")));
    c.anneeId = integer(at(map, QStringLiteral("annee_id")));
    c.createdAt = dateOrNow(at(map, QStringLiteral("created_at")));
    c.updatedAt = date(at(map, QStringLiteral("updated_at")));
    return c;
}

CompteJournalier CompteJournalier::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// Names the fields declared for a back-end row; only nom_compte is marked required. The linked
// accounts, account number, balance and payment method are not part of this shape, although
// fromMap reads them.
RowShape CompteJournalier::shape()
{
    return RowShape()
        .text(QStringLiteral("nom_compte"), true)
        .text(QStringLiteral("uuid"))
        .field(QStringLiteral("is_deleted"), RowShape::Kind::Flag)
        .integer(QStringLiteral("type_compte_journalier_id"))
        .integer(QStringLiteral("instance_id"))
        .integer(QStringLiteral("annee_id"))
        .field(QStringLiteral("created_at"), RowShape::Kind::Date)
        .field(QStringLiteral("updated_at"), RowShape::Kind::Date);
}

QVariantMap CompteJournalier::toMap() const
{
    QVariantMap m;
    // An absent id or uuid leaves its key out entirely, whereas the other plain optional fields
    // are written as null.
    if (id)
        m.insert(QStringLiteral("id"), *id);
    if (uuid)
        m.insert(QStringLiteral("uuid"), *uuid);
    m.insert(QStringLiteral("is_deleted"), orNull(isDeleted));
    m.insert(QStringLiteral("nom_compte"), nomCompte);
    m.insert(QStringLiteral("numero_compte"), orNull(numeroCompte));
    m.insert(QStringLiteral("montant_solde"), orNull(montantSolde));
    m.insert(QStringLiteral("type_compte_journalier_id"), orNull(typeCompteJournalierId));
    // The nested object is written only when the name is known, and fromMap reads the name back
    // from it. Its id repeats the plain key and may be null.
    if (typeCompteJournalierNom) {
        m.insert(QStringLiteral("type_compte_journalier"),
                 QVariantMap{{QStringLiteral("id"), orNull(typeCompteJournalierId)},
                             {QStringLiteral("nom"), *typeCompteJournalierNom}});
    }
    m.insert(QStringLiteral("methode_paiement"), orNull(methodePaiement));
    m.insert(QStringLiteral("api_externes"), mapList(apiExternes));
    // The ids are copied into a variant list because a QVariantMap value must be a QVariant. This
    // list and the default id are output only: fromMap rebuilds the links from api_externes.
    QVariantList ids;
    for (qint64 linkedId : apiExterneIds())
        ids.append(qlonglong(linkedId));
    m.insert(QStringLiteral("api_externe_ids"), ids);
    m.insert(QStringLiteral("default_api_externe_id"), orNull(defaultApiExterneId()));
    m.insert(QStringLiteral("instance_id"), orNull(instanceId));
    m.insert(QStringLiteral("annee_id"), orNull(anneeId));
    if (anneeNom) {
        m.insert(QStringLiteral("annee"),
                 QVariantMap{{QStringLiteral("id"), orNull(anneeId)}, {QStringLiteral("nom"), *anneeNom}});
    }
    m.insert(QStringLiteral("created_at"), createdAt.toIso());
    m.insert(QStringLiteral("updated_at"), isoOrNull(updatedAt));
    return m;
}

QJsonObject CompteJournalier::toJson() const
{
    return toJsonObject(toMap());
}

// Replaces the type name alone; the type id and updatedAt stay as they were. Passing no name gives
// a plain copy, so this cannot clear the name.
CompteJournalier CompteJournalier::copyWith(const std::optional<QString> &typeNom) const
{
    CompteJournalier c = *this;
    if (typeNom)
        c.typeCompteJournalierNom = typeNom;
    return c;
}

// The first account marked default ends the search, even if it has no id: with a default lacking
// an id followed by a default with id 7, the result is absent, not 7.
std::optional<qint64> CompteJournalier::defaultApiExterneId() const
{
    for (const ApiExterneCompte &account : apiExternes)
        if (account.isDefault)
            return account.id;
    return std::nullopt;
}

// Accounts without an id are skipped, so this list can be shorter than apiExternes and its
// positions need not match. With ids 4, none and 9 it gives 4 and 9.
QList<qint64> CompteJournalier::apiExterneIds() const
{
    QList<qint64> ids;
    for (const ApiExterneCompte &account : apiExternes)
        if (account.id)
            ids.append(*account.id);
    return ids;
}

// Gives the names as one line for display, in list order, or "-" when nothing is linked. Accounts
// without an id are named too, so the names can outnumber apiExterneIds().
QString CompteJournalier::apiExternesNoms() const
{
    if (apiExternes.isEmpty())
        return QStringLiteral("-");
    QStringList names;
    for (const ApiExterneCompte &account : apiExternes)
        names << account.nom;
    return names.join(QStringLiteral(", "));
}

} // namespace app
