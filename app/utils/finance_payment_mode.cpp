/*
 * Reduces a free-form payment mode to a key in three stages: fold case and accents, turn other
 * characters into single underscores, then map known words to a shared key. The label function
 * appends that key to a translation prefix and falls back when no text is found.
 */
#include "app/utils/finance_payment_mode.h"

#include <QRegularExpression>

namespace app {

QString normalizeFinancePaymentModeKey(const QString &mode)
{
    QString k = mode.trimmed();
    if (k.isEmpty())
        return QStringLiteral("autre");
    k = k.toLower();
    static const struct {
        const char *from;
        char to;
    } accents[] = {{"à", 'a'}, {"â", 'a'}, {"ä", 'a'}, {"é", 'e'}, {"è", 'e'}, {"ê", 'e'}, {"ë", 'e'}, {"î", 'i'},
                   {"ï", 'i'}, {"ô", 'o'}, {"ö", 'o'}, {"ù", 'u'}, {"û", 'u'}, {"ü", 'u'}, {"ç", 'c'}};
    // Must follow toLower, as the table holds lower-case letters only, and precede the clean-up,
    // which would turn an accented letter into an underscore: "Chèque" gives "cheque", not
    // "ch_que".
    for (const auto &a : accents)
        k.replace(QString::fromUtf8(a.from), QString(QLatin1Char(a.to)));
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression underscores(QStringLiteral("_+"));
    k.replace(other, QStringLiteral("_"));
    k.replace(underscores, QStringLiteral("_"));
    // One removal at each end is enough, since runs of underscores are already merged.
    if (k.startsWith(QLatin1Char('_')))
        k.remove(0, 1);
    if (k.endsWith(QLatin1Char('_')))
        k.chop(1);

    auto has = [&k](const char *s) { return k.contains(QLatin1String(s)); };
    // The order of the tests decides when several words occur: "virement orange" becomes
    // "mobile_money". Short forms such as "mm" must match the whole key, or they would also hit
    // "commission".
    if (has("espece") || k == QLatin1String("cash"))
        return QStringLiteral("especes");
    if (has("mobile") || has("orange") || has("momo") || k == QLatin1String("mm"))
        return QStringLiteral("mobile_money");
    if (has("virement") || has("transfer") || has("bank"))
        return QStringLiteral("virement");
    if (has("djomy"))
        return QStringLiteral("djomy");
    if (has("cheque") || has("check"))
        return QStringLiteral("cheque");
    if (has("autre") || has("other") || k == QLatin1String("unknown"))
        return QStringLiteral("autre");
    if (!k.isEmpty())
        return k;
    // Reached when the input held only punctuation: "--" cleans down to nothing.
    return QStringLiteral("autre");
}

QString financePaymentModeLabel(const QString &mode, const TranslationLookup &translate)
{
    const QString key = QStringLiteral("finance_vue_ensemble_mode_") + normalizeFinancePaymentModeKey(mode);
    const QString label = translate ? translate(key) : key;
    // A label equal to its key means no translation was found, which is also the case without a
    // lookup function.
    if (label != key)
        return label;
    const QString trimmed = mode.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    const QString autre = QStringLiteral("finance_vue_ensemble_mode_autre");
    return translate ? translate(autre) : autre;
}

} // namespace app
