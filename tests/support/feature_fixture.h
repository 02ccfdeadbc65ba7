#pragma once

// What a feature's tests start from: a fresh database file, the fake back
// end with the session routes and any declared resources, a user signed in
// through the real session service with the permission keys the test
// chooses, a connectivity service that has probed the back end, a
// synchronisation service running the feature's steps, and the UI port the
// controllers talk to. Header only: it is compiled into the suites that link
// the application.
#include "tests/support/fake_backend.h"
#include "tests/support/fake_connectivity_plugin.h"
#include "tests/support/fake_secure_storage.h"
#include "tests/support/fake_ui_port.h"
#include "tests/support/paged_resource.h"
#include "tests/support/session_routes.h"
#include "tests/support/settle.h"
#include "tests/support/temp_dir.h"

#include "app/core/service_registry.h"
#include "app/database/app_database.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/session/jwt_api_service.h"
#include "app/services/session/session_refresher.h"
#include "app/services/sync/sync_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QTest>

#include <list>
#include <memory>

namespace testsupport {

class FeatureFixture {
public:
    FeatureFixture()
        : database(std::make_unique<app::AppDatabase>(dir.filePath(QStringLiteral("tavelo.db"))))
    {
        QCoro::waitFor(database->database());
        QVERIFY(backend.start());
        routes = std::make_unique<SessionRoutes>(backend);
        app::ConnectivityService::Options o;
        o.baseUrl = backend.apiBaseUrl();
        // Room for a loaded machine: a local answer can take seconds there.
        o.probeTimeout = std::chrono::milliseconds(5000);
        o.readyProbeTimeout = std::chrono::milliseconds(5000);
        connectivity = std::make_unique<app::ConnectivityService>(o);
        QCoro::waitFor(connectivity->onInit());
    }

    ~FeatureFixture()
    {
        sync.reset();
        // The registry owns the session service.
        app::ServiceRegistry::instance().clear();
    }

    FeatureFixture(const FeatureFixture &) = delete;
    FeatureFixture &operator=(const FeatureFixture &) = delete;

    // The establishment the signed-in user works in (SessionRoutes' user).
    static constexpr qint64 kInstance = 12;

    // A resource of the fake back end (see PagedResource).
    PagedResource &declare(const QString &route, const QStringList &searchFields, const QStringList &filterFields)
    {
        resources.emplace_back(backend, route, searchFields, filterFields);
        return resources.back();
    }

    // Signs in through the back end with exactly `keys` as the user's
    // permission keys and registers the session service, as start-up does.
    app::JwtApiService *signIn(const QStringList &keys)
    {
        routes->state().permissions = keys;
        app::JwtApiService::Options options;
        options.baseUrl = backend.apiBaseUrl();
        options.observeLifecycle = false;
        options.connectivity = [this]() { return connectivity.get(); };
        options.navigateReplacingAll = [](const QString &) {};
        auto made = std::make_unique<app::JwtApiService>(options);
        QCoro::waitFor(made->onInit());
        app::LoginCredentials credentials;
        credentials.email = routes->state().email;
        credentials.password = routes->state().password;
        const QVariantMap answer = QCoro::waitFor(made->login(credentials));
        if (!answer.value(QStringLiteral("success")).toBool())
            qWarning("FeatureFixture: the sign-in failed");
        session = made.get();
        // Watched before the registry takes it: a registry that already
        // holds a session drops this one at once.
        QPointer<app::JwtApiService> signedIn(session);
        app::ServiceRegistry::instance().put<app::JwtApiService>(std::move(made));
        // The sign-in's own heartbeat is answered before the count starts: on
        // a loaded machine it could otherwise land in the test's requests,
        // or be answered after a later refresh, with a token gone stale.
        if (!settleUntil([&signedIn]() { return !signedIn || !signedIn->refresher().isHeartbeatInFlight(); }))
            qWarning("FeatureFixture: the sign-in's requests did not settle");
        backend.clearRequests();
        return session;
    }

    // What a feature service is given: this back end, the signed-in
    // session, this connectivity service.
    app::RestContext restContext()
    {
        app::RestContext context;
        context.baseUrl = backend.apiBaseUrl();
        context.session = [this]() -> app::TokenSource * { return session; };
        context.connectivity = [this]() { return connectivity.get(); };
        return context;
    }

    // A feature service on this back end and database, registered as
    // start-up does.
    template<class Service>
    Service *putService()
    {
        return app::ServiceRegistry::instance().put<Service>(std::make_unique<Service>(restContext(), database.get()));
    }

    // The synchronisation service with only `steps` in its run (none given:
    // the whole run order), fenced by the registered session. It installs
    // itself as the row pusher.
    // How long the synchronisation client waits for an answer. Room for a
    // loaded machine: a local answer can take seconds there.
    std::chrono::milliseconds syncRequestTimeout{10000};

    app::SyncService &startSync(std::optional<std::vector<app::SyncStep>> steps = std::nullopt)
    {
        app::SyncService::Options o;
        o.context = restContext();
        o.database = database.get();
        o.steps = std::move(steps);
        o.requestTimeout = syncRequestTimeout;
        sync = std::make_unique<app::SyncService>(o);
        return *sync;
    }

    // The back end stops answering as far as the program knows (the next
    // request that gets through marks it reachable again).
    void goOffline() { connectivity->markServerUnreachable(); }
    void goOnline() { connectivity->markServerReachable(); }

    QVariantMap row(const QString &table, qint64 id)
    {
        app::SqliteConnection *db = QCoro::waitFor(database->database());
        const auto rows = db->query(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {id});
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }

    TempDir dir;
    std::unique_ptr<app::AppDatabase> database;
    FakeSecureStorage storage;
    FakeConnectivityPlugin plugin;
    FakeBackend backend;
    std::unique_ptr<SessionRoutes> routes;
    std::list<PagedResource> resources;
    std::unique_ptr<app::ConnectivityService> connectivity;
    app::JwtApiService *session = nullptr;
    std::unique_ptr<app::SyncService> sync;
    FakeUiPort ui;
};

} // namespace testsupport
