#pragma once

#include "app/services/permissions/permission_flags.h"

#include <QString>

#include <QCoroTask>

#include <functional>

namespace app {

class JwtApiService;

// What the signed-in user may do, read from the session's permissions
// (`JwtApiService::permissions()`). A missing session, an empty key or an
// empty key list grant nothing (full access aside).
class PermissionService {
public:
    using SessionLookup = std::function<JwtApiService *()>;

    // Default: the registry's session service.
    explicit PermissionService(SessionLookup session = {});

    bool has(const QString &key) const;
    PermissionFlags flagsOf(const QString &resource) const;
    // Refreshes the keys from the back end first (see refreshJwtPermissionFlags).
    QCoro::Task<PermissionFlags> refreshFlags(QString resource, PermissionFlags shown) const;

private:
    JwtApiService *session() const;
    SessionLookup m_session;
};

} // namespace app
