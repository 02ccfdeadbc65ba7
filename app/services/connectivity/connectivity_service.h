#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace engine {
class Messenger;
}

namespace app {

// Whether a user-started synchronisation may talk to the back end now.
struct RemoteReadiness {
    QString message;
    bool ok = false;
};

// Tells whether the program may talk to the back end now: a network flag fed
// by the platform's connectivity reports (channel "tavelo/connectivity"), and
// a reachability flag fed by the probe and by every client that sees an
// answer or a network failure.
class ConnectivityService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(QString connectionType READ connectionType NOTIFY connectionTypeChanged)
    Q_PROPERTY(bool isServerReachable READ isServerReachable NOTIFY isServerReachableChanged)
public:
    struct Options {
        // Empty: the build's base URL.
        QString baseUrl;
        // None: the engine's messenger.
        engine::Messenger *messenger = nullptr;
        std::chrono::milliseconds probeTimeout{8000};
        std::chrono::milliseconds readyProbeTimeout{10000};
    };

    explicit ConnectivityService(QObject *parent = nullptr);
    explicit ConnectivityService(Options options, QObject *parent = nullptr);
    ~ConnectivityService() override;

    // Later calls give the service at once.
    QCoro::Task<ConnectivityService *> onInit();
    void onClose();

    bool isConnected() const { return m_isConnected; }
    QString connectionType() const { return m_connectionType; }
    bool isServerReachable() const { return m_isServerReachable; }
    bool canUseRemoteApi() const { return m_isConnected && m_isServerReachable; }
    QString baseUrl() const { return m_options.baseUrl; }

    // True when the back end answered, whatever the status. Never fails.
    QCoro::Task<bool> probeApiServer(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    void markServerReachable();
    void markServerUnreachable();
    QCoro::Task<RemoteReadiness> ensureRemoteReady();

Q_SIGNALS:
    void isConnectedChanged(bool connected);
    void connectionTypeChanged(const QString &kind);
    void isServerReachableChanged(bool reachable);

private:
    QCoro::Task<void> checkConnectivity();
    void startListening();
    void updateConnectivityStatus(const QStringList &kinds);
    void setConnected(bool connected);

    Options m_options;
    QPointer<engine::Messenger> m_messenger; // the engine may go first at exit
    bool m_isConnected = false;
    QString m_connectionType = QStringLiteral("none");
    bool m_isServerReachable = true;
    bool m_subscribed = false;
    bool m_initialized = false;
};

} // namespace app
