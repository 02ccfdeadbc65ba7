#pragma once

#include "app/core/navigation/router.h"
#include "app/modules/users/controllers/users_mode.h"

namespace app {

// What a users, teachers or parents list needs: the users service (start-up
// registers it; registered here when it is missing), the list's own
// controller under its mode's tag, made at the page's first lookup and
// dropped with the route, and the menu's reload of the list on display.
class UsersBinding : public Binding {
public:
    explicit UsersBinding(UsersMode mode) : m_mode(mode) {}
    void dependencies() override;

    // The users service, registered when it is missing.
    static void ensureService();

private:
    UsersMode m_mode;
};

} // namespace app
