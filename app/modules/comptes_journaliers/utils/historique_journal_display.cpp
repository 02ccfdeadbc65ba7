/*
 * Writes a journal movement as the texts its row shows. rowOf gathers them under fixed names and
 * relies on formatDate and formatMontant for the two values that need converting.
 */
#include "app/modules/comptes_journaliers/utils/historique_journal_display.h"

#include "app/translations/app_translations.h"
#include "app/utils/money.h"

#include <QDateTime>

namespace app {

QString HistoriqueJournalDisplay::formatDate(const std::optional<QString> &createdAt)
{
    const QString text = createdAt.value_or(QString()).trimmed();
    if (text.isEmpty())
        return QStringLiteral("-");
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        return text;
    // A time with "Z" or an offset is moved to the local zone; one without is read as local
    // already and keeps its hour.
    return moment.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString HistoriqueJournalDisplay::formatMontant(qint64 montant)
{
    return Money::fromFrancs(montant).toText();
}

QVariantMap HistoriqueJournalDisplay::rowOf(const HistoriqueJournauxComptable &entry)
{
    // Stands in for an absent account, means of payment or user; the date has its own "-". The
    // user's two names are joined by a space, and the trim removes it when one of them is empty.
    const QString dash = QStringLiteral("—");
    const QString moyen = entry.moyenPaiement.value_or(QString());
    return {{QStringLiteral("date"), formatDate(entry.createdAt)},
            {QStringLiteral("type"), t(entry.isEntree() ? "historique_journal_type_entree" : "historique_journal_type_sortie")},
            {QStringLiteral("compte"), entry.compteJournalier ? entry.compteJournalier->nomCompte : dash},
            {QStringLiteral("moyen"), moyen.isEmpty() ? dash : moyen},
            {QStringLiteral("montant"), formatMontant(entry.montant)},
            {QStringLiteral("user"), entry.utilisateur ? (entry.utilisateur->prenom + QLatin1Char(' ') + entry.utilisateur->nom).trimmed() : dash}};
}

} // namespace app
