#pragma once

#include "app/utils/write_outcome.h"

#include <QSet>
#include <QString>

namespace app {

// Why a run left work behind.
enum class SyncStopReason {
    None,
    NoNetwork,    // the back end did not answer
    ServerError,  // the back end answered 5xx
    SessionEnded, // the session is over: a sign-in is needed
    Cancelled,    // the session or the establishment changed during the run
    Interrupted,  // a step broke off the run
};

// What still waits for the back end, as keys of the pending-changes rows:
// the rows to send, and the rows the back end refused.
struct SyncBacklog
{
    QSet<QString> waiting;
    QSet<QString> refused;
};

// What a run (or a request to join one) came to.
struct SyncOutcome
{
    bool ran = false;        // false: refused by the readiness check
    bool completed = false;  // all steps went through
    int errorCount = 0;
    QString message;         // the readiness message of a refused run
    // Rows the run sent, the back end refused, and rows still waiting after it.
    int sent = 0;
    int refused = 0;
    int pending = 0;
    SyncStopReason reason = SyncStopReason::None;
    bool sessionEnded = false; // stopped because the session ended

    // Nothing went wrong: the automatic runs go back to their period.
    bool succeeded() const { return ran && completed && reason == SyncStopReason::None; }
    // Fills sent, refused and pending from the backlog before and after.
    void countRows(const SyncBacklog &before, const SyncBacklog &after);

    // The words a screen shows for a reason ("" for none).
    static QString reasonText(SyncStopReason reason);
};

// What a screen says of a run: green only when nothing that could be sent
// is left, red when the back end refused rows (or failures came without a
// passing cause), orange for work left waiting and why.
struct SyncReport
{
    bool success = false;
    WriteOutcome::Tone tone = WriteOutcome::Tone::Warning;
    QString message;

    // `waiting`: rows still to send after the run (refused rows not
    // included); `remaining`: every row the pending-changes view lists.
    static SyncReport of(const SyncOutcome &outcome, int waiting, int remaining);
    // "success", "warning" or "error", as the result maps carry it.
    static QString toneName(WriteOutcome::Tone tone);
    static WriteOutcome::Tone toneFromName(const QString &name);
};

} // namespace app
