/*
 * Computes summary figures over a list of accounts in one pass, then picks the most used means in
 * a second pass over the distinct names. Balances arrive as texts: each is parsed as an exact
 * integer first and as a decimal only if that fails. An unreadable balance adds zero, and its
 * account still counts.
 */
#include "app/services/comptes_journaliers/compte_journalier_statistics.h"

#include <QHash>

#include <cmath>

namespace app {

namespace {

// A balance the back end wrote with decimals ("1250.50") counts to the
// nearest franc; any other text counts nothing.
qint64 balanceFrancs(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    // Whole texts skip the double, which loses exact integers above 2^53. For "1250.50" this parse
    // stops at the dot, and the rounding below gives 1251; halves go away from zero, so "-1250.50"
    // gives -1251.
    if (const auto whole = CompteJournalierStatistics::wholeFrancs(*text))
        return *whole;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 9.0e15)
        return 0;
    return qint64(std::llround(value));
}

} // namespace

std::optional<qint64> CompteJournalierStatistics::wholeFrancs(const QString &text)
{
    const QString t = text.trimmed();
    const int digitsFrom = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    // At most 18 digits, so the value always fits a qint64; a lone "-" is refused here too.
    if (t.size() <= digitsFrom || t.size() - digitsFrom > 18)
        return std::nullopt;
    for (int i = digitsFrom; i < t.size(); ++i)
        if (t.at(i) < QLatin1Char('0') || t.at(i) > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

CompteJournalierStatistics CompteJournalierStatistics::of(const QList<CompteJournalier> &comptes)
{
    CompteJournalierStatistics stats;
    stats.count = int(comptes.size());
    QHash<QString, int> uses;
    QStringList order;
    qint64 total = 0;
    for (const CompteJournalier &compte : comptes) {
        const auto sum = Money::fromFrancs(total).plus(Money::fromFrancs(balanceFrancs(compte.montantSolde)));
        // When the addition gives no result, the total stays as it was before this account.
        if (sum)
            total = sum->francs();
        QString key = compte.typeCompteJournalierNom.value_or(QString()).trimmed();
        if (key.isEmpty())
            key = compte.methodePaiement.value_or(QString()).trimmed();
        if (key.isEmpty())
            continue;
        if (!uses.contains(key))
            order << key;
        ++uses[key];
    }
    stats.totalBalance = Money::fromFrancs(total);
    int best = 0;
    for (const QString &key : std::as_const(order)) {
        // The strict comparison over first-met order settles ties: with A, B, B, A both reach 2
        // and A stays. The hash alone has no dependable order.
        if (uses.value(key) > best) {
            best = uses.value(key);
            stats.topMethod = key;
        }
    }
    return stats;
}

} // namespace app
