#pragma once

#include <QString>

class QWidget;

namespace app {

struct PendingSyncItem;
class WindowOverlay;

// The modal bottom sheet with everything known about one waiting change.
class PendingSyncDetailSheet {
public:
    // Opens over `window` at 72 % of its height; null when there is no window.
    static WindowOverlay *open(QWidget *window, const QString &groupKey, const PendingSyncItem &item,
                               const QColor &accent);
};

} // namespace app
