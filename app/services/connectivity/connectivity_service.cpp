/*
 * Turns the platform's network reports and the outcome of small HTTP probes into two flags, one
 * for the network and one for the back end, and signals their changes. onInit() asks the platform
 * once, probes the back end, then subscribes; each later "changed" event takes the same status
 * update and starts another probe. The network side is lenient: a failed check, an error event or
 * a report of "none" still counts as connected, so reachability is what tells online from offline
 * in practice. onClose(), which the destructor also runs, takes the channel handler away again.
 */
#include "app/services/connectivity/connectivity_service.h"

#include "app/services/channels/channel_invoker.h"
#include "app/services/http/http_client.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

#include <QDebug>
#include <QPointer>

namespace app {

namespace {

QString channelName()
{
    return QString::fromUtf8(engine::channels::kConnectivity);
}

// The platform may report several kinds as a list or a single one as plain text. Text that gives
// no list becomes a list of one; null or empty text gives an empty list, which
// updateConnectivityStatus() reads as "none".
QStringList kindsOf(const QVariant &value)
{
    QStringList kinds;
    const QVariantList list = value.toList();
    for (const QVariant &v : list)
        kinds << v.toString();
    if (list.isEmpty() && value.canConvert<QString>() && !value.toString().isEmpty())
        kinds << value.toString();
    return kinds;
}

} // namespace

ConnectivityService::ConnectivityService(QObject *parent)
    : ConnectivityService(Options{}, parent)
{
}

ConnectivityService::ConnectivityService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    if (m_options.baseUrl.isEmpty())
        m_options.baseUrl = defaultApiBaseUrl();
    m_messenger = m_options.messenger ? m_options.messenger : engine::defaultMessenger();
}

ConnectivityService::~ConnectivityService()
{
    onClose();
}

QCoro::Task<ConnectivityService *> ConnectivityService::onInit()
{
    if (m_initialized)
        co_return this;
    // Set before the first wait, so a second call made while the first is suspended returns at
    // once instead of checking and subscribing twice.
    m_initialized = true;
    co_await checkConnectivity();
    // Probing comes after the check because a status update can itself raise the reachability
    // flag; the probe's verdict has to be the later one.
    co_await probeApiServer(m_options.probeTimeout);
    startListening();
    co_return this;
}

void ConnectivityService::onClose()
{
    // Only a service that subscribed clears the handler, so one that was never started leaves the
    // channel as it found it.
    if (m_subscribed && m_messenger)
        m_messenger->setApplicationHandler(channelName(), {});
    m_subscribed = false;
}

QCoro::Task<void> ConnectivityService::checkConnectivity()
{
    const auto response =
        co_await ChannelInvoker::invoke(this, m_messenger, channelName(), QStringLiteral("check"));
    if (!response || !response->isSuccess()) {
        qDebug().noquote() << "⚠️ ConnectivityService: vérification de la connectivité impossible:"
                           << (response ? response->errorMessage() : QStringLiteral("pas de réponse"));
        // A platform that gives no usable answer must not block remote work: the service counts as
        // connected and the connection type stays as it was.
        setConnected(true);
        co_return;
    }
    updateConnectivityStatus(kindsOf(response->value()));
}

void ConnectivityService::startListening()
{
    if (!m_messenger)
        return;
    QPointer<ConnectivityService> self(this);
    m_messenger->setApplicationHandler(
        channelName(), [self](const engine::MethodCall &call, const engine::MethodResult &result) {
            // Answered before the guard, so the platform side gets its reply even when the service
            // has already gone.
            result.success();
            if (!self)
                return;
            if (call.method == QLatin1String("changed")) {
                self->updateConnectivityStatus(kindsOf(call.arguments));
                // Started without waiting: the outcome arrives through the reachability flag and
                // its signal.
                if (self->isConnected())
                    self->probeApiServer(self->m_options.probeTimeout);
            } else if (call.method == QLatin1String("error")) {
                qDebug().noquote() << "⚠️ ConnectivityService: erreur du flux de connectivité:"
                                   << call.arguments.toString();
                self->setConnected(true);
            }
        });
    m_subscribed = true;
}

void ConnectivityService::updateConnectivityStatus(const QStringList &kinds)
{
    QString kind;
    // The first kind other than "none" wins: ["none", "wifi"] gives "wifi", while ["none"] and an
    // empty list both give "none".
    for (const QString &k : kinds) {
        if (k != QLatin1String("none")) {
            kind = k;
            break;
        }
    }
    if (kind.isEmpty())
        kind = kinds.isEmpty() ? QStringLiteral("none") : kinds.first();

    const bool wasConnected = m_isConnected;
    if (m_connectionType != kind) {
        m_connectionType = kind;
        Q_EMIT connectionTypeChanged(kind);
    }
    // Going from unconnected to connected drops an old unreachable verdict, so clients may try the
    // back end again until a probe or a failed request says otherwise.
    if (!wasConnected && !m_isServerReachable) {
        m_isServerReachable = true;
        Q_EMIT isServerReachableChanged(true);
    }
    // Whether the back end can be used is the reachability flag's business:
    // some machines report "none" while the back end answers.
    setConnected(true);
    qDebug().noquote() << "ℹ️ ConnectivityService: En ligne" << kinds;
}

void ConnectivityService::setConnected(bool connected)
{
    if (m_isConnected == connected)
        return;
    m_isConnected = connected;
    Q_EMIT isConnectedChanged(connected);
}

QCoro::Task<bool> ConnectivityService::probeApiServer(std::optional<std::chrono::milliseconds> timeout)
{
    const auto limit = timeout.value_or(m_options.probeTimeout);
    HttpClientOptions options;
    options.baseUrl = m_options.baseUrl;
    // The same limit is set for connecting, sending and receiving separately, not once for the
    // whole exchange.
    options.connectTimeout = limit;
    options.receiveTimeout = limit;
    options.sendTimeout = limit;
    options.defaultHeaders = {{"Accept", "application/json"}};
    options.accept = AcceptPolicy::Below600;
    // Owned by this service: if the service goes, the probe is dropped.
    auto *client = new HttpClient(options, this);
    const HttpResult result = co_await client->send(HttpRequest::get(QStringLiteral("/auth/me")));
    // Deferred, since this coroutine may have been resumed from inside the client's own code.
    client->deleteLater();
    if (result.ok()) {
        markServerReachable();
        co_return true;
    }
    markServerUnreachable();
    qDebug().noquote() << "⚠️ ConnectivityService: sonde du serveur échouée:" << result.error().describe();
    co_return false;
}

void ConnectivityService::markServerReachable()
{
    if (m_isServerReachable)
        return;
    m_isServerReachable = true;
    qDebug().noquote() << "✅ ConnectivityService: serveur joignable";
    Q_EMIT isServerReachableChanged(true);
}

void ConnectivityService::markServerUnreachable()
{
    if (!m_isServerReachable)
        return;
    m_isServerReachable = false;
    qDebug().noquote() << "⚠️ ConnectivityService: serveur injoignable, fonctionnement en local";
    Q_EMIT isServerReachableChanged(false);
}

QCoro::Task<RemoteReadiness> ConnectivityService::ensureRemoteReady()
{
    co_await checkConnectivity();
    if (m_isConnected) {
        if (m_isServerReachable) {
            // A back end last seen reachable is taken at its word: the caller goes on without
            // waiting, and this probe corrects the flag afterwards if it no longer answers.
            probeApiServer(m_options.readyProbeTimeout);
            co_return RemoteReadiness{QString(), true};
        }
        // A failed probe leaves the back end marked unreachable: the run
        // would only fail against it.
        const auto answered = co_await probeApiServer(m_options.readyProbeTimeout);
        if (answered)
            co_return RemoteReadiness{QString(), true};
        co_return RemoteReadiness{QStringLiteral("Connexion Internet requise pour synchroniser."), false};
    }
    const auto answered = co_await probeApiServer(m_options.readyProbeTimeout);
    if (!answered)
        co_return RemoteReadiness{QStringLiteral("Connexion Internet requise pour synchroniser."), false};
    setConnected(true);
    co_return RemoteReadiness{QString(), true};
}

} // namespace app
