/*
 * Converts planned assessments to and from variant maps and JSON, and makes edited copies of them.
 * Class, group and subject names may come in a nested object or under a flat key; displayName()
 * settles which one counts, and toMap() writes the flat keys only. A map made by toMap() therefore
 * reads its names back through the flat branch.
 */
#include "app/data/models/planification_evaluation_item.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

namespace {
// The name of the nested object when it is one, else the flat key.
std::optional<QString> displayName(const QVariantMap &map, const char *objectKey, const char *flatKey,
                                   const char *entry = "nom")
{
    // The nested object takes precedence: with classe {"nom": "6e A"} and classe_nom "6e B" the
    // result is "6e A". Once the object is there the flat key is not consulted, even if the object
    // has no name.
    const QVariant obj = at(map, QString::fromUtf8(objectKey));
    if (const auto m = object(obj))
        return text(at(*m, QString::fromUtf8(entry)));
    return text(at(map, QString::fromUtf8(flatKey)));
}
} // namespace

PlanificationEvaluationItem PlanificationEvaluationItem::fromMap(const QVariantMap &map)
{
    PlanificationEvaluationItem p;
    // The item's own id, the class and the subject are plain integers with 0 as fallback, whereas
    // group, year and establishment can be absent.
    p.id = integerOr(at(map, QStringLiteral("id")), 0);
    p.uuid = text(at(map, QStringLiteral("uuid")));
    // The fallback matches the default of the field, so a map without a type gives the same kind
    // of item as a newly constructed one.
    p.type = textOr(at(map, QStringLiteral("type")), QStringLiteral("evaluation"));
    p.datePrevue = textOr(at(map, QStringLiteral("date_prevue")));
    p.classeId = integerOr(at(map, QStringLiteral("classe_id")), 0);
    p.groupeId = integer(at(map, QStringLiteral("groupe_id")));
    p.matiereId = integerOr(at(map, QStringLiteral("matiere_id")), 0);
    p.session = textOr(at(map, QStringLiteral("session")));
    p.titre = text(at(map, QStringLiteral("titre")));
    p.commentaire = text(at(map, QStringLiteral("commentaire")));
    p.anneeId = integer(at(map, QStringLiteral("annee_id")));
    p.classeNom = displayName(map, "classe", "classe_nom");
    p.groupeNom = displayName(map, "groupe", "groupe_nom");
    p.matiereNom = displayName(map, "matiere", "matiere_nom");
    p.instanceId = integer(at(map, QStringLiteral("instance_id")));
    // Neither date field can be empty, hence the reader with a fallback; toMap() relies on this
    // and calls toIso() without a check.
    p.createdAt = dateOrNow(at(map, QStringLiteral("created_at")));
    p.updatedAt = dateOrNow(at(map, QStringLiteral("updated_at")));
    return p;
}

PlanificationEvaluationItem PlanificationEvaluationItem::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap PlanificationEvaluationItem::toMap() const
{
    return {{QStringLiteral("id"), qlonglong(id)},
            {QStringLiteral("uuid"), orNull(uuid)},
            {QStringLiteral("type"), type},
            {QStringLiteral("date_prevue"), datePrevue},
            {QStringLiteral("classe_id"), qlonglong(classeId)},
            {QStringLiteral("groupe_id"), orNull(groupeId)},
            {QStringLiteral("matiere_id"), qlonglong(matiereId)},
            {QStringLiteral("session"), session},
            {QStringLiteral("titre"), orNull(titre)},
            {QStringLiteral("commentaire"), orNull(commentaire)},
            {QStringLiteral("annee_id"), orNull(anneeId)},
            {QStringLiteral("classe_nom"), orNull(classeNom)},
            {QStringLiteral("groupe_nom"), orNull(groupeNom)},
            {QStringLiteral("matiere_nom"), orNull(matiereNom)},
            {QStringLiteral("instance_id"), orNull(instanceId)},
            {QStringLiteral("created_at"), createdAt.toIso()},
            {QStringLiteral("updated_at"), updatedAt.toIso()}};
}

QJsonObject PlanificationEvaluationItem::toJson() const
{
    return toJsonObject(toMap());
}

PlanificationEvaluationItem PlanificationEvaluationItem::copyWith(qint64 classeId_, const QString &datePrevue_,
                                                                  qint64 matiereId_, const QString &session_,
                                                                  const QString &type_,
                                                                  const PreciseDateTime &updatedAt_,
                                                                  const Changes &c) const
{
    // Starts from a full copy, so whatever is not assigned below, such as id, uuid and createdAt,
    // stays as it was.
    PlanificationEvaluationItem p = *this;
    // These six values are overwritten each time; a caller that changes just one of them must pass
    // the current values for the rest.
    p.classeId = classeId_;
    p.datePrevue = datePrevue_;
    p.matiereId = matiereId_;
    p.session = session_;
    p.type = type_;
    p.updatedAt = updatedAt_;
    // An absent change keeps the old text, so title and comment can be replaced here but not reset
    // to none.
    p.commentaire = keepOr(c.commentaire, commentaire);
    p.titre = keepOr(c.titre, titre);
    // The clear flag is tested first and beats a given group: clearGroupeId with groupeId 4 still
    // leaves the item without a group.
    p.groupeId = c.clearGroupeId ? std::nullopt : keepOr(c.groupeId, groupeId);
    return p;
}

} // namespace app
