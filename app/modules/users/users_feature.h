#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The users, teachers and parents: the users service (its start-up row
// right after the session service's), the users step, the users table and
// the class and group assignments, the "users" group of the pending
// changes; the lists "/utilisateurs", "/enseignants", "/parents" and the
// connected users "/utilisateurs/connectes", each behind its key, with
// their menu entries.
FeatureModule usersFeature();

} // namespace app
