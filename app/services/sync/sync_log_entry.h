#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace app {

// One recorded failure of the synchronisation engine.
struct SyncLogEntry
{
    QDateTime timestamp;
    // "sync" for the run as a whole, else the key of the table or module.
    QString category;
    QString message;
    std::optional<QString> itemLabel;
    std::optional<QString> localId;
    std::optional<QString> details;

    // The message, then " — " and the item label when it is not blank.
    QString summary() const;
};

} // namespace app
