#pragma once

#include <QFrame>

namespace app {

struct PendingSyncItem;

// One waiting change in its group card: status bar, title and status pill,
// subtitle, first two details, date, failure text, "see details"; the whole
// row is pressable.
class PendingSyncItemTile : public QFrame {
    Q_OBJECT
public:
    PendingSyncItemTile(const PendingSyncItem &item, const QColor &accent, QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace app
