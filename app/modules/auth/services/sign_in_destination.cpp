/*
 * Turns the answer of an accepted sign-in into the next route and its arguments, updating the
 * stored requirement on the way.
 */
#include "app/modules/auth/services/sign_in_destination.h"

#include "app/modules/auth/services/password_change_requirement.h"
#include "app/services/session/jwt_api_service.h"

namespace app {

SignInDestination SignInDestination::after(const QVariantMap &answer,
                                           const std::function<JwtApiService *()> &session)
{
    const QVariant required = answer.value(QStringLiteral("requires_password_change"));
    // The type is checked first because toBool would also accept the number 1 or the text "true".
    const bool mustChange = required.typeId() == QMetaType::Bool && required.toBool();
    // Called for both outcomes, so a sign-in without the flag also drops an earlier entry.
    PasswordChangeRequirement::record(mustChange);
    if (mustChange)
        return {QStringLiteral("/change-password"), QVariantMap{{QStringLiteral("forced"), true}}};
    JwtApiService *service = session();
    return {service ? service->homeRoute() : QStringLiteral("/home"), QVariant()};
}

} // namespace app
