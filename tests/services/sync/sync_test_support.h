#pragma once

// A fresh database file, a signed-in establishment, the fake back end and a
// connectivity service that can use it: what the engine's tests share.
#include "tests/support/fake_backend.h"
#include "tests/support/fake_connectivity_plugin.h"
#include "tests/support/temp_dir.h"

#include "app/database/app_database.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/sync_service.h"
#include "app/services/sync/sync_session.h"
#include "app/data/instance_scope.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

#include <memory>

namespace synctest {

// A signed-in session of one establishment: the scope the stores read and
// the session a run is fenced by.
class SignedIn : public app::SyncSession, public app::ScopeSession {
public:
    explicit SignedIn(qint64 instanceId) : m_instanceId(instanceId) { app::setScopeSession(this); }
    ~SignedIn() override { app::setScopeSession(nullptr); }
    std::optional<qint64> signedInUserInstanceId() const override { return m_instanceId; }
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }

    bool signedIn() const override { return m_signedIn; }
    quint64 sessionEpoch() const override { return m_epoch; }
    std::optional<qint64> instanceId() const override { return m_instanceId; }

    // As the session service does: the epoch grows, the establishment goes.
    void signOut()
    {
        ++m_epoch;
        m_signedIn = false;
        m_instanceId.reset();
        Q_EMIT fenceMoved();
    }
    // None: signed in without an establishment.
    void switchTo(std::optional<qint64> instanceId)
    {
        m_instanceId = instanceId;
        Q_EMIT fenceMoved();
        if (instanceId)
            Q_EMIT sessionStarted();
    }
    // As a sign-in does: a new session of that establishment.
    void signIn(qint64 instanceId)
    {
        m_signedIn = true;
        m_instanceId = instanceId;
        Q_EMIT sessionStarted();
    }

private:
    std::optional<qint64> m_instanceId;
    bool m_signedIn = true;
    quint64 m_epoch = 1;
};

struct Env {
    static constexpr qint64 kInstance = 7;

    Env()
        : owner(std::make_unique<app::AppDatabase>(dir.filePath(QStringLiteral("tavelo.db"))))
        , scope(kInstance)
    {
        db = QCoro::waitFor(owner->database());
        backend.start();
        app::ConnectivityService::Options o;
        o.baseUrl = backend.apiBaseUrl();
        // Room for a loaded machine: a local answer can take seconds there.
        o.probeTimeout = std::chrono::milliseconds(5000);
        o.readyProbeTimeout = std::chrono::milliseconds(5000);
        connectivity = std::make_unique<app::ConnectivityService>(o);
        QCoro::waitFor(connectivity->onInit());
        backend.clearRequests();
    }

    app::SyncService::Options options(std::optional<std::vector<app::SyncStep>> steps = std::nullopt)
    {
        app::SyncService::Options o;
        o.context.baseUrl = backend.apiBaseUrl();
        o.context.connectivity = [this]() { return connectivity.get(); };
        o.database = owner.get();
        o.steps = std::move(steps);
        o.session = &scope;
        return o;
    }

    // Every listing of `route` answers one empty page.
    void emptyList(const QString &route)
    {
        backend.on(QStringLiteral("GET"), route,
                   testsupport::ScriptedAnswer::json(
                       200, testsupport::Envelope().success(true).data(QJsonArray()).pagination(1, 50, 0)));
    }

    QVariantMap row(const QString &table, qint64 id) const
    {
        const auto rows = db->query(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {id});
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }

    testsupport::TempDir dir;
    std::unique_ptr<app::AppDatabase> owner;
    app::SqliteConnection *db = nullptr;
    SignedIn scope;
    testsupport::FakeConnectivityPlugin plugin;
    testsupport::FakeBackend backend;
    std::unique_ptr<app::ConnectivityService> connectivity;
};

} // namespace synctest
