#include "app/data/models/scolarite_mois_info.h"

#include "app/utils/json_reader.h"

#include <cmath>

namespace app::scolarite {

using namespace app::json;

MoisInfo MoisInfo::fromMap(const QVariantMap &map)
{
    MoisInfo m;
    m.id = integerOrText(at(map, QStringLiteral("id")));
    m.mois = plainText(at(map, QStringLiteral("mois")), "mois");
    m.montant = decimalNoneAs(at(map, QStringLiteral("montant")), 0.0);
    m.montantRestant = decimalNoneAs(at(map, QStringLiteral("montant_restant")), 0.0);
    m.status = plainText(at(map, QStringLiteral("status")), "status");
    return m;
}

MoisInfo MoisInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap MoisInfo::toMap() const
{
    return {
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("mois"), orNull(mois)},
        {QStringLiteral("montant"), orNull(montant)},
        {QStringLiteral("montant_restant"), orNull(montantRestant)},
        {QStringLiteral("status"), orNull(status)},
    };
}

QJsonObject MoisInfo::toJson() const
{
    return toJsonObject(toMap());
}

bool MoisInfo::isPaid() const
{
    // The reader gives 0 for a missing key, so no value here means the
    // back end sent something unreadable; that must not pass for paid.
    return montantRestant && !std::isnan(*montantRestant) && *montantRestant <= 0;
}

} // namespace app::scolarite
