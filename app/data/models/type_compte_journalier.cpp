/*
 * Converts a daily-account type between maps, JSON and the struct, describes the row expected from
 * the back end, and makes edited copies. fromMap fills the struct and toMap writes the same keys,
 * with null for absent values; the JSON methods pass through them. The column names in shape must
 * stay in step with those two methods.
 */
#include "app/data/models/type_compte_journalier.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

TypeCompteJournalier TypeCompteJournalier::fromMap(const QVariantMap &map)
{
    TypeCompteJournalier t;
    t.id = text(at(map, QStringLiteral("id")));
    t.uuid = text(at(map, QStringLiteral("uuid")));
    t.nom = textOr(at(map, QStringLiteral("nom")));
    t.description = text(at(map, QStringLiteral("description")));
    // flagOne yields a plain bool, so the flag holds a value after reading and is absent just on
    // an object built another way.
    t.isDeleted = flagOne(at(map, QStringLiteral("is_deleted")));
    t.instanceId = text(at(map, QStringLiteral("instance_id")));
    t.createdAt = dateOrNow(at(map, QStringLiteral("created_at")));
    // A missing creation date becomes the current time, but a missing change date stays absent and
    // is written back as null, which replaces the "now" the member starts with.
    t.updatedAt = date(at(map, QStringLiteral("updated_at")));
    return t;
}

TypeCompteJournalier TypeCompteJournalier::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// Lists the columns by kind. "id" is not among them, and "instance_id" is declared an integer
// although the struct keeps it as text.
RowShape TypeCompteJournalier::shape()
{
    return RowShape()
        .text(QStringLiteral("nom"), true)
        .text(QStringLiteral("uuid"))
        .text(QStringLiteral("description"))
        .field(QStringLiteral("is_deleted"), RowShape::Kind::Flag)
        .integer(QStringLiteral("instance_id"))
        .field(QStringLiteral("created_at"), RowShape::Kind::Date)
        .field(QStringLiteral("updated_at"), RowShape::Kind::Date);
}

QVariantMap TypeCompteJournalier::toMap() const
{
    return {
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("uuid"), orNull(uuid)},
        {QStringLiteral("nom"), nom},
        {QStringLiteral("description"), orNull(description)},
        {QStringLiteral("is_deleted"), orNull(isDeleted)},
        {QStringLiteral("instance_id"), orNull(instanceId)},
        {QStringLiteral("created_at"), createdAt.toIso()},
        {QStringLiteral("updated_at"), isoOrNull(updatedAt)},
    };
}

QJsonObject TypeCompteJournalier::toJson() const
{
    return toJsonObject(toMap());
}

TypeCompteJournalier TypeCompteJournalier::copyWith(const QString &newNom,
                                                    const std::optional<QString> &newDescription,
                                                    const std::optional<PreciseDateTime> &changedAt) const
{
    TypeCompteJournalier t = *this;
    t.nom = newNom;
    // None means "keep", so this method cannot make a description absent; an empty text can still
    // replace it.
    if (newDescription)
        t.description = newDescription;
    t.updatedAt = changedAt.value_or(PreciseDateTime::now());
    return t;
}

} // namespace app
