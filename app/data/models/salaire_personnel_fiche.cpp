/*
 * Reads a salary sheet from a map, taking its plain texts through one key table and its bonus
 * lines, CNSS flag and bank separately. JSON input is turned into a map first.
 */
#include "app/data/models/salaire_personnel_fiche.h"

#include "app/data/models/finance_json_rules.h"

#include <utility>

namespace app {

using namespace app::json;

SalairePersonnelFiche SalairePersonnelFiche::fromMap(const QVariantMap &map)
{
    using F = SalairePersonnelFiche;
    // Pairs each key with the member it fills. A new text field needs a row here, otherwise it
    // stays unset without any error. The table is static, so it is built once.
    static const std::pair<const char *, std::optional<QString> F::*> texts[] = {
        {"id", &F::id},
        {"type_salaire", &F::typeSalaire},
        {"salaire_base", &F::salaireBase},
        {"salaire_net", &F::salaireNet},
        {"total", &F::total},
        {"prime", &F::prime},
        {"prime_logement", &F::primeLogement},
        {"prime_transport", &F::primeTransport},
        {"prime_fonction", &F::primeFonction},
        {"prime_cherte_vie", &F::primeCherteVie},
        {"prime_responsabilite", &F::primeResponsabilite},
        {"prime_anciennete", &F::primeAnciennete},
        {"cnss", &F::cnss},
        {"rts", &F::rts},
        {"deduction", &F::deduction},
        {"rib", &F::rib},
        {"banque_id", &F::banqueId},
    };

    SalairePersonnelFiche f;
    // No bonus list and an empty one both end as an empty list, so callers can loop over primes
    // without a check.
    f.primes = nestedList<SalairePersonnelPrimeLine>(map, "primes").value_or(QList<SalairePersonnelPrimeLine>());
    for (const auto &[key, member] : texts)
        f.*member = text(at(map, QString::fromUtf8(key)));
    f.isCnss = flagOne(at(map, QStringLiteral("is_cnss")));
    f.banque = nestedRecord<SalairePersonnelBanqueInfo>(map, "banque");
    return f;
}

SalairePersonnelFiche SalairePersonnelFiche::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
