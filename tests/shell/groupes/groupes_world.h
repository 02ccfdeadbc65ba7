#pragma once

// What the groups screen's tests start from: a signed-in user with the
// chosen keys, a database file, the school back end of one establishment
// (its groups among the rest), the groups service registered as start-up
// registers it, and the synchronisation service that sends its writes.
#include "tests/support/feature_fixture.h"
#include "tests/support/settle.h"
#include "tests/support/school_backend.h"

#include "app/core/service_registry.h"
#include "app/modules/groupes/controllers/groupe_api_controller.h"
#include "app/services/groupes/groupe_api_service.h"
#include "app/services/sync/sync_service.h"

#include <QCoroTask>
#include <QTest>

#include <memory>

namespace groupestest {

inline QStringList allGroupeKeys()
{
    return {QStringLiteral("afficher_groupe"), QStringLiteral("créer_groupe"), QStringLiteral("modifier_groupe"),
            QStringLiteral("supprimer_groupe")};
}

struct GroupesWorld {
    explicit GroupesWorld(const QStringList &keys = allGroupeKeys(), int groups = 13)
        : school(f.backend, testsupport::FeatureFixture::kInstance, groups)
    {
        school.install();
        f.signIn(keys);
        service = f.putService<app::GroupeApiService>();
        QCoro::waitFor(service->onInit());
        f.startSync();
        f.backend.clearRequests();
    }

    // A controller as the binding makes it, told through the test's port.
    std::unique_ptr<app::GroupeApiController> controller()
    {
        auto made = std::make_unique<app::GroupeApiController>(*service);
        made->setUiPort(&f.ui);
        return made;
    }

    // The controller entered as the screen enters it, its first page read.
    std::unique_ptr<app::GroupeApiController> entered()
    {
        auto made = controller();
        QCoro::waitFor(made->refreshOnScreenEnter());
        settle(*made);
        return made;
    }

    // Nothing of the list runs any more.
    static void settle(app::GroupeApiController &c, int timeoutMs = testsupport::kSettleMs)
    {
        QVERIFY(testsupport::settleUntil([&c]() { return !c.busy(); }, timeoutMs));
    }

    int listRequests() { return f.backend.count(QStringLiteral("GET"), QStringLiteral("/groupes")); }

    // The query items of the last list request.
    QUrlQuery lastListQuery()
    {
        const auto asked = f.backend.requestsTo(QStringLiteral("GET"), QStringLiteral("/groupes"));
        return asked.isEmpty() ? QUrlQuery() : asked.last().query;
    }

    testsupport::FeatureFixture f;
    testsupport::SchoolBackend school;
    app::GroupeApiService *service = nullptr;
};

} // namespace groupestest
