#pragma once

// What the users screens' tests share: the feature fixture (a database
// file, the fake back end, a session with the keys chosen), the school's
// accounts on the back end with its roles, the users service registered as
// start-up does and the synchronisation service that sends what it stores.
#include "tests/support/feature_fixture.h"
#include "tests/support/settle.h"
#include "tests/support/school_backend.h"

#include "app/core/service_registry.h"
#include "app/modules/users/controllers/users_api_controller.h"
#include "app/services/sync/sync_service.h"
#include "app/services/users/user_api_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

#include <memory>

namespace usersui {

struct UsersScreenEnv
{
    // The school's accounts are 501 and up.
    static constexpr qint64 kFirstUser = 501;

    static QStringList allRights()
    {
        return {QStringLiteral("afficher_utilisateur"), QStringLiteral("créer_utilisateur"),
                QStringLiteral("modifier_utilisateur"), QStringLiteral("supprimer_utilisateur"),
                QStringLiteral("activate_utilisateur"), QStringLiteral("afficher_enseignant"),
                QStringLiteral("créer_enseignant"),     QStringLiteral("modifier_enseignant"),
                QStringLiteral("supprimer_enseignant")};
    }

    explicit UsersScreenEnv(const QStringList &keys, int accounts = 40, std::optional<qint64> signedInId = std::nullopt)
    {
        school = std::make_unique<testsupport::SchoolBackend>(f.backend, testsupport::FeatureFixture::kInstance, accounts);
        school->install();
        const qint64 instance = testsupport::FeatureFixture::kInstance;
        const QJsonArray roles{QJsonObject{{"id", 1}, {"nom", "Admin"}, {"instance_id", instance}},
                               QJsonObject{{"id", 2}, {"nom", "Enseignant"}, {"instance_id", instance}},
                               QJsonObject{{"id", 3}, {"nom", "Parent"}, {"instance_id", instance}},
                               QJsonObject{{"id", 4}, {"nom", "Comptable"}, {"instance_id", instance}},
                               QJsonObject{{"id", 5}, {"nom", "Secrétaire"}, {"instance_id", instance}}};
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/users/roles"),
                     testsupport::ScriptedAnswer::json(200, testsupport::Envelope().success(true).data(roles)));
        if (signedInId)
            f.routes->state().user.insert(QStringLiteral("id"), *signedInId);
        f.signIn(keys);
        auto made = std::make_unique<app::UserApiService>(f.restContext(), f.database.get());
        QCoro::waitFor(made->onInit());
        service = app::ServiceRegistry::instance().put<app::UserApiService>(std::move(made));
        app::SyncService::Options options;
        options.context = f.restContext();
        options.database = f.database.get();
        // Room for a loaded machine: a local answer can take seconds there.
        options.requestTimeout = std::chrono::milliseconds(10000);
        sync = std::make_unique<app::SyncService>(options);
        f.backend.clearRequests();
    }

    ~UsersScreenEnv()
    {
        sync.reset();
        app::ServiceRegistry::instance().clear();
    }

    UsersScreenEnv(const UsersScreenEnv &) = delete;
    UsersScreenEnv &operator=(const UsersScreenEnv &) = delete;

    std::unique_ptr<app::UsersApiController> controller(app::UsersMode mode)
    {
        auto made = std::make_unique<app::UsersApiController>(mode, *service);
        made->setUiPort(&f.ui);
        return made;
    }

    // The school's first page of 30, answered `delayMs` late.
    testsupport::ScriptedAnswer slowFirstPage(int delayMs) const
    {
        const QJsonArray all = school->rows(QStringLiteral("/users"));
        QJsonArray page;
        for (int i = 0; i < 30 && i < all.size(); ++i)
            page.append(all.at(i));
        return testsupport::ScriptedAnswer::json(
                   200, testsupport::Envelope().success(true).data(page).pagination(1, 30, int(all.size())))
            .withDelay(delayMs);
    }

    // The controller has nothing running any more.
    static void waitIdle(app::UsersApiController &c, int timeoutMs = testsupport::kSettleMs)
    {
        const auto idle = [&c]() { return !c.busy() && !c.isLoading() && !c.isRefreshing() && !c.isLoadingMore(); };
        if (!testsupport::settleUntil(idle, timeoutMs))
            QFAIL("the users list did not settle");
        // The last answer may still be on its way to the screen.
        QTest::qWait(30);
        if (!testsupport::settleUntil(idle, timeoutMs))
            QFAIL("the users list did not settle");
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

    testsupport::FeatureFixture f;
    std::unique_ptr<testsupport::SchoolBackend> school;
    app::UserApiService *service = nullptr;
    std::unique_ptr<app::SyncService> sync;
};

} // namespace usersui
