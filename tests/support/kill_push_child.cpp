// The pusher of the kill test: opens a database file and runs the classes
// step of a synchronisation against the back end at the given address, as
// the application would after a restart. Killed at any moment by the test.
//
//   tavelo_kill_push_child <database file> <back end base URL> <establishment id>
//
// Exit status 0 when no class waits to be sent any more, 3 otherwise, 2 on
// bad arguments.
#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/synced_table_config.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/sync_service.h"
#include "app/services/sync/sync_session.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QStringList>

#include <cstdio>

namespace {

// The signed-in establishment, as the session gives it to reads and runs.
class ChildScope : public app::SyncSession, public app::ScopeSession {
public:
    explicit ChildScope(qint64 instanceId) : m_instanceId(instanceId) {}
    bool signedIn() const override { return true; }
    quint64 sessionEpoch() const override { return 1; }
    std::optional<qint64> instanceId() const override { return m_instanceId; }
    std::optional<qint64> signedInUserInstanceId() const override { return m_instanceId; }
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }

private:
    qint64 m_instanceId;
};

int pushClasses(const QString &path, const QString &baseUrl, qint64 instanceId)
{
    ChildScope scope(instanceId);
    app::setScopeSession(&scope);
    app::AppDatabase owner(path);
    app::SqliteConnection *db = QCoro::waitFor(owner.database());

    app::ConnectivityService::Options co;
    co.baseUrl = baseUrl;
    app::ConnectivityService connectivity(co);
    app::SyncService::Options so;
    so.context.baseUrl = baseUrl;
    so.context.connectivity = [&connectivity]() { return &connectivity; };
    so.database = &owner;
    so.session = &scope;
    app::SyncService service(so);
    QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses")));

    const qint64 left =
        db->queryValue(QStringLiteral("SELECT COUNT(*) FROM classes WHERE ") + app::SyncedTableConfig::waitingCondition())
            .toLongLong();
    std::printf("classes waiting: %lld\n", left);
    app::setScopeSession(nullptr);
    return left == 0 ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    bool ok = false;
    const qint64 instanceId = args.value(3).toLongLong(&ok);
    if (args.size() != 4 || !ok) {
        std::fprintf(stderr, "usage: tavelo_kill_push_child <database> <base url> <establishment id>\n");
        return 2;
    }
    return pushClasses(args.at(1), args.at(2), instanceId);
}
