/*
 * Keeps the state shared by screen controllers: permissions, a closed flag and a count of running
 * tasks, with signals sent only on a real change.
 */
#include "app/shell/kit/controller_base.h"

#include "app/services/permissions/permission_service.h"
#include "app/shell/kit/write_notices.h"

#include <QDebug>

namespace app {

ControllerBase::ControllerBase(QObject *parent)
    : QObject(parent)
{
}

ControllerBase::~ControllerBase() = default;

void ControllerBase::setPermissions(const PermissionFlags &flags)
{
    if (flags == m_permissions)
        return;
    m_permissions = flags;
    Q_EMIT permissionsChanged();
}

void ControllerBase::readPermissionsOf(const QString &resource)
{
    setPermissions(PermissionService().flagsOf(resource));
}

void ControllerBase::close()
{
    if (m_closed)
        return;
    // Set before the signal, so its listeners already see closed() as true.
    m_closed = true;
    Q_EMIT closedChanged();
}

void ControllerBase::beginBusy()
{
    // Tasks may overlap: counts 0, 1, 2, 1, 0 give one busyChanged(true) and one
    // busyChanged(false).
    if (++m_busyCount == 1)
        Q_EMIT busyChanged(true);
}

void ControllerBase::noteLocalStorageFailure(const SqliteError &error)
{
    qWarning().noquote() << QStringLiteral("⚠️ Base locale en échec pendant une écriture: ") + error.message();
}

void ControllerBase::reportLocalStorageFailure()
{
    WriteNotices::error(ui(), WriteOutcome::localStorageFailure().message);
}

void ControllerBase::endBusy()
{
    // An unmatched call must not take the count below zero.
    if (m_busyCount == 0)
        return;
    if (--m_busyCount == 0)
        Q_EMIT busyChanged(false);
}

} // namespace app
