#pragma once

#include <QObject>

namespace app {

// The settings page's state: whether the pending-changes view is shown in
// place of the page's body.
class SettingsController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showPendingSync READ showPendingSync NOTIFY showPendingSyncChanged)
public:
    using QObject::QObject;

    bool showPendingSync() const { return m_showPendingSync; }
    void openPendingSync();
    void closePendingSync();

Q_SIGNALS:
    void showPendingSyncChanged(bool shown);

private:
    bool m_showPendingSync = false;
};

} // namespace app
