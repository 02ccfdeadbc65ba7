// The fake back end as a program a person can start by hand, seeded with a
// demo establishment, to try the application end to end on one machine.
// Listens on 127.0.0.1 only; the port is the first argument (default 8765).
#include "tests/support/fake_backend.h"
#include "tests/support/school_backend.h"
#include "tests/support/session_routes.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool ok = false;
    const quint16 port = argc > 1 ? QString::fromLocal8Bit(argv[1]).toUShort(&ok) : 8765;
    if (argc > 1 && !ok) {
        QTextStream(stderr) << "usage: tavelo_demo_backend [port]\n";
        return 2;
    }
    testsupport::FakeBackend backend;
    if (backend.listen(QHostAddress::LocalHost, port) != port) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    testsupport::SessionRoutes routes(backend);
    auto &state = routes.state();
    state.email = QStringLiteral("admin@horizon.gn");
    state.password = QStringLiteral("demo-2024");
    state.user = testsupport::SessionRoutes::sampleUser(1, QStringLiteral("admin"));
    state.user.insert(QStringLiteral("email"), state.email);
    state.resetInstances = QJsonArray{QJsonObject{{QStringLiteral("instance_id"), 12},
                                                  {QStringLiteral("utilisateur_id"), 1},
                                                  {QStringLiteral("nom"), QStringLiteral("Groupe Scolaire Horizon")}}};
    // The establishment of the demo account, with a full data set for a
    // synchronisation.
    const qint64 instanceId = state.user.value(QStringLiteral("instance_id")).toInteger();
    testsupport::SchoolBackend school(backend, instanceId);
    school.install();
    QTextStream(stdout) << "Demo back end on http://127.0.0.1:" << port << "/api\n"
                        << "Sign in with " << state.email << " / " << state.password << "\n";
    return app.exec();
}
