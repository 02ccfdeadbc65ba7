#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace app {

// One local change still waiting for the back end, as the pending-changes
// screen shows it. Built once by a refresh and never changed.
struct PendingSyncItem
{
    using Details = QList<QPair<QString, QString>>;

    QString title;
    QString subtitle;
    // "pending", "pending_delete" or "error".
    QString syncStatus;
    std::optional<QDateTime> createdAt;
    std::optional<QString> localId;
    // The latest failure text recorded for the local id.
    std::optional<QString> error;
    // Label and value, in display order.
    Details details;
    // The back end refused the row: it waits for an edit, not for a run.
    bool refused = false;
    // Why the row is still here, in the user's words (set by a refresh).
    QString reason;
    // The user whose write made the row wait; none when not known (such a
    // row goes with anyone's run of its establishment).
    std::optional<qint64> authorId;
    // Their name as this device knows it.
    QString authorName;
    // Another user wrote it: it waits for them to sign in.
    bool awaitsAnotherUser = false;
    // A creation sent whose answer never came, of a table that cannot find
    // the back end's copy: it is sent again and may arrive twice.
    bool mayArriveTwice = false;

    bool hasError() const;
};

} // namespace app
