#pragma once

// What the session tests share: the fake back end with the session routes,
// the fake secure storage and connectivity plug-ins, a connectivity service
// pointed at the back end, and a session service built on all of them.
#include "tests/support/fake_backend.h"
#include "tests/support/fake_connectivity_plugin.h"
#include "tests/support/fake_secure_storage.h"
#include "tests/support/session_routes.h"
#include "tests/support/settle.h"

#include "app/data/models/user.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/services/session/session_refresher.h"
#include "app/services/session/user_assignment_store.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonDocument>
#include <QTest>

#include <memory>

namespace sessiontest {

// The assigned classes and groups, kept in memory.
class MemoryAssignments : public app::UserAssignmentStore {
public:
    QHash<qint64, QList<qint64>> classes;
    QHash<qint64, QList<qint64>> groups;
    bool fail = false;

    QCoro::Task<bool> replaceClasseIds(qint64 user, const QList<qint64> &ids, std::optional<qint64>, bool) override
    {
        if (fail)
            co_return false;
        classes.insert(user, ids);
        co_return true;
    }
    QCoro::Task<bool> replaceGroupeIds(qint64 user, const QList<qint64> &ids, std::optional<qint64>, bool) override
    {
        if (fail)
            co_return false;
        groups.insert(user, ids);
        co_return true;
    }
    QCoro::Task<std::optional<QList<qint64>>> classeIds(qint64 user) override
    {
        if (fail)
            co_return std::nullopt;
        co_return classes.value(user);
    }
    QCoro::Task<std::optional<QList<qint64>>> groupeIds(qint64 user) override
    {
        if (fail)
            co_return std::nullopt;
        co_return groups.value(user);
    }
};

class SessionFixture {
public:
    SessionFixture()
    {
        QVERIFY(backend.start());
        routes = std::make_unique<testsupport::SessionRoutes>(backend);
        options.baseUrl = backend.apiBaseUrl();
        options.observeLifecycle = false;
        options.translate = &app::HttpErrorFormatter::frenchText;
        options.assignments = &assignments;
        options.connectivity = [this]() { return connectivity.get(); };
        options.navigateReplacingAll = [this](const QString &route) { navigations << route; };
    }

    // A connectivity service that has seen the network and probed the back
    // end; `reachable` false marks the back end unreachable afterwards.
    void connect(bool reachable = true)
    {
        app::ConnectivityService::Options o;
        o.baseUrl = backend.apiBaseUrl();
        // Room for a loaded machine: a local answer can take seconds there.
        o.probeTimeout = std::chrono::milliseconds(5000);
        connectivity = std::make_unique<app::ConnectivityService>(o);
        QCoro::waitFor(connectivity->onInit());
        if (!reachable)
            connectivity->markServerUnreachable();
        backend.clearRequests();
    }

    app::JwtApiService *make()
    {
        session = std::make_unique<app::JwtApiService>(options);
        return session.get();
    }

    // make(), then the start hook.
    app::JwtApiService *start()
    {
        make();
        QCoro::waitFor(session->onInit());
        return session.get();
    }

    // Lets the first heartbeat of a signed-in start be answered, then forgets
    // the requests seen so far.
    void settle()
    {
        if (session && session->isLoggedIn() && connectivity && connectivity->canUseRemoteApi())
            QTRY_VERIFY_WITH_TIMEOUT(backend.count(QStringLiteral("POST"), QStringLiteral("/auth/heartbeat")) >= 1,
                                     testsupport::kSettleMs);
        QVERIFY(testsupport::settleUntil([this]() {
            return !session || (!session->refresher().isHeartbeatInFlight() && !session->refresher().isRefreshing());
        }));
        backend.clearRequests();
    }

    // A stored session as a previous run leaves it.
    void storeSession(const QString &token, bool withUser = true)
    {
        storage.values.insert(QStringLiteral("jwt_token"), token);
        if (withUser) {
            const app::User user = app::User::fromJson(routes->state().user);
            storage.values.insert(QStringLiteral("jwt_user_data"),
                                  QString::fromUtf8(app::JwtApiService::userToStorageJson(user)));
        }
        storage.values.insert(QStringLiteral("jwt_permission_keys"), QStringLiteral("[\"afficher_classe\"]"));
        storage.values.insert(QStringLiteral("jwt_permissions_full_access"), QStringLiteral("0"));
        storage.values.insert(QStringLiteral("jwt_device_id"), QStringLiteral("3f2c8a4e-1b7d-4c1e-9a55-2e0f6b9d7c11"));
    }

    // Signs in through the back end.
    QVariantMap signIn()
    {
        app::LoginCredentials credentials;
        credentials.email = routes->state().email;
        credentials.password = routes->state().password;
        return QCoro::waitFor(session->login(credentials));
    }

    QJsonObject storedObject(const QString &key) const
    {
        return QJsonDocument::fromJson(storage.value(key).toUtf8()).object();
    }

    testsupport::FakeBackend backend;
    std::unique_ptr<testsupport::SessionRoutes> routes;
    testsupport::FakeSecureStorage storage;
    testsupport::FakeConnectivityPlugin plugin;
    MemoryAssignments assignments;
    std::unique_ptr<app::ConnectivityService> connectivity;
    app::JwtApiService::Options options;
    std::unique_ptr<app::JwtApiService> session;
    QStringList navigations;
};

} // namespace sessiontest
