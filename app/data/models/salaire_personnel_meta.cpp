/*
 * Builds the editor's choices from two lists, leaving out entries without an id. Bonus types are
 * appended as they come, while banks are also made unique by id.
 */
#include "app/data/models/salaire_personnel_meta.h"

#include "app/data/models/finance_json_rules.h"

#include <algorithm>

namespace app {

using namespace app::json;

SalairePersonnelMeta SalairePersonnelMeta::fromMap(const QVariantMap &map)
{
    SalairePersonnelMeta meta;
    for (const QVariantMap &obj : objectsOf(at(map, QStringLiteral("types_prime"))).value_or(QList<QVariantMap>())) {
        const SalairePersonnelTypePrime type = SalairePersonnelTypePrime::fromMap(obj);
        if (!type.id.isEmpty())
            meta.typesPrime.append(type);
    }
    const QVariantList banks = listOrFail(at(map, QStringLiteral("banques")), "banques").value_or(QVariantList());
    for (const QVariant &item : banks) {
        // A single entry that is no object is skipped, whereas a "banques" value of the wrong kind
        // makes the whole read throw.
        const auto obj = object(item);
        if (!obj)
            continue;
        const SalairePersonnelBanqueInfo bank = SalairePersonnelBanqueInfo::fromMap(*obj);
        if (bank.id.isEmpty())
            continue;
        // A bank listed twice keeps its first place and its last values.
        auto same = std::find_if(meta.banques.begin(), meta.banques.end(),
                                 [&](const SalairePersonnelBanqueInfo &b) { return b.id == bank.id; });
        // Banks with ids 1, 2, 1 give two entries: id 1 in front with the values of the third,
        // then id 2.
        if (same != meta.banques.end())
            *same = bank;
        else
            meta.banques.append(bank);
    }
    return meta;
}

SalairePersonnelMeta SalairePersonnelMeta::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
