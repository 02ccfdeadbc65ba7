/*
 * Keeps the selected tab and the rights on the fee resource. Selecting the tab already shown emits
 * nothing, whereas a rights refresh, which is asynchronous, signals permissionsRefreshed() once
 * the answer is stored, even if no right changed.
 */
#include "app/modules/frais/controllers/frais_controller.h"

#include "app/services/permissions/permission_service.h"

namespace app {

FraisController::FraisController(QString initialTab, QObject *parent)
    : ControllerBase(parent)
    , m_selected(initialTab.isEmpty() ? kScolarite : std::move(initialTab))
{
    readPermissionsOf(kPermissionResource);
}

void FraisController::select(const QString &type)
{
    if (type == m_selected)
        return;
    m_selected = type;
    Q_EMIT selectedChanged(type);
}

void FraisController::refreshOnScreenEnter()
{
    whenDone(PermissionService().refreshFlags(kPermissionResource, permissions()), [this](PermissionFlags flags) {
        setPermissions(flags);
        Q_EMIT permissionsRefreshed();
    });
}

} // namespace app
