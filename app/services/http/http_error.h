#pragma once

#include "app/services/http/http_response.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace app {

// A failed request: what kind of failure, an optional message, the
// underlying transport error and, for statuses outside the accepted ones,
// the answer itself.
struct HttpError {
    enum class Kind {
        ConnectionTimeout,
        SendTimeout,
        ReceiveTimeout,
        BadCertificate,
        BadResponse,
        Cancelled,
        ConnectionError,
        Unknown,
    };

    Kind kind = Kind::Unknown;
    QString message;
    // Text and type name of the underlying error ("Connection refused",
    // "ConnectionRefusedError"); empty when there is none.
    QString underlying;
    QString underlyingType;
    std::optional<HttpResponse> response;

    int status() const { return response ? response->status : 0; }
    bool isTimeout() const
    {
        return kind == Kind::ConnectionTimeout || kind == Kind::SendTimeout || kind == Kind::ReceiveTimeout;
    }
    // "connectionTimeout", "badResponse", ... as used in logs and in the
    // network-failure test.
    static QString kindName(Kind kind);
    QString kindName() const { return kindName(kind); }
    // Short description for log lines: kind, status, message, underlying error.
    QString describe() const;
};

// The session service's test for a failure of the network rather than of the
// back end: the kind, or one of the usual transport texts in the error.
bool isNetworkError(const HttpError &error);

// The feature clients' common test: connection error or one of the time-outs.
bool isConnectionFailureKind(const HttpError &error);

} // namespace app

// Carried in QVariant values (data-driven checks).
Q_DECLARE_METATYPE(app::HttpError::Kind)
