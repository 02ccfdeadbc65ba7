/*
 * Turns the end of a synchronisation run into figures, a message and a colour for the screen.
 * countRows compares the backlog taken before the run with the one taken after it. SyncReport::of
 * then reads the outcome with the row counts left, picks one sentence by priority, adds the reason
 * for the stop and derives success and tone. The tone names convert both ways, so a tone can
 * travel as text.
 */
#include "app/services/sync/sync_outcome.h"

namespace app {

// With a, b and c waiting before, then c waiting and b refused after, the result is one sent (a),
// one refused (b) and one pending (c).
void SyncOutcome::countRows(const SyncBacklog &before, const SyncBacklog &after)
{
    // A row counts as sent when its key has left both sets; one that moved from waiting to refused
    // is still here.
    int gone = 0;
    for (const QString &key : before.waiting)
        if (!after.waiting.contains(key) && !after.refused.contains(key))
            ++gone;
    // Rows already refused before the run are left out, so an old refusal is not announced again
    // as new.
    int newlyRefused = 0;
    for (const QString &key : after.refused)
        if (!before.refused.contains(key))
            ++newlyRefused;
    sent = gone;
    refused = newlyRefused;
    // Taken from the later backlog alone, so rows that began to wait during the run are included.
    pending = int(after.waiting.size());
}

QString SyncOutcome::reasonText(SyncStopReason reason)
{
    switch (reason) {
    case SyncStopReason::None:
        return {};
    case SyncStopReason::NoNetwork:
        return QStringLiteral("Serveur injoignable : les modifications partiront dès le retour de la connexion.");
    case SyncStopReason::ServerError:
        return QStringLiteral("Le serveur a rencontré une erreur : un nouvel essai se fera automatiquement.");
    case SyncStopReason::SessionEnded:
        return QStringLiteral("Session expirée : reconnectez-vous pour envoyer les modifications.");
    case SyncStopReason::Cancelled:
        return QStringLiteral("Synchronisation interrompue : la session a changé.");
    case SyncStopReason::Interrupted:
        return QStringLiteral("La synchronisation s'est interrompue.");
    }
    return {};
}

SyncReport SyncReport::of(const SyncOutcome &outcome, int waiting, int remaining)
{
    SyncReport report;
    const int c = outcome.errorCount;
    // `remaining` includes refused rows and `waiting` does not, so none waiting with some
    // remaining means that all that is left was refused.
    const bool onlyRefusedLeft = waiting == 0 && remaining > 0;
    QString message;
    // The order is the priority: a run that did not start, new refusals, errors, old refusals,
    // then plain waiting or done.
    if (!outcome.ran) {
        message = outcome.message;
    } else if (outcome.refused > 0) {
        message = QStringLiteral("%1 élément(s) refusé(s) par le serveur.").arg(outcome.refused);
        if (waiting > 0)
            message += QStringLiteral(" %1 élément(s) restent en attente.").arg(waiting);
    } else if (c > 0) {
        message = remaining != 0 ? QStringLiteral("%1 erreur(s). %2 élément(s) restent en attente.").arg(c).arg(remaining)
                                 : QStringLiteral("%1 erreur(s) pendant la synchronisation.").arg(c);
    } else if (onlyRefusedLeft) {
        message = QStringLiteral("%1 élément(s) refusé(s) attendent une correction.").arg(remaining);
    } else {
        message = remaining != 0 ? QStringLiteral("%1 élément(s) restent en attente.").arg(remaining)
                                 : QStringLiteral("Toutes les données ont été synchronisées.");
    }
    // Four rows left without network give "4 élément(s) restent en attente." followed by the
    // reason. A message that already holds the reason does not get it twice.
    const QString why = SyncOutcome::reasonText(outcome.reason);
    if (outcome.ran && !why.isEmpty() && !message.contains(why))
        message += QLatin1Char(' ') + why;
    report.message = message;
    // One leftover row, even one refused long ago, is enough to deny success.
    report.success = outcome.ran && outcome.reason == SyncStopReason::None && c == 0 && outcome.refused == 0 &&
                     remaining == 0;
    if (report.success)
        report.tone = WriteOutcome::Tone::Success;
    // Failures recorded without a passing cause (no network, a server
    // error, the session) are refusals: sending again will not mend them.
    else if (outcome.ran && (outcome.refused > 0 || onlyRefusedLeft || (c > 0 && outcome.reason == SyncStopReason::None)))
        report.tone = WriteOutcome::Tone::Error;
    else
        report.tone = WriteOutcome::Tone::Warning;
    return report;
}

QString SyncReport::toneName(WriteOutcome::Tone tone)
{
    switch (tone) {
    case WriteOutcome::Tone::Success:
        return QStringLiteral("success");
    case WriteOutcome::Tone::Warning:
        return QStringLiteral("warning");
    case WriteOutcome::Tone::Error:
        return QStringLiteral("error");
    }
    return QStringLiteral("error");
}

// Reverse of toneName; an unknown or empty name reads as an error, so it cannot pass for a
// success.
WriteOutcome::Tone SyncReport::toneFromName(const QString &name)
{
    if (name == QLatin1String("success"))
        return WriteOutcome::Tone::Success;
    if (name == QLatin1String("warning"))
        return WriteOutcome::Tone::Warning;
    return WriteOutcome::Tone::Error;
}

} // namespace app
