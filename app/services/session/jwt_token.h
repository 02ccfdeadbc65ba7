#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace app {

// Reading of the access token's payload. Only the "exp" claim is read
// locally; the signature is the back end's business.
class JwtToken {
public:
    static constexpr qint64 kExpiryMarginSeconds = 300;

    // The "exp" claim; none when the token is not three parts, its payload is
    // not base64url JSON of an object, or "exp" is absent or not an integer.
    static std::optional<qint64> expiry(const QString &token, QString *failure = nullptr);

    // True (treat as expired) when the expiry cannot be read, or when `now`
    // is strictly after the expiry minus the margin.
    static bool isExpired(const QString &token, const QDateTime &now = QDateTime::currentDateTime(),
                          QString *failure = nullptr);
};

} // namespace app
