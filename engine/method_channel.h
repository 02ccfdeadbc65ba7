#pragma once

#include "engine/engine_export.h"

#include <QObject>
#include <QPointer>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QCoroTask>

#include <functional>
#include <memory>

namespace engine {

// One call on a named channel: a method name and its arguments.
struct MethodCall {
    QString method;
    QVariant arguments;

    // Reads one named argument when the arguments are a map.
    QVariant argument(const QString &name) const { return arguments.toMap().value(name); }
};

// The answer to a call: a value, an error (code, message, details), or
// "not implemented" when no handler knows the channel or the method.
class TAVELO_ENGINE_EXPORT MethodResponse {
public:
    enum class Kind { Success, Error, NotImplemented };

    static MethodResponse success(const QVariant &value = {});
    static MethodResponse error(const QString &code, const QString &message = {}, const QVariant &details = {});
    static MethodResponse notImplemented();

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::Success; }
    bool isError() const { return m_kind == Kind::Error; }
    bool isNotImplemented() const { return m_kind == Kind::NotImplemented; }
    QVariant value() const { return m_value; }
    QString errorCode() const { return m_code; }
    QString errorMessage() const { return m_message; }
    QVariant errorDetails() const { return m_value; }

private:
    Kind m_kind = Kind::NotImplemented;
    QVariant m_value;
    QString m_code;
    QString m_message;
};

// Handed to a handler; it answers now or later, once. Later answers are ignored.
class TAVELO_ENGINE_EXPORT MethodResult {
public:
    using Reply = std::function<void(const MethodResponse &)>;
    explicit MethodResult(Reply reply);

    void success(const QVariant &value = {}) const;
    void error(const QString &code, const QString &message = {}, const QVariant &details = {}) const;
    void notImplemented() const;
    void respond(const MethodResponse &response) const;
    bool answered() const;

private:
    struct State {
        Reply reply;
        bool answered = false;
    };
    std::shared_ptr<State> m_state;
};

using MethodCallHandler = std::function<void(const MethodCall &, const MethodResult &)>;

// Routes channel messages between the application and the native plug-ins.
// Delivery is always asynchronous, on the event loop of the caller, as it
// would be across a real platform boundary.
class TAVELO_ENGINE_EXPORT Messenger : public QObject {
    Q_OBJECT
public:
    explicit Messenger(QObject *parent = nullptr);

    // Plug-in side: answers the application's calls on `channel`.
    void setPlatformHandler(const QString &channel, MethodCallHandler handler);
    bool hasPlatformHandler(const QString &channel) const;
    void sendToPlatform(const QString &channel, const MethodCall &call, MethodResult::Reply reply);

    // Application side: receives what a plug-in sends on `channel`.
    void setApplicationHandler(const QString &channel, MethodCallHandler handler);
    void sendToApplication(const QString &channel, const MethodCall &call, MethodResult::Reply reply = {});

private:
    void deliver(const QHash<QString, MethodCallHandler> &handlers, const QString &channel,
                 const MethodCall &call, MethodResult::Reply reply);

    QHash<QString, MethodCallHandler> m_platformHandlers;
    QHash<QString, MethodCallHandler> m_applicationHandlers;
};

// A named channel on a messenger.
class TAVELO_ENGINE_EXPORT MethodChannel {
public:
    MethodChannel(Messenger *messenger, QString name);

    QString name() const { return m_name; }

    // Application side.
    QCoro::Task<MethodResponse> invokeMethod(const QString &method, const QVariant &arguments = {}) const;
    void invokeMethod(const QString &method, const QVariant &arguments, MethodResult::Reply reply) const;
    void setEventHandler(MethodCallHandler handler) const;

    // Plug-in side.
    void setMethodCallHandler(MethodCallHandler handler) const;
    void sendEvent(const QString &method, const QVariant &arguments = {}) const;

private:
    QPointer<Messenger> m_messenger;
    QString m_name;
};

} // namespace engine
