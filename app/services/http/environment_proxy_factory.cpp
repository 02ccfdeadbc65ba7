/*
 * Picks the proxy of a Qt network request from a set of environment variables copied once at
 * construction. queryProxy first asks bypasses whether the host goes direct, then reads the
 * variable that fits the scheme and turns its text into a proxy. Both read variables through
 * value. The answer is a list of one entry, and a missing or unusable setting means a direct
 * connection.
 */
#include "app/services/http/environment_proxy_factory.h"

#include <QHostAddress>
#include <QProcessEnvironment>
#include <QUrl>

namespace app {

EnvironmentProxyFactory::EnvironmentProxyFactory()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : env.keys())
        m_environment.insert(key, env.value(key));
}

EnvironmentProxyFactory::EnvironmentProxyFactory(const QHash<QString, QString> &environment)
    : m_environment(environment)
{
}

QString EnvironmentProxyFactory::value(const char *lowerName) const
{
    const QString lower = QString::fromLatin1(lowerName);
    // The lower-case name wins; a blank value counts as unset and falls through to the upper-case
    // name.
    const QString v = m_environment.value(lower).trimmed();
    if (!v.isEmpty())
        return v;
    return m_environment.value(lower.toUpper()).trimmed();
}

bool EnvironmentProxyFactory::bypasses(const QString &rawHost) const
{
    const QString host = rawHost.toLower();
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")))
        return true;
    const QHostAddress address(host);
    if (!address.isNull() && address.isLoopback())
        return true;
    for (QString entry : value("no_proxy").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry == QLatin1String("*"))
            return true;
        const int colon = entry.lastIndexOf(QLatin1Char(':'));
        // "example.com:8080" loses its port, while a bare IPv6 address such as "::1" has several
        // colons and stays whole.
        if (colon > 0 && !entry.contains(QLatin1Char(']')) && entry.count(QLatin1Char(':')) == 1)
            entry.truncate(colon);
        if (entry.startsWith(QLatin1String("*.")))
            entry.remove(0, 1);
        // ".example.com" matches "api.example.com" and "example.com"; the dot keeps
        // "notexample.com" out.
        if (entry.startsWith(QLatin1Char('.'))) {
            if (host.endsWith(entry) || host == entry.mid(1))
                return true;
        } else if (!entry.isEmpty() && (host == entry || host.endsWith(QLatin1Char('.') + entry))) {
            return true;
        }
    }
    return false;
}

QList<QNetworkProxy> EnvironmentProxyFactory::queryProxy(const QNetworkProxyQuery &query)
{
    const QString host = query.peerHostName().isEmpty() ? query.url().host() : query.peerHostName();
    if (bypasses(host))
        return {QNetworkProxy(QNetworkProxy::NoProxy)};

    const QString scheme = query.protocolTag().isEmpty() ? query.url().scheme() : query.protocolTag();
    QString setting = scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? value("https_proxy")
                                                                                        : value("http_proxy");
    if (setting.isEmpty())
        setting = value("all_proxy");
    if (setting.isEmpty())
        return {QNetworkProxy(QNetworkProxy::NoProxy)};

    // Without a scheme, QUrl would take the name in "proxy.local:3128" for the scheme and find no
    // host.
    if (!setting.contains(QLatin1String("://")))
        setting.prepend(QLatin1String("http://"));
    const QUrl url(setting);
    if (!url.isValid() || url.host().isEmpty())
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    const bool socks = url.scheme().startsWith(QLatin1String("socks"), Qt::CaseInsensitive);
    QNetworkProxy proxy(socks ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, url.host(),
                        quint16(url.port(socks ? 1080 : 80)), url.userName(), url.password());
    return {proxy};
}

} // namespace app
