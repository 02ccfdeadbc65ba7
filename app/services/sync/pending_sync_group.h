#pragma once

#include "app/services/sync/pending_sync_item.h"

#include <QList>
#include <QString>

namespace app {

// The waiting changes of one table or queue; never empty.
struct PendingSyncGroup
{
    // "classes", "transferts_ecole"...: the screen maps it to a label and an icon.
    QString key;
    QList<PendingSyncItem> items;

    int errorCount() const;
    int deleteCount() const;
};

} // namespace app
