// Shared main of the test executables: an offscreen Qt application, then
// every registered test class.
#include "tests/support/test_registry.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests never touch the user's own settings and data folders.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brindel"));
    QApplication::setApplicationName(QStringLiteral("TaveloTests"));
    return testsupport::runRegisteredTests(argc, argv);
}
