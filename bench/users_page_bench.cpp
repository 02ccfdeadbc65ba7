// A page change of the users table over 2,000 users on the school's fake
// back end, as the users screen forces it: the users step (the waiting
// edits pushed, then the reconciliation in pages of 200, every user stored
// under the conflict rule), then the page read. Printed beside the back
// end's raw rate for the same list requests through the same client.
#include "tests/support/fake_backend.h"
#include "tests/support/school_backend.h"

#include "app/core/service_registry.h"
#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/sync_service.h"
#include "app/services/sync/sync_session.h"
#include "app/services/users/user_api_service.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds a fake school with 2,000 users, mirrors it into a temporary local database, makes some
// edits while marked offline, then times one page change. The steps in run() depend on their
// order: the first sync fills the table that the edits change, and the server must be marked
// reachable again before anything is timed. The raw list requests go through the same RestContext
// as the users service, which makes the two times comparable. The closing queries read the local
// table to show whether the edits got through.
constexpr int kUsers = 2000;
// The users with ids 1 to 20 are the ones edited offline.
constexpr int kEdited = 20;
constexpr qint64 kInstance = 1;

// A session that stays signed in to one establishment with an unchanging epoch, so nothing in the
// run sees a change of user. The two scoped lists are absent rather than empty.
class BenchScope : public app::SyncSession, public app::ScopeSession {
public:
    bool signedIn() const override { return true; }
    quint64 sessionEpoch() const override { return 1; }
    std::optional<qint64> instanceId() const override { return kInstance; }
    std::optional<qint64> signedInUserInstanceId() const override { return kInstance; }
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }
};

// Derives the whole user from its id, so runs work on the same data. Ids divisible by 3 are
// teachers with two classes, the others parents with none.
QJsonObject benchUser(qint64 id)
{
    const bool teacher = id % 3 == 0;
    QJsonArray classes;
    // The two class ids are neighbours in the range 1 to 6 and wrap round: user 3 gets 4 and 5,
    // user 15 gets 4 and 5 again, user 6 gets 1 and 2.
    if (teacher)
        classes = QJsonArray{QJsonObject{{"id", 1 + id % 6}, {"nom", "6ème année A"}},
                             QJsonObject{{"id", 1 + (id + 1) % 6}, {"nom", "7ème année A"}}};
    // The padding keeps uuid and telephone at a fixed length and unique: id 42 gives a uuid ending
    // in 000000000042 and the number 620000042.
    return QJsonObject{{"id", id},
                       {"uuid", QStringLiteral("b0000000-0000-4000-8000-%1").arg(id, 12, 10, QLatin1Char('0'))},
                       {"code", QStringLiteral("USR-%1").arg(id)},
                       {"nom", "Diallo"},
                       {"prenom", "Aïssatou"},
                       {"email", QStringLiteral("compte%1@horizon.gn").arg(id)},
                       {"telephone", QStringLiteral("62%1").arg(id, 7, 10, QLatin1Char('0'))},
                       {"adresse", "Kipé, Ratoma"},
                       {"genre", id % 2 ? "Feminin" : "Masculin"},
                       {"role_id", teacher ? 2 : 3},
                       {"role", QJsonObject{{"id", teacher ? 2 : 3}, {"nom", teacher ? "Enseignant" : "Parent"}}},
                       {"instance_id", kInstance},
                       {"instance", QJsonObject{{"id", kInstance}, {"nom", "Groupe Scolaire Horizon"}}},
                       {"is_valide", 1},
                       {"status_compte", true},
                       {"classes", classes},
                       {"groupes", QJsonArray()},
                       {"created_at", "2026-09-01T08:00:00.000000Z"},
                       {"updated_at", "2026-09-01T08:00:00.000000Z"}};
}

// Fetches the pages 1 to requests one after the other and returns the elapsed seconds; the answers
// are not looked at.
QCoro::Task<double> rawRate(app::SyncRestClient *raw, int requests)
{
    QElapsedTimer timer;
    timer.start();
    for (int page = 1; page <= requests; ++page) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("page"), QString::number(page));
        // The caller works out the number of pages from kReconcilePageSize while the size is
        // written out here, so the two have to change together.
        query.addQueryItem(QStringLiteral("per_page"), QStringLiteral("200"));
        query.addQueryItem(QStringLiteral("instance_id"), QString::number(kInstance));
        auto result = co_await raw->request(app::HttpRequest::get(QStringLiteral("/users"), query));
        (void)result;
    }
    co_return timer.nsecsElapsed() / 1e9;
}

// What the users screen runs on a page change: the step, then the page.
QCoro::Task<double> pageChange(app::UserApiService *users, int *shown)
{
    QElapsedTimer timer;
    timer.start();
    // The edits go out before the reconciliation, so that the server's list already holds them
    // when it is compared with the local rows.
    co_await users->syncPendingLocalUsers();
    co_await users->reconcileLocalUsersWithServer();
    app::UserApiService::UserQuery query;
    query.page = 2;
    // The push was awaited just above, so the read is asked not to repeat it.
    query.skipPendingSync = true;
    const app::UserApiService::UserList list = co_await users->getUsers(query);
    *shown = int(list.page.items.size());
    co_return timer.nsecsElapsed() / 1e9;
}

// Must run while connectivity is marked unreachable, or the updates would not be left waiting. The
// last name changes, for instance from Diallo to Diallo-5, while email and telephone repeat the
// values of benchUser().
QCoro::Task<void> editOffline(app::UserApiService *users)
{
    for (qint64 id = 1; id <= kEdited; ++id) {
        app::UserApiService::UserInput in;
        in.nom = QStringLiteral("Diallo-%1").arg(id);
        in.prenom = QStringLiteral("Aïssatou");
        in.email = QStringLiteral("compte%1@horizon.gn").arg(id);
        in.telephone = QStringLiteral("62%1").arg(id, 7, 10, QLatin1Char('0'));
        // Teachers among the edited ids, such as 3 and 6, change role here too, since benchUser()
        // gave them role 2.
        in.roleId = 3;
        co_await users->updateUser(id, in);
    }
}

void run()
{
    testsupport::FakeBackend backend;
    backend.start();
    testsupport::SchoolBackend school(backend, kInstance, 6);
    school.install();
    // The school's own seeded accounts (501 to 506) are among these ids:
    // exactly 2,000 users.
    for (qint64 id = 1; id <= kUsers; ++id)
        school.putRow(QStringLiteral("/users"), benchUser(id));

    BenchScope scope;
    app::setScopeSession(&scope);
    QTemporaryDir dir;
    app::AppDatabase owner(dir.filePath(QStringLiteral("tavelo.db")));
    // Opens the database now, so that the cost of opening it stays out of the timed part.
    QCoro::waitFor(owner.database());

    app::ConnectivityService::Options co;
    co.baseUrl = backend.apiBaseUrl();
    app::ConnectivityService connectivity(co);
    QCoro::waitFor(connectivity.onInit());
    // Sets the state by hand after the initialisation, so the first sync does not hang on what a
    // connection check found.
    connectivity.markServerReachable();
    app::RestContext context;
    context.baseUrl = backend.apiBaseUrl();
    context.connectivity = [&connectivity]() { return &connectivity; };

    auto made = std::make_unique<app::UserApiService>(context, &owner);
    // The registry takes over the service, and users is a plain pointer that stays valid until the
    // registry is cleared at the end.
    app::UserApiService *users = app::ServiceRegistry::instance().put<app::UserApiService>(std::move(made));
    app::SyncService::Options so;
    so.context = context;
    so.database = &owner;
    so.session = &scope;
    app::SyncService service(so);

    // The table as a first run leaves it, then some edits made offline.
    QCoro::waitFor(service.runStepExclusive(app::UserApiService::kSyncStep));
    // The back end itself keeps running; marking it unreachable is what keeps the edits local.
    connectivity.markServerUnreachable();
    QCoro::waitFor(editOffline(users));
    connectivity.markServerReachable();

    // Rounds up, so a last partial page is counted: at 200 a page, 2000 users need 10 requests and
    // 2001 would need 11.
    const int pages = (kUsers + app::UserApiService::kReconcilePageSize - 1) / app::UserApiService::kReconcilePageSize;
    app::SyncRestClient raw(context);
    const double rawSeconds = QCoro::waitFor(rawRate(&raw, pages));

    // Forgets the requests of the first sync and of the raw measurement, so the printed count
    // belongs to the page change.
    backend.clearRequests();
    int shown = 0;
    const double seconds = QCoro::waitFor(pageChange(users, &shown));
    app::SqliteConnection *db = QCoro::waitFor(owner.database());
    const qint64 live = db->queryValue(QStringLiteral("SELECT COUNT(*) FROM users WHERE is_deleted = 0")).toLongLong();
    // Rows still not synced after the page change; 0 means the edits were all settled.
    const qint64 waiting = db->queryValue(QStringLiteral("SELECT COUNT(*) FROM users WHERE sync_status != 'synced'")).toLongLong();

    std::printf("fake back end, raw GET /users (200 a page): %d requests in %.3f s = %.0f req/s\n", pages, rawSeconds,
                pages / rawSeconds);
    // The number of edits printed is the constant, not a count of what the server received; the
    // waiting figure shows whether they went through. The request count takes in both the push and
    // the list pages.
    std::printf("users page change over %d users: %d edits pushed, %d requests, page of %d shown in %.3f s "
                "(%s 1 s; %lld live, %lld waiting)\n",
                kUsers, kEdited, int(backend.requests().size()), shown, seconds, seconds < 1.0 ? "under" : "OVER",
                live, waiting);
    // The registered service holds a pointer to owner, a local variable, so it is destroyed here
    // while the database still exists.
    app::ServiceRegistry::instance().clear();
    app::setScopeSession(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    // Debug logging is turned off before the application starts, so that writing log lines does
    // not weigh on the times.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QCoreApplication application(argc, argv);
    run();
    return 0;
}
