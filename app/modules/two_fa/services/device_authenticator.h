#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace engine {
class Messenger;
}

namespace app {

// The device's own user verification (biometrics or PIN), reached through
// the "tavelo/local_auth" channel. Where the machine has none, the plug-in
// says so and every question here answers false.
class DeviceAuthenticator : public QObject {
    Q_OBJECT
public:
    explicit DeviceAuthenticator(engine::Messenger *messenger = nullptr, QObject *parent = nullptr);

    virtual QCoro::Task<bool> canCheckBiometrics();
    virtual QCoro::Task<bool> isDeviceSupported();
    // True only when the device reports a successful verification.
    virtual QCoro::Task<bool> authenticate(QString reason, bool biometricOnly);

private:
    QCoro::Task<bool> ask(const QString &method, const QVariant &arguments);
    engine::Messenger *m_messenger;
};

} // namespace app
