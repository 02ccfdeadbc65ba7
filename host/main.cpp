/*
 * Sets up the Qt application and its identity, then hands control to RunHost, whose result becomes
 * the exit status.
 */
#include "host/host_main.h"
#include "host/platform/process.h"
#include "host/version.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(host);
    // Must come before QApplication, which removes the options it recognises from argv.
    host::platform::setProcessArguments(argc, argv);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(host::version::kCompanyName));
    QApplication::setApplicationName(QString::fromLatin1(host::version::kProductName));
    QApplication::setApplicationVersion(QString::fromLatin1(host::version::kVersion));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/host/app_icon.svg")));
    // The message loop ends when the main window goes, not before.
    QApplication::setQuitOnLastWindowClosed(false);
    return host::RunHost();
}
