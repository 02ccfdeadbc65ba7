/*
 * Computes an enrolment's fees from values the caller has already gathered, with no input or
 * output of its own. The settings are resolved first, then the discounts, which give the net
 * tuition. The net feeds the split into tranches, and the advance is taken from those tranches or
 * from a monthly rate. Most settings fall back from the school's own value to the cached form data
 * and then to a constant, so a sparse cache still gives a complete map.
 */
#include "app/services/inscriptions/inscription_frais_calculator.h"

#include "app/services/inscriptions/inscription_remise_helper.h"
#include "app/utils/json_reader.h"
#include "app/utils/money.h"

namespace app {

namespace {

std::optional<qint64> fraisIntegerOf(const QVariant &value)
{
    return json::integerOrText(value);
}

// Text is read as a decimal; other kinds give none, which lets the caller fall through to its next
// source.
std::optional<double> fraisNumberOf(const QVariant &value)
{
    if (json::isNumber(value))
        return value.toDouble();
    if (json::isText(value))
        return json::parseDecimalText(value.toString().trimmed());
    return std::nullopt;
}

// N x part / whole, to the nearest franc, halves away from zero, exact.
qint64 fraisProportionalShare(qint64 net, qint64 part, qint64 whole)
{
    // The 128-bit product keeps net x part from overflowing 64 bits. Adding half the divisor
    // before the truncating division does the rounding: 5 x 1 / 2 gives (10 + 2) / 4 = 3, and -5
    // gives -3. The whole must not be zero, which the caller checks.
    const __int128 numerator = __int128(net) * part;
    const __int128 twice = numerator * 2;
    const __int128 sign = (numerator < 0) != (whole < 0) ? -1 : 1;
    return qint64((twice + sign * whole) / (2 * __int128(whole)));
}

} // namespace

qint64 InscriptionFraisCalculator::parseMoneyInt(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    if (json::isInteger(value))
        return value.toLongLong();
    if (json::isReal(value))
        return InscriptionRemiseHelper::roundHalfAway(value.toDouble());
    // The sign is taken off before the money type reads the text and put back on the result, so "-
    // 1500" gives -1500.
    QString text = value.toString().trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text = text.mid(1).trimmed();
    }
    const std::optional<Money> money = Money::parse(text);
    if (!money)
        return 0;
    return negative ? -money->francs() : money->francs();
}

QVariantList InscriptionFraisCalculator::tranches(qint64 net, int count, const QList<qint64> &configured,
                                                 const QList<double> &percentages)
{
    const int c = qMax(count, 1);
    QVariantList out;
    // Configured amounts serve as weights, not as final amounts: they are scaled to the net. The
    // list is cut or padded with zeros to the count; if it adds up to nothing, the percentages are
    // tried next.
    if (!configured.isEmpty()) {
        QList<qint64> amounts = configured.mid(0, c);
        while (amounts.size() < c)
            amounts << 0;
        qint64 whole = 0;
        for (qint64 a : amounts)
            whole += a;
        if (whole > 0) {
            qint64 before = 0;
            for (int i = 0; i < c; ++i) {
                qint64 montant = 0;
                // Each share but the last is rounded on its own and the last takes what is left:
                // 100000 over weights 1, 1, 1 gives 33333, 33333 and 33334.
                if (i < c - 1) {
                    montant = fraisProportionalShare(net, amounts.at(i), whole);
                    before += montant;
                } else {
                    // The remainder, never below nothing nor above the net.
                    montant = qBound<qint64>(0, net - before, qMax<qint64>(net, 0));
                }
                // The percentage is worked back from the rounded amount; a net below 1 gives 0 and
                // avoids dividing by zero.
                const double pourcentage = net < 1 ? 0.0 : double(montant) / double(net) * 100.0;
                out << QVariantMap{{QStringLiteral("tranche"), i + 1},
                                   {QStringLiteral("pourcentage"), pourcentage},
                                   {QStringLiteral("montant"), montant}};
            }
            return out;
        }
    }
    // Here the length of the percentage list sets the number of tranches, not the count.
    if (!percentages.isEmpty()) {
        for (int i = 0; i < percentages.size(); ++i) {
            const double p = percentages.at(i);
            out << QVariantMap{{QStringLiteral("tranche"), i + 1},
                               {QStringLiteral("pourcentage"), p},
                               {QStringLiteral("montant"), InscriptionRemiseHelper::roundHalfAway(p / 100.0 * double(net))}};
        }
        return out;
    }
    for (int i = 0; i < c; ++i)
        out << QVariantMap{{QStringLiteral("tranche"), i + 1},
                           {QStringLiteral("pourcentage"), 100.0 / c},
                           {QStringLiteral("montant"), InscriptionRemiseHelper::roundHalfAway(double(net) / c)}};
    return out;
}

QVariantMap InscriptionFraisCalculator::compute(const Inputs &in, const Sources &src)
{
    const QVariantMap cached = src.formData;
    const QVariantMap instance = cached.value(QStringLiteral("instance")).toMap();

    // The family discount starts at 2 pupils when nothing is set, and the threshold is held
    // between 2 and 99.
    qint64 seuilFamille = fraisIntegerOf(instance.value(QStringLiteral("remise_famille_nb_enfants"))).value_or(2);
    seuilFamille = qBound<qint64>(qint64(2), seuilFamille, qint64(99));

    // The school's own value wins, then the instance's, then the top level of the form data. If
    // none is found it stays 0, which rules out a monthly advance further down.
    qint64 moisScolarite = 0;
    if (src.ecoleMoisScolarite)
        moisScolarite = *src.ecoleMoisScolarite;
    else if (const auto v = fraisIntegerOf(instance.value(QStringLiteral("mois_scolarite"))))
        moisScolarite = *v;
    else if (const auto w = fraisIntegerOf(cached.value(QStringLiteral("mois_scolarite"))))
        moisScolarite = *w;

    double avanceDefaut = 0;
    if (src.ecoleAvanceScolarite)
        avanceDefaut = *src.ecoleAvanceScolarite;
    else if (const auto v = fraisNumberOf(instance.value(QStringLiteral("avance_scolarite"))))
        avanceDefaut = *v;
    else if (const auto w = fraisNumberOf(cached.value(QStringLiteral("avance_scolarite"))))
        avanceDefaut = *w;
    const qint64 avanceScolarite = InscriptionRemiseHelper::roundHalfAway(avanceDefaut);

    const qint64 fraisInscription = InscriptionRemiseHelper::roundHalfAway(src.fraisInscription.value_or(0));
    const qint64 brut = src.hasScolarite ? parseMoneyInt(src.scolariteMontant) : 0;

    // A percentage may be typed with spaces or a decimal comma: "12,5" on 200000 gives 25000.
    // Above 100 the figure is taken as an amount in francs, so "150" takes off 150. Negative or
    // unreadable text gives 0.
    qint64 remiseSaisie = 0;
    if (in.remiseType == QLatin1String("pourcentage")) {
        QString text = in.remise;
        text.remove(QLatin1Char(' '));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        const double v = ok ? value : 0.0;
        if (v > 100) {
            remiseSaisie = InscriptionRemiseHelper::roundHalfAway(v);
        } else {
            const double clamped = qBound(0.0, v, 100.0);
            remiseSaisie = (clamped == 0.0 || brut < 1) ? 0 : InscriptionRemiseHelper::roundHalfAway(double(brut) * clamped / 100.0);
        }
    } else {
        remiseSaisie = parseMoneyInt(in.remise);
    }

    const int eleves = qBound(1, in.nombreEleves, 999);
    const qint64 remiseAnnuelle =
        (src.hasScolarite && in.appliquerRemiseAnnuelle) ? parseMoneyInt(src.remiseAnnuelle.value_or(QString())) : 0;
    // The fixed family discount is reported even when it does not apply; only remiseFamille, which
    // needs enough pupils and the caller's consent, enters the net. The default normal discount is
    // likewise reported and not subtracted.
    const qint64 remiseFamilleFixe = src.hasScolarite ? parseMoneyInt(src.remiseFamille.value_or(QString())) : 0;
    const qint64 remiseFamille = (in.inclureRemiseFamille && eleves >= seuilFamille) ? remiseFamilleFixe : 0;
    const qint64 remiseDefaut = src.hasScolarite ? parseMoneyInt(src.remiseNormale.value_or(QString())) : 0;
    // For example, 500000 less 50000 annual, 25000 family and 10000 typed leaves 415000. The
    // result is not floored, so larger discounts make it negative.
    const qint64 net = brut - (remiseAnnuelle + remiseFamille + remiseSaisie);

    // A request other than "mois" or "tranche" yields to the cached text, which is taken as it
    // stands. Whatever is not "tranche" is later treated as monthly.
    QString modalite;
    if (in.modalitePaiement == QLatin1String("mois") || in.modalitePaiement == QLatin1String("tranche"))
        modalite = in.modalitePaiement;
    else if (const auto cachedModalite = json::text(cached.value(QStringLiteral("modalite_paiement"))))
        modalite = *cachedModalite;
    else
        modalite = QStringLiteral("mois");

    const qint64 nombreTranches = fraisIntegerOf(cached.value(QStringLiteral("nombre_tranches"))).value_or(3);
    QList<double> pourcentages;
    QVariantList pourcentagesOut;
    const QVariant rawPourcentages = cached.value(QStringLiteral("pourcentages_tranches"));
    if (json::isList(rawPourcentages)) {
        for (const QVariant &p : rawPourcentages.toList()) {
            // An unreadable percentage becomes 0 rather than being dropped, so the later ones keep
            // their tranche number.
            const double value = fraisNumberOf(p).value_or(0);
            pourcentages << value;
            pourcentagesOut << value;
        }
    }
    // The count is bounded before it is narrowed to int; tranches() then raises anything below 1
    // to 1. The result map still carries the unbounded value.
    const QVariantList tranchesList = modalite == QLatin1String("tranche")
        ? tranches(net, int(qBound<qint64>(qint64(-1), nombreTranches, qint64(1000))), src.montantsTranches, pourcentages)
        : QVariantList();

    double avance = 0;
    // A net of zero or less gives no advance. By tranche, it is the sum of the first k amounts, at
    // most the whole list, or the first one alone when k is not positive. By month, it is the
    // monthly rate times the months asked, or times the school's default: 450000 over 9 months, 2
    // paid ahead, gives 100000. The monthly result is not rounded.
    if (in.payerAvance == QLatin1String("OUI") && net > 0) {
        if (modalite == QLatin1String("tranche")) {
            const int k = in.nombreAvanceTranches.value_or(0);
            if (!tranchesList.isEmpty()) {
                if (k > 0) {
                    for (int i = 0; i < qMin(k, int(tranchesList.size())); ++i)
                        avance += tranchesList.at(i).toMap().value(QStringLiteral("montant")).toLongLong();
                } else {
                    avance = tranchesList.first().toMap().value(QStringLiteral("montant")).toLongLong();
                }
            }
        } else if (moisScolarite >= 1) {
            const double m = in.nombreAvanceMois.value_or(0) > 0 ? double(*in.nombreAvanceMois) : double(avanceScolarite);
            avance = double(net) / double(moisScolarite) * m;
        }
    }

    QString anneeLabel;
    if (src.annee)
        anneeLabel = src.annee->first + QLatin1Char('-') + src.annee->second;
    else
        anneeLabel = json::textOr(cached.value(QStringLiteral("annee")));

    // The discounts leave as text, while the other amounts stay numbers; readers of the map depend
    // on that difference.
    const auto amountText = [](qint64 v) { return QString::number(v); };
    return {
        {QStringLiteral("frais_inscription"),
         QVariantMap{{QStringLiteral("montant"), fraisInscription}, {QStringLiteral("montant_net"), fraisInscription}}},
        {QStringLiteral("frais_scolarite"),
         QVariantMap{{QStringLiteral("montant"), brut},
                     {QStringLiteral("montant_net"), net},
                     {QStringLiteral("remise_annuelle"), amountText(remiseAnnuelle)},
                     {QStringLiteral("remise_famille"), amountText(remiseFamille)},
                     {QStringLiteral("remise_normale_defaut"), amountText(remiseDefaut)},
                     {QStringLiteral("remise_normale_saisie"), amountText(remiseSaisie)},
                     {QStringLiteral("remise_famille_parametre_fixe"), amountText(remiseFamilleFixe)}}},
        {QStringLiteral("total_net"), fraisInscription + net},
        {QStringLiteral("avance_payer"), avance},
        {QStringLiteral("annee"), anneeLabel},
        {QStringLiteral("modalite_paiement"), modalite},
        {QStringLiteral("nombre_tranches"), nombreTranches},
        {QStringLiteral("pourcentages_tranches"), pourcentagesOut},
        {QStringLiteral("montants_tranches"), tranchesList},
        {QStringLiteral("mois_scolarite"), moisScolarite},
        {QStringLiteral("avance_scolarite"), avanceScolarite},
    };
}

} // namespace app
