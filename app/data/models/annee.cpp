/*
 * Converts a school year between its map or JSON form and the struct. The JSON functions go
 * through the map ones, so a new field needs adding only to fromMap and toMap. Reading is wider
 * than writing: the payment keys are accepted in snake_case or camelCase but written in snake_case
 * alone.
 */
#include "app/data/models/annee.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

namespace {

// Two shapes are accepted: a list of month names, kept in its order, or an object with one boolean
// per month. {"janvier": true, "mars": false} gives just "janvier". The object form follows the
// map's iteration order, not the calendar. Any other value gives no months.
QStringList readMonths(const QVariant &v)
{
    if (const auto l = list(v)) {
        QStringList out;
        for (const QVariant &item : *l)
            out << plainTextOr(item, QString(), "selectedMonths");
        return out;
    }
    if (const auto m = object(v)) {
        QStringList out;
        // The kind is tested before the value because QVariant::toBool would also accept a number
        // such as 1 or the text "true"; only real booleans select a month.
        for (auto it = m->begin(); it != m->end(); ++it)
            if (kindOf(it.value()) == Kind::Bool && it.value().toBool())
                out << it.key();
        return out;
    }
    return {};
}

// Each item yields exactly one number, so positions still line up with the instalments: [50, "x",
// 20] becomes 50, 0, 20. Dropping the unreadable item would shift the 20 into second place. A
// value that is not a list gives an empty result.
QList<double> readPercentages(const QVariant &v)
{
    QList<double> out;
    if (const auto l = list(v)) {
        for (const QVariant &item : *l) {
            if (isNumber(item))
                out << item.toDouble();
            else
                out << parseDecimalText(textForm(item)).value_or(0.0);
        }
    }
    return out;
}

} // namespace

Annee Annee::fromMap(const QVariantMap &map)
{
    Annee a;
    a.id = plainText(at(map, QStringLiteral("id")), "id");
    a.anneePrecedente = plainTextOr(at(map, QStringLiteral("anneePrecedente")), QString(), "anneePrecedente");
    a.anneeEnCours = plainTextOr(at(map, QStringLiteral("anneeEnCours")), QString(), "anneeEnCours");
    a.description = plainTextOr(at(map, QStringLiteral("description")), QString(), "description");
    // This optional holds a value after reading, even when the key is missing: absence becomes
    // empty text. Test it for emptiness, not with has_value().
    a.schoolId = plainTextOr(at(map, QStringLiteral("schoolId")), QString(), "schoolId");
    a.isCurrent = mustBeBool(at(map, QStringLiteral("isCurrent")), false, "isCurrent");
    a.isDeleted = mustBeBool(at(map, QStringLiteral("isDeleted")), false, "isDeleted");
    a.selectedMonths = readMonths(at(map, QStringLiteral("selectedMonths")));
    a.modalitePaiement = plainTextOr(firstOf(map, {"modalite_paiement", "modalitePaiement"}), QStringLiteral("mois"),
                                     "modalite_paiement");
    // The default replaces only an absent number, so an explicit 0 is kept. It matches the
    // struct's own initial value of 3; change both together.
    a.nombreTranches = mustBeInteger(firstOf(map, {"nombre_tranches", "nombreTranches"}), "nombre_tranches").value_or(3);
    a.pourcentagesTranches = readPercentages(firstOf(map, {"pourcentages_tranches", "pourcentagesTranches"}));
    a.createdAt = dateOrNowLogged(at(map, QStringLiteral("createdAt")));
    a.updatedAt = dateOrNowLogged(at(map, QStringLiteral("updatedAt")));
    return a;
}

Annee Annee::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap Annee::toMap() const
{
    // Built item by item so that the map holds a generic QVariantList, not a QVariant wrapping a
    // QList<double>.
    QVariantList percentages;
    for (double p : pourcentagesTranches)
        percentages << p;
    // A missing id is written as null, but a missing schoolId as empty text.
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("anneePrecedente"), anneePrecedente},
            {QStringLiteral("anneeEnCours"), anneeEnCours},
            {QStringLiteral("description"), description},
            {QStringLiteral("schoolId"), schoolId.value_or(QString())},
            {QStringLiteral("isCurrent"), isCurrent},
            {QStringLiteral("isDeleted"), isDeleted},
            {QStringLiteral("selectedMonths"), selectedMonths},
            {QStringLiteral("modalite_paiement"), modalitePaiement},
            {QStringLiteral("nombre_tranches"), qlonglong(nombreTranches)},
            {QStringLiteral("pourcentages_tranches"), percentages},
            {QStringLiteral("createdAt"), createdAt.toIso()},
            {QStringLiteral("updatedAt"), updatedAt.toIso()}};
}

QJsonObject Annee::toJson() const
{
    return toJsonObject(toMap());
}

// Every parameter overwrites its field, so a caller must pass the current value of whatever should
// stay. The other fields are carried over, including anneePrecedente, which does not follow a
// changed anneeEnCours.
Annee Annee::copyWith(const QString &anneeEnCours_, const QString &modalitePaiement_, qint64 nombreTranches_,
                      const QList<double> &pourcentagesTranches_, const QStringList &selectedMonths_,
                      const PreciseDateTime &updatedAt_) const
{
    Annee a = *this;
    a.anneeEnCours = anneeEnCours_;
    a.modalitePaiement = modalitePaiement_;
    a.nombreTranches = nombreTranches_;
    a.pourcentagesTranches = pourcentagesTranches_;
    a.selectedMonths = selectedMonths_;
    a.updatedAt = updatedAt_;
    return a;
}

} // namespace app
