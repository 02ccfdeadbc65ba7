/*
 * Turns stored balances, dates and names into the short texts and tones the account screens show.
 * The balance is text and may be absent or unreadable, so each reader trims it and has a fallback.
 */
#include "app/modules/comptes_journaliers/utils/compte_journalier_display.h"

#include "app/services/comptes_journaliers/compte_journalier_statistics.h"
#include "app/translations/app_translations.h"
#include "app/utils/money.h"

#include <cmath>

namespace app {

QString CompteJournalierDisplay::formatMontant(const std::optional<QString> &solde)
{
    const QString text = solde.value_or(QString()).trimmed();
    if (text.isEmpty())
        return QStringLiteral("0 GNF");
    // Tried before the double, which holds whole numbers exactly only up to 2^53.
    if (const auto whole = CompteJournalierStatistics::wholeFrancs(text))
        return Money::fromFrancs(*whole).toText();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok && std::isfinite(value))
        return QString::number(value, 'f', 2) + QStringLiteral(" GNF");
    return text + QStringLiteral(" GNF");
}

CompteJournalierDisplay::Tone CompteJournalierDisplay::soldeTone(const std::optional<QString> &solde)
{
    bool ok = false;
    const double value = solde.value_or(QString()).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value == 0)
        return Tone::Neutral;
    return value > 0 ? Tone::Positive : Tone::Negative;
}

QString CompteJournalierDisplay::formatDate(const PreciseDateTime &date)
{
    return date.toLocal().dateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString CompteJournalierDisplay::filled(const char *key, const QMap<QString, QString> &values)
{
    QString text = t(key);
    // Keys are replaced in map order on the text filled so far: with count = 12, "{count}" becomes
    // "12". A placeholder without a value stays as written.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return text;
}

QString CompteJournalierDisplay::initialOf(const QString &nom)
{
    const QString trimmed = nom.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

} // namespace app
