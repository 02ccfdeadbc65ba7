/*
 * Turns the JSON body of an account's connection test into a result, and builds the result of a
 * test that failed. Only an unreadable status code overrides the verdict; an odd message or
 * response time falls back or stays unset.
 */
#include "app/services/api_externes/api_test_result.h"

#include <cmath>

namespace app {

ApiTestResult ApiTestResult::fromJson(const QJsonObject &body, const QString &fallbackMessage)
{
    ApiTestResult result;
    const QJsonValue success = body.value(QStringLiteral("success"));
    result.success = success.isBool() && success.toBool();
    const QJsonValue message = body.value(QStringLiteral("message"));
    result.message = message.isString() && !message.toString().isEmpty() ? message.toString() : fallbackMessage;
    // A "data" that is no object reads as empty, so status and time stay unset and the verdict
    // stands.
    const QJsonObject data = body.value(QStringLiteral("data")).toObject();
    const QJsonValue status = data.value(QStringLiteral("status_code"));
    if (!status.isUndefined() && !status.isNull()) {
        const double value = status.toDouble(std::nan(""));
        // Text takes the NaN default, so "200" fails here just as 200.5 does (floor gives 200);
        // 200 passes.
        if (!status.isDouble() || value != std::floor(value))
            return failure(QStringLiteral("Réponse du test illisible"));
        result.statusCode = int(value);
    }
    const QJsonValue time = data.value(QStringLiteral("response_time_ms"));
    if (time.isDouble())
        result.responseTimeMs = time.toDouble();
    else if (time.isString()) {
        bool ok = false;
        // Numeric text counts: "12.5" gives 12.5, while "abc" leaves the time unset.
        const double value = time.toString().toDouble(&ok);
        if (ok)
            result.responseTimeMs = value;
    }
    return result;
}

ApiTestResult ApiTestResult::failure(QString message, int requestStatus)
{
    ApiTestResult result;
    result.message = std::move(message);
    result.requestStatus = requestStatus;
    return result;
}

} // namespace app
