#include "app/modules/settings/controllers/settings_controller.h"

namespace app {

void SettingsController::openPendingSync()
{
    if (m_showPendingSync)
        return;
    m_showPendingSync = true;
    Q_EMIT showPendingSyncChanged(true);
}

void SettingsController::closePendingSync()
{
    if (!m_showPendingSync)
        return;
    m_showPendingSync = false;
    Q_EMIT showPendingSyncChanged(false);
}

} // namespace app
