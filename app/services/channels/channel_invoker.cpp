#include "app/services/channels/channel_invoker.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>

namespace app {

namespace {

class PendingCall : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void finish(const engine::MethodResponse &response)
    {
        if (m_done)
            return;
        m_response = response;
        m_done = true;
        Q_EMIT done();
    }
    // No answer within the time-out: ends the wait like an answer would.
    void expire()
    {
        if (m_done)
            return;
        m_expired = true;
        m_done = true;
        Q_EMIT done();
    }
    bool isDone() const { return m_done; }
    bool expired() const { return m_expired; }
    engine::MethodResponse response() const { return m_response; }

Q_SIGNALS:
    void done();

private:
    engine::MethodResponse m_response;
    bool m_done = false;
    bool m_expired = false;
};

} // namespace

QCoro::Task<std::optional<engine::MethodResponse>>
ChannelInvoker::invoke(QObject *owner, engine::Messenger *messenger, const QString &channel, const QString &method,
                       const QVariant &arguments, std::chrono::milliseconds timeout)
{
    if (!messenger)
        co_return engine::MethodResponse::error(QStringLiteral("no_engine"), QStringLiteral("No messenger."));
    // A child of the owner: deleted with it, and its awaiter never resumes.
    auto *pending = new PendingCall(owner);
    QPointer<PendingCall> guard(pending);
    engine::MethodChannel(messenger, channel).invokeMethod(method, arguments, [guard](const engine::MethodResponse &r) {
        if (guard)
            guard->finish(r);
    });
    if (!pending->isDone()) {
        // The time-out is a timer of the call, ending the wait through the
        // same signal as an answer: with QCoro's own time-out, an answer
        // emitted just before it fires is delivered later to an awaiter
        // already gone (a use after free on a loaded machine).
        if (timeout.count() >= 0) {
            auto *timer = new QTimer(pending);
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, pending, [pending]() { pending->expire(); });
            timer->start(timeout);
        }
        co_await qCoro(pending, &PendingCall::done);
        if (pending->expired()) {
            pending->deleteLater();
            co_return std::nullopt;
        }
    }
    const engine::MethodResponse response = pending->response();
    pending->deleteLater();
    co_return response;
}

} // namespace app

#include "channel_invoker.moc"
