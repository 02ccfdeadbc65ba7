/*
 * Converts the payment statistics between struct, map and JSON. Two private templates handle the
 * breakdowns whose entries are records, one for reading and one for writing; the monthly breakdown
 * holds plain numbers and is converted in place. The three breakdowns keep "absent" apart from
 * "present but empty" in both directions.
 */
#include "app/data/models/paiement_inscription_stats.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;
using namespace app::paiement_inscription;

namespace {

// The entries of an object whose values are objects; others are skipped.
template<typename T>
std::optional<QMap<QString, T>> statsMap(const QVariant &value)
{
    // Something other than an object makes the whole breakdown absent, while an object without
    // usable entries gives an empty map.
    const auto entries = object(value);
    if (!entries)
        return std::nullopt;
    QMap<QString, T> out;
    for (auto it = entries->begin(); it != entries->end(); ++it)
        if (const auto entry = object(it.value()))
            out.insert(it.key(), T::fromMap(*entry));
    return out;
}

// The reverse of statsMap: an absent breakdown becomes a null value and an empty one an empty
// object.
template<typename T>
QVariant statsMapOrNull(const std::optional<QMap<QString, T>> &stats)
{
    if (!stats)
        return QVariant();
    QVariantMap out;
    for (auto it = stats->begin(); it != stats->end(); ++it)
        out.insert(it.key(), it.value().toMap());
    return out;
}

} // namespace

PaiementInscriptionStats PaiementInscriptionStats::fromMap(const QVariantMap &map)
{
    PaiementInscriptionStats s;
    s.totalAmount = decimalNoneAs(at(map, QStringLiteral("totalAmount")), 0.0);
    s.totalCount = integerOrText(at(map, QStringLiteral("totalCount")));
    s.avgAmount = decimalNoneAs(at(map, QStringLiteral("avgAmount")), 0.0);
    s.totalRemaining = decimalNoneAs(at(map, QStringLiteral("totalRemaining")), 0.0);
    s.classeStats = statsMap<ClasseStat>(at(map, QStringLiteral("classeStats")));
    s.paymentMethods = statsMap<PaymentMethodStat>(at(map, QStringLiteral("paymentMethods")));
    // A month whose value is not a number is dropped without failing the rest: {"01": 500, "02":
    // "x"} keeps only "01". The isNumber test must come first, as the result of decimal is
    // dereferenced unchecked.
    if (const auto trends = object(at(map, QStringLiteral("monthlyTrends")))) {
        QMap<QString, double> out;
        for (auto it = trends->begin(); it != trends->end(); ++it)
            if (isNumber(it.value()))
                out.insert(it.key(), *decimal(it.value()));
        s.monthlyTrends = out;
    }
    return s;
}

PaiementInscriptionStats PaiementInscriptionStats::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap PaiementInscriptionStats::toMap() const
{
    // Stays an invalid QVariant when there are no trends, so the key is still written, without a
    // value.
    QVariant trends;
    if (monthlyTrends) {
        QVariantMap out;
        for (auto it = monthlyTrends->begin(); it != monthlyTrends->end(); ++it)
            out.insert(it.key(), it.value());
        trends = out;
    }
    return {
        {QStringLiteral("totalAmount"), orNull(totalAmount)},
        {QStringLiteral("totalCount"), orNull(totalCount)},
        {QStringLiteral("avgAmount"), orNull(avgAmount)},
        {QStringLiteral("totalRemaining"), orNull(totalRemaining)},
        {QStringLiteral("classeStats"), statsMapOrNull(classeStats)},
        {QStringLiteral("paymentMethods"), statsMapOrNull(paymentMethods)},
        {QStringLiteral("monthlyTrends"), trends},
    };
}

QJsonObject PaiementInscriptionStats::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
