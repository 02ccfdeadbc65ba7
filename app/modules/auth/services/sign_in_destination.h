#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace app {

class JwtApiService;

// Where an accepted sign-in leads: the forced password change when the
// answer requires one, else the signed-in user's home ("/home" without a
// session service).
struct SignInDestination
{
    QString route;
    QVariant arguments;

    // Also records the requirement for the signed-in user. The session is
    // looked up only for the home route.
    static SignInDestination after(const QVariantMap &answer, const std::function<JwtApiService *()> &session);
};

} // namespace app
