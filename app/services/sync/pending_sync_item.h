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
    // A creation sent whose answer never came, of a table that cannot find
    // the back end's copy: it is sent again and may arrive twice.
    bool mayArriveTwice = false;

    bool hasError() const;
};

} // namespace app
