#pragma once

#include "app/core/navigation/router.h"

namespace app {

// While the signed-in user still owes the password change the server asked
// for, every signed-in route leads to "/change-password" instead.
class ForcedPasswordChangeGuard : public RouteGuard {
public:
    std::optional<QString> redirect(const QString &route) override;
    static std::optional<QString> decide(const QString &route, bool changeRequired);
};

} // namespace app
