/*
 * Handles a mention band through its whole round trip: reading a row, describing the row's
 * expected shape, writing it in full and building the smaller request body. toMap keeps all
 * fields, with absent ones as null, while toPayload leaves out what the sender does not set. Edits
 * go through copyWith, which returns a new value and leaves the original untouched.
 */
#include "app/data/models/mention.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

Mention Mention::fromMap(const QVariantMap &map)
{
    Mention m;
    m.id = text(at(map, QStringLiteral("id")));
    m.uuid = text(at(map, QStringLiteral("uuid")));
    // The label may come under either key; shape() names the same alternative, so the two must be
    // changed together.
    m.mention = textOr(firstOf(map, {"mention", "libelle"}));
    m.cycle = text(at(map, QStringLiteral("cycle")));
    m.moyenneMin = text(at(map, QStringLiteral("moyenne_min")));
    m.moyenneMax = text(at(map, QStringLiteral("moyenne_max")));
    m.moyenneAdmissionClasseSuperieure = text(at(map, QStringLiteral("moyenne_admission_classe_superieure")));
    m.commentaire = text(at(map, QStringLiteral("commentaire")));
    // The local table and some answers carry the flag as "1" or "true".
    const QVariant active = at(map, QStringLiteral("is_active"));
    // Text and other kinds take separate readers. A text that triState cannot decide counts as
    // inactive.
    m.isActive = isText(active) ? triState(active).value_or(false) : flagOne(active);
    m.instanceId = text(at(map, QStringLiteral("instance_id")));
    m.createdAt = dateOrNow(at(map, QStringLiteral("created_at")));
    m.updatedAt = dateOrNow(at(map, QStringLiteral("updated_at")));
    return m;
}

Mention Mention::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

RowShape Mention::shape()
{
    // Only some of the fields read by fromMap are listed; the bounds, the cycle and the comment
    // are not part of this check.
    return RowShape()
        .text(QStringLiteral("mention"), true, {QStringLiteral("libelle")})
        .text(QStringLiteral("uuid"))
        .field(QStringLiteral("is_active"), RowShape::Kind::Flag)
        .integer(QStringLiteral("instance_id"))
        .field(QStringLiteral("created_at"), RowShape::Kind::Date)
        .field(QStringLiteral("updated_at"), RowShape::Kind::Date);
}

QVariantMap Mention::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("uuid"), orNull(uuid)},
            {QStringLiteral("mention"), mention},
            {QStringLiteral("cycle"), orNull(cycle)},
            {QStringLiteral("moyenne_min"), orNull(moyenneMin)},
            {QStringLiteral("moyenne_max"), orNull(moyenneMax)},
            {QStringLiteral("moyenne_admission_classe_superieure"), orNull(moyenneAdmissionClasseSuperieure)},
            {QStringLiteral("commentaire"), orNull(commentaire)},
            {QStringLiteral("is_active"), isActive},
            {QStringLiteral("instance_id"), orNull(instanceId)},
            {QStringLiteral("created_at"), createdAt.toIso()},
            {QStringLiteral("updated_at"), updatedAt.toIso()}};
}

QJsonObject Mention::toJson() const
{
    return toJsonObject(toMap());
}

QVariantMap Mention::toPayload() const
{
    QVariantMap p{{QStringLiteral("mention"), mention}};
    auto putIfSet = [&p](const char *key, const std::optional<QString> &v) {
        // An empty text is treated like none and its key is left out, so a request with cycle ""
        // carries no "cycle" at all.
        if (v && !v->isEmpty())
            p.insert(QString::fromUtf8(key), *v);
    };
    putIfSet("cycle", cycle);
    putIfSet("moyenne_min", moyenneMin);
    putIfSet("moyenne_max", moyenneMax);
    putIfSet("moyenne_admission_classe_superieure", moyenneAdmissionClasseSuperieure);
    putIfSet("commentaire", commentaire);
    // The flag is added in both states, since leaving it out when false would not tell the
    // receiver that the band is inactive.
    p.insert(QStringLiteral("is_active"), isActive);
    return p;
}

Mention Mention::copyWith(const QString &mention_, bool isActive_, const PreciseDateTime &updatedAt_,
                          const Changes &c) const
{
    Mention m = *this;
    m.mention = mention_;
    m.isActive = isActive_;
    m.updatedAt = updatedAt_;
    // From here on, none keeps the old value. An optional field therefore cannot be set back to
    // none through Changes, unlike the label, flag and update time above, which are replaced in
    // each copy.
    m.cycle = keepOr(c.cycle, cycle);
    m.moyenneMin = keepOr(c.moyenneMin, moyenneMin);
    m.moyenneMax = keepOr(c.moyenneMax, moyenneMax);
    m.moyenneAdmissionClasseSuperieure = keepOr(c.moyenneAdmissionClasseSuperieure, moyenneAdmissionClasseSuperieure);
    m.commentaire = keepOr(c.commentaire, commentaire);
    return m;
}

} // namespace app
