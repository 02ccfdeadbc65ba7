#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace app {

// What the back end said of one account's connection test: whether it
// passed, the provider's HTTP status and the time it took. A request that
// failed, or an answer that cannot be read, is a failed test with its
// message.
struct ApiTestResult
{
    bool success = false;
    // The status the provider answered the back end with.
    std::optional<int> statusCode;
    QString message;
    std::optional<double> responseTimeMs;
    // The status of our own request when it was not answered with a 2xx;
    // 0: no answer (or none asked).
    int requestStatus = 0;

    // From the body of a 2xx answer: "success" (true only as the boolean
    // true), "message" (else `fallbackMessage`), and "data" with
    // "status_code" and "response_time_ms". A "status_code" that is not a
    // whole number makes the test a failure.
    static ApiTestResult fromJson(const QJsonObject &body, const QString &fallbackMessage);
    static ApiTestResult failure(QString message, int requestStatus = 0);
};

} // namespace app
