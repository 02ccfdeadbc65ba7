/*
 * Names the kinds of failure, builds a log line from an error and sorts errors into network
 * failures and others. The two tests differ in reach: isConnectionFailureKind looks at the kind
 * alone, while isNetworkError also searches the error's texts. The names from kindName are part of
 * that search, so a changed name can change its result.
 */
#include "app/services/http/http_error.h"

#include <QStringList>

namespace app {

QString HttpError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::ConnectionTimeout: return QStringLiteral("connectionTimeout");
    case Kind::SendTimeout: return QStringLiteral("sendTimeout");
    case Kind::ReceiveTimeout: return QStringLiteral("receiveTimeout");
    case Kind::BadCertificate: return QStringLiteral("badCertificate");
    case Kind::BadResponse: return QStringLiteral("badResponse");
    case Kind::Cancelled: return QStringLiteral("cancel");
    case Kind::ConnectionError: return QStringLiteral("connectionError");
    case Kind::Unknown: break;
    }
    return QStringLiteral("unknown");
}

QString HttpError::describe() const
{
    // Empty parts are left out, as in "badResponse | status=404 | The request returned an invalid
    // status code of 404."
    QStringList parts{kindName()};
    if (response)
        parts << QStringLiteral("status=%1").arg(response->status);
    if (!message.isEmpty())
        parts << message;
    if (!underlying.isEmpty())
        parts << underlying;
    return parts.join(QStringLiteral(" | "));
}

bool isNetworkError(const HttpError &error)
{
    using Kind = HttpError::Kind;
    switch (error.kind) {
    case Kind::ConnectionError:
    case Kind::ConnectionTimeout:
    case Kind::SendTimeout:
    case Kind::ReceiveTimeout:
    case Kind::BadCertificate:
        return true;
    case Kind::Unknown:
        // An unknown failure without an answer counts as the network's; with one, the texts below
        // decide.
        if (!error.response)
            return true;
        break;
    default:
        break;
    }
    // Lower-cased to fit the fragments. Bad-response and cancelled errors get here too, so a
    // message with "Connection reset" makes them network errors. The answer's body is not
    // searched.
    const QString text = (error.kindName() + QLatin1Char(' ') + error.message + QLatin1Char(' ') + error.underlying
                          + QLatin1Char(' ') + error.underlyingType)
                             .toLower();
    static const char *const fragments[] = {
        "xmlhttprequest",   "connection refused", "failed host lookup", "handshake",
        "certificate",      "socketexception",    "network is unreachable", "connection reset",
        "connection abort", "timed out",          "os error",           "errno =",
    };
    for (const char *fragment : fragments) {
        if (text.contains(QLatin1String(fragment)))
            return true;
    }
    return false;
}

// Narrower than isNetworkError: certificate and unknown failures do not count.
bool isConnectionFailureKind(const HttpError &error)
{
    using Kind = HttpError::Kind;
    return error.kind == Kind::ConnectionError || error.kind == Kind::ConnectionTimeout
           || error.kind == Kind::SendTimeout || error.kind == Kind::ReceiveTimeout;
}

} // namespace app
