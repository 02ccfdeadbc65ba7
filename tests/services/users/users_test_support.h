#pragma once

// What the users service's tests share: a database file of an establishment
// signed in, the school's back end with its accounts, the users service
// registered as start-up does, and the synchronisation service whose users
// step sends what the service stores.
#include "tests/support/settle.h"
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/school_backend.h"

#include "app/core/service_registry.h"
#include "app/services/sync/user_sync_steps.h"
#include "app/services/users/user_api_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>

#include <memory>

namespace userstest {

struct UsersEnv
{
    // The seeded accounts are 501 to 500 + rows.
    static constexpr qint64 kFirstSeededUser = 501;

    explicit UsersEnv(int rows = 6)
    {
        school = std::make_unique<testsupport::SchoolBackend>(env.backend, synctest::Env::kInstance, rows);
        school->install();
        app::RestContext context;
        context.baseUrl = env.backend.apiBaseUrl();
        context.connectivity = [this]() { return env.connectivity.get(); };
        auto made = std::make_unique<app::UserApiService>(context, env.owner.get());
        QCoro::waitFor(made->onInit());
        service = app::ServiceRegistry::instance().put<app::UserApiService>(std::move(made));
        app::SyncService::Options options = env.options();
        // Room for a loaded machine: a local answer can take seconds there.
        options.requestTimeout = std::chrono::milliseconds(10000);
        sync = std::make_unique<app::SyncService>(options);
        env.backend.clearRequests();
    }

    ~UsersEnv()
    {
        sync.reset();
        app::ServiceRegistry::instance().clear();
    }

    UsersEnv(const UsersEnv &) = delete;
    UsersEnv &operator=(const UsersEnv &) = delete;

    void goOffline() { env.connectivity->markServerUnreachable(); }
    void goOnline() { env.connectivity->markServerReachable(); }

    // The users step, as a run starts it.
    bool runUsersStep() { return QCoro::waitFor(sync->runStepExclusive(app::UserSyncSteps::kStep)); }

    static app::UserApiService::UserInput input(const QString &nom, const QString &email, const QString &telephone,
                                               qint64 roleId = 2)
    {
        app::UserApiService::UserInput in;
        in.nom = nom;
        in.prenom = QStringLiteral("Mariama");
        in.email = email;
        in.telephone = telephone;
        in.adresse = QStringLiteral("Kipé, Ratoma");
        in.roleId = roleId;
        return in;
    }

    QVariantMap user(qint64 id) const { return env.row(QStringLiteral("users"), id); }
    QList<qint64> classesOf(qint64 id) const { return linksOf(QStringLiteral("utilisateur_classe"), QStringLiteral("classe_id"), id); }
    QList<qint64> groupesOf(qint64 id) const { return linksOf(QStringLiteral("utilisateur_groupe"), QStringLiteral("groupe_id"), id); }
    QList<qint64> linksOf(const QString &table, const QString &column, qint64 id) const
    {
        QList<qint64> ids;
        for (const QVariantMap &row :
             env.db->query(QStringLiteral("SELECT %1 FROM %2 WHERE utilisateur_id = ? ORDER BY %1").arg(column, table),
                           {id}))
            ids << row.value(column).toLongLong();
        return ids;
    }
    int count(const QString &sql) const { return env.db->queryValue(sql).toInt(); }

    // A user stored as the back end's row.
    void storeSynced(qint64 id, const QString &email, const QString &updatedAt = QStringLiteral("2024-01-10T08:00:00"))
    {
        env.db->execute(QStringLiteral("INSERT INTO users (id, code, nom, prenom, telephone, email, role_id, instance_id, "
                                       "is_deleted, created_at, updated_at, synced_at, sync_status) "
                                       "VALUES (?, ?, 'Local', 'Ancien', ?, ?, 2, ?, 0, ?, ?, ?, 'synced')"),
                        {id, QStringLiteral("EMP-%1").arg(id), QStringLiteral("6690%1").arg(id, 5, 10, QLatin1Char('0')),
                         email, synctest::Env::kInstance, updatedAt, updatedAt, updatedAt});
    }

    // The background work of the last reads (page caches) is done.
    static void settle(int ms = 300)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        testsupport::settleNetwork();
    }

    synctest::Env env;
    std::unique_ptr<testsupport::SchoolBackend> school;
    app::UserApiService *service = nullptr;
    std::unique_ptr<app::SyncService> sync;
};

} // namespace userstest
