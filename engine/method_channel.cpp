/*
 * Carries method calls to two tables of handlers, one for the platform side and one for the
 * application side, keyed by channel name. A MethodChannel binds a name to a Messenger; its
 * messages go through deliver(), which posts them to the event loop, finds the handler there and
 * passes it a MethodResult. Answering that result runs the sender's reply with a MethodResponse.
 * The coroutine form of invokeMethod() uses the same path, with a ReplyWaiter turning the reply
 * into a signal it can await.
 */
#include "engine/method_channel.h"

#include <QCoroSignal>
#include <QTimer>

namespace engine {

MethodResponse MethodResponse::success(const QVariant &value)
{
    MethodResponse r;
    r.m_kind = Kind::Success;
    r.m_value = value;
    return r;
}

MethodResponse MethodResponse::error(const QString &code, const QString &message, const QVariant &details)
{
    MethodResponse r;
    r.m_kind = Kind::Error;
    r.m_code = code;
    r.m_message = message;
    // Details share the value field, so value() and errorDetails() return the same thing for an
    // error.
    r.m_value = details;
    return r;
}

MethodResponse MethodResponse::notImplemented()
{
    // A default-constructed response already has the kind NotImplemented.
    return MethodResponse();
}

MethodResult::MethodResult(Reply reply)
    : m_state(std::make_shared<State>())
{
    m_state->reply = std::move(reply);
}

void MethodResult::respond(const MethodResponse &response) const
{
    if (m_state->answered)
        return;
    // Set before the reply runs, so an answer given from inside the reply is ignored too. Copies
    // of a result share this state and together get one answer.
    m_state->answered = true;
    if (m_state->reply)
        m_state->reply(response);
}

void MethodResult::success(const QVariant &value) const { respond(MethodResponse::success(value)); }

void MethodResult::error(const QString &code, const QString &message, const QVariant &details) const
{
    respond(MethodResponse::error(code, message, details));
}

void MethodResult::notImplemented() const { respond(MethodResponse::notImplemented()); }

bool MethodResult::answered() const { return m_state->answered; }

Messenger::Messenger(QObject *parent)
    : QObject(parent)
{
}

void Messenger::setPlatformHandler(const QString &channel, MethodCallHandler handler)
{
    // An empty handler unregisters the channel; a second one for the same channel replaces the
    // first.
    if (handler)
        m_platformHandlers.insert(channel, std::move(handler));
    else
        m_platformHandlers.remove(channel);
}

bool Messenger::hasPlatformHandler(const QString &channel) const
{
    return m_platformHandlers.contains(channel);
}

void Messenger::setApplicationHandler(const QString &channel, MethodCallHandler handler)
{
    if (handler)
        m_applicationHandlers.insert(channel, std::move(handler));
    else
        m_applicationHandlers.remove(channel);
}

void Messenger::sendToPlatform(const QString &channel, const MethodCall &call, MethodResult::Reply reply)
{
    deliver(m_platformHandlers, channel, call, std::move(reply));
}

void Messenger::sendToApplication(const QString &channel, const MethodCall &call, MethodResult::Reply reply)
{
    deliver(m_applicationHandlers, channel, call, std::move(reply));
}

void Messenger::deliver(const QHash<QString, MethodCallHandler> &handlers, const QString &channel,
                        const MethodCall &call, MethodResult::Reply reply)
{
    // The handler is looked up when the message arrives, not when it is sent.
    const bool platform = (&handlers == &m_platformHandlers);
    // With this as context, a message still pending when the messenger is destroyed is dropped
    // without a reply.
    QTimer::singleShot(0, this, [this, platform, channel, call, reply = std::move(reply)]() mutable {
        const auto &table = platform ? m_platformHandlers : m_applicationHandlers;
        MethodResult result(std::move(reply));
        const auto it = table.constFind(channel);
        if (it == table.constEnd()) {
            result.notImplemented();
            return;
        }
        // A copy, because the handler may replace or remove its own registration while it runs.
        const MethodCallHandler handler = it.value();
        handler(call, result);
    });
}

namespace {

class ReplyWaiter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void finish(const MethodResponse &response)
    {
        // Stored before the signal, since done() carries no data and the resumed coroutine reads
        // response().
        m_response = response;
        m_done = true;
        Q_EMIT done();
    }
    bool isDone() const { return m_done; }
    MethodResponse response() const { return m_response; }

Q_SIGNALS:
    void done();

private:
    MethodResponse m_response;
    bool m_done = false;
};

} // namespace

MethodChannel::MethodChannel(Messenger *messenger, QString name)
    : m_messenger(messenger)
    , m_name(std::move(name))
{
}

// QCoro tasks start at once, so the parameters are read before the first suspension and need not
// outlive it.
QCoro::Task<MethodResponse> MethodChannel::invokeMethod(const QString &method, const QVariant &arguments) const
{
    if (!m_messenger)
        co_return MethodResponse::error(QStringLiteral("no_engine"), QStringLiteral("The engine is gone."));
    auto waiter = std::make_unique<ReplyWaiter>();
    // The waiter belongs to the coroutine frame; if that is destroyed early, the guard turns null
    // and a late reply is dropped.
    QPointer<ReplyWaiter> guard(waiter.get());
    m_messenger->sendToPlatform(m_name, MethodCall{method, arguments}, [guard](const MethodResponse &r) {
        if (guard)
            guard->finish(r);
    });
    if (!waiter->isDone())
        co_await qCoro(waiter.get(), &ReplyWaiter::done);
    co_return waiter->response();
}

void MethodChannel::invokeMethod(const QString &method, const QVariant &arguments, MethodResult::Reply reply) const
{
    if (!m_messenger) {
        // Here the reply runs before this call returns, unlike the posted one below.
        if (reply)
            reply(MethodResponse::error(QStringLiteral("no_engine"), QStringLiteral("The engine is gone.")));
        return;
    }
    m_messenger->sendToPlatform(m_name, MethodCall{method, arguments}, std::move(reply));
}

void MethodChannel::setEventHandler(MethodCallHandler handler) const
{
    if (m_messenger)
        m_messenger->setApplicationHandler(m_name, std::move(handler));
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const
{
    if (m_messenger)
        m_messenger->setPlatformHandler(m_name, std::move(handler));
}

void MethodChannel::sendEvent(const QString &method, const QVariant &arguments) const
{
    if (m_messenger)
        m_messenger->sendToApplication(m_name, MethodCall{method, arguments});
}

} // namespace engine

#include "method_channel.moc"
