#pragma once

#include <QHash>
#include <QNetworkProxyFactory>
#include <QStringList>

namespace app {

// Chooses the proxy of a request from the usual environment variables
// (https_proxy, http_proxy, all_proxy, no_proxy, in either case). Loopback
// addresses never go through a proxy.
class EnvironmentProxyFactory : public QNetworkProxyFactory {
public:
    // Reads the process environment now.
    EnvironmentProxyFactory();
    // For tests: the variables given, by name.
    explicit EnvironmentProxyFactory(const QHash<QString, QString> &environment);

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;

private:
    QString value(const char *lowerName) const;
    bool bypasses(const QString &host) const;

    QHash<QString, QString> m_environment;
};

} // namespace app
