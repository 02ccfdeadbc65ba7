/*
 * Adds the shipped PEM root certificates to the default TLS configuration of the process, once.
 * Files that cannot be used are skipped, and one usable file is enough to count as done.
 */
#include "app/services/http/trust_roots.h"

#include "engine/engine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace app {

namespace {

// Set only after the default configuration was replaced, so a call that found no certificate
// leaves the next call free to try again.
bool g_extended = false;

QString defaultAssetsDir()
{
    if (engine::Engine *running = engine::Engine::current())
        return running->project().assetsPath();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/assets"));
}

} // namespace

QStringList TrustRoots::assetFiles()
{
    return {QStringLiteral("certs/isrgrootx1.pem"), QStringLiteral("certs/isrg-root-x2.pem")};
}

void TrustRoots::loadExtraRootCertificatesImpl(const QString &assetsDir)
{
    if (g_extended)
        return;
    const QDir dir(assetsDir.isEmpty() ? defaultAssetsDir() : assetsDir);
    // This is a copy: nothing changes for the process until setDefaultConfiguration below, which
    // must therefore come after the loop.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    bool marked = false;
    for (const QString &name : assetFiles()) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            qDebug().noquote() << "⚠️ TLS: assets/" + name << "introuvable:" << file.errorString();
            continue;
        }
        const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        if (certificates.isEmpty()) {
            qDebug().noquote() << "⚠️ TLS: assets/" + name << "illisible (aucun certificat PEM)";
            continue;
        }
        // A root the system already trusts still counts: the chain is covered.
        configuration.addCaCertificates(certificates);
        marked = true;
    }
    if (!marked)
        return;
    QSslConfiguration::setDefaultConfiguration(configuration);
    g_extended = true;
    qDebug().noquote() << "✅ TLS: racines de confiance supplémentaires chargées";
}

bool TrustRoots::isExtended()
{
    return g_extended;
}

void TrustRoots::resetForTests()
{
    // Clears the flag alone; certificates already added stay in the default configuration.
    g_extended = false;
}

} // namespace app
