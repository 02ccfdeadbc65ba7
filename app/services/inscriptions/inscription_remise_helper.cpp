/*
 * Turns a discount typed by the user into whole francs, and decides whether an advance payment
 * earns the annual discount. Both are computed from the arguments alone, with no shared state and
 * no order of calls to respect. Input that cannot be read ends as 0 or as "does not apply", not as
 * an error.
 */
#include "app/services/inscriptions/inscription_remise_helper.h"

#include "app/utils/json_reader.h"

#include <cmath>

namespace app {

qint64 InscriptionRemiseHelper::roundHalfAway(double value)
{
    return qint64(std::round(value));
}

qint64 InscriptionRemiseHelper::resolveMontantGnf(std::optional<double> base, const QString &kind, const QString &typed)
{
    QString text = typed;
    text.remove(QLatin1Char(' '));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    text = text.trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Written as a negation so that NaN, which compares false with everything, is turned away with
    // 0 and negatives.
    if (!ok || !(value > 0))
        return 0;
    if (kind != QLatin1String("pourcentage"))
        return roundHalfAway(value);
    const double percent = qBound(0.0, value, 100.0);
    if (!base || !(*base > 0))
        return 0;
    // A base of 150000 with "12,5" gives 150000 * 12.5 / 100 = 18750.
    return roundHalfAway(*base * percent / 100.0);
}

bool InscriptionRemiseHelper::shouldApplyRemiseAnnuelle(const QString &avance, const QVariantMap &frais,
                                                        const QString &modalite, std::optional<int> nombreAvanceMois,
                                                        std::optional<int> nombreAvanceTranches,
                                                        const QString &payerAvance, int nombreMoisSelectionnes)
{
    if (payerAvance != QLatin1String("OUI"))
        return false;
    const qint64 moisScolarite = json::integerOrText(frais.value(QStringLiteral("mois_scolarite"))).value_or(0);
    // A fee map without a readable number of tranches counts as 3, so 3 tranches in advance are
    // then enough.
    const qint64 nombreTranches = json::integerOrText(frais.value(QStringLiteral("nombre_tranches"))).value_or(3);
    if (modalite == QLatin1String("tranche")) {
        if (nombreAvanceTranches.value_or(0) >= nombreTranches)
            return true;
    } else {
        // Months ticked on the screen win over the advance count, which is read only when none is
        // ticked.
        int months = 0;
        if (nombreMoisSelectionnes >= 1)
            months = nombreMoisSelectionnes;
        else if (nombreAvanceMois.value_or(0) > 0)
            months = *nombreAvanceMois;
        if (moisScolarite > 0 && months >= moisScolarite)
            return true;
    }
    // Too few tranches or months do not settle the answer: the amount paid can still cover the net
    // tuition.
    const QVariantMap scolarite = frais.value(QStringLiteral("frais_scolarite")).toMap();
    const QVariant net = scolarite.value(QStringLiteral("montant_net"));
    bool ok = false;
    const double netValue = net.toString().toDouble(&ok);
    if (net.isNull() || !ok || !(netValue > 0))
        return false;
    QString digits;
    // Separators and currency text are dropped: "1 500 000 GNF" reads as 1500000.
    for (const QChar c : avance)
        if (c.isDigit())
            digits += c;
    const double paid = digits.isEmpty() ? 0 : digits.toDouble();
    return paid >= netValue;
}

} // namespace app
