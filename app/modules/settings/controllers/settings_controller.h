#pragma once

#include "app/shell/kit/controller_base.h"

namespace app {

// The settings page's state: whether the pending-changes view is shown in
// place of the page's body.
class SettingsController : public ControllerBase {
    Q_OBJECT
    Q_PROPERTY(bool showPendingSync READ showPendingSync NOTIFY showPendingSyncChanged)
public:
    using ControllerBase::ControllerBase;

    bool showPendingSync() const { return m_showPendingSync; }
    void openPendingSync();
    void closePendingSync();

Q_SIGNALS:
    void showPendingSyncChanged(bool shown);

private:
    bool m_showPendingSync = false;
};

} // namespace app
