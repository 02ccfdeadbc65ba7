#include "app/services/channels/channel_invoker.h"

#include <QCoroSignal>
#include <QPointer>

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
    bool isDone() const { return m_done; }
    engine::MethodResponse response() const { return m_response; }

Q_SIGNALS:
    void done();

private:
    engine::MethodResponse m_response;
    bool m_done = false;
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
        if (timeout.count() >= 0) {
            const auto fired = co_await qCoro(pending, &PendingCall::done, timeout);
            if (!fired.has_value()) {
                pending->deleteLater();
                co_return std::nullopt;
            }
        } else {
            co_await qCoro(pending, &PendingCall::done);
        }
    }
    const engine::MethodResponse response = pending->response();
    pending->deleteLater();
    co_return response;
}

} // namespace app

#include "channel_invoker.moc"
