#pragma once

#include <QString>

#include <stdexcept>

namespace app {

// A failed recovery request: a French message; its text form is
// "Exception: " followed by the message.
class RecoveryError : public std::runtime_error {
public:
    explicit RecoveryError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }
    QString toString() const { return QStringLiteral("Exception: ") + m_message; }

private:
    QString m_message;
};

} // namespace app
