/*
 * Reads flags and messages from JSON answers without trusting their types, and gives none where
 * there is no message to read.
 */
#include "app/services/session/session_answer.h"

#include "app/services/http/http_error.h"

#include <QVariant>

namespace app {

bool SessionAnswer::isTrue(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

std::optional<QString> SessionAnswer::messageOf(const QJsonObject &body)
{
    const QJsonValue m = body.value(QStringLiteral("message"));
    if (m.isNull() || m.isUndefined())
        return std::nullopt;
    // A number 42 becomes "42"; an object or array gives an empty string, not none.
    return m.isString() ? m.toString() : m.toVariant().toString();
}

std::optional<QString> SessionAnswer::errorMessageOf(const HttpError &error)
{
    if (!error.response || !error.response->isObject())
        return std::nullopt;
    return messageOf(error.response->object());
}

} // namespace app
