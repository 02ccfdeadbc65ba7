/*
 * Prefixes a resource name with four verbs, "classe" giving "afficher_classe" first;
 * PermissionService reads the result by index, so the order matters.
 */
#include "app/services/permissions/permission_flags.h"

#include "app/services/permissions/permission_keys.h"

namespace app {

QStringList PermissionFlags::keysOf(const QString &resource)
{
    return {permission::key(permission::kView, resource), permission::key(permission::kCreate, resource),
            permission::key(permission::kEdit, resource), permission::key(permission::kDelete, resource)};
}

} // namespace app
