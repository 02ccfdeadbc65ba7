#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace app {

struct HttpError;

// How the session's resources answer: a flag is set only by a JSON true,
// and a message is read as text whatever its type.
class SessionAnswer {
public:
    static bool isTrue(const QJsonValue &value);
    // The body's "message"; none when it has none.
    static std::optional<QString> messageOf(const QJsonObject &body);
    // The "message" of the object an error answer carried.
    static std::optional<QString> errorMessageOf(const HttpError &error);
};

} // namespace app
