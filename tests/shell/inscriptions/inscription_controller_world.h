#pragma once

// The set-up every enrolment controller test starts from: the enrolment and
// students services on the fixture's fake back end, and the controller
// started as its route starts it.
#include "tests/shell/inscriptions/inscription_controller_access.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/settle.h"

#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/services/inscriptions/inscription_api_service.h"

#include <QCoroTask>
#include <QSettings>
#include <QTest>

#include <memory>

namespace inscription_controller_world {

// Registers the enrolment service with its preferences in the fixture's
// temporary folder, so no test reads another's; `init` runs its start.
inline app::InscriptionApiService *putInscriptionService(testsupport::FeatureFixture &f, bool init = true)
{
    app::InscriptionApiService::Options options;
    const QString prefs = f.dir.filePath(QStringLiteral("prefs.ini"));
    options.openPreferences = [prefs]() { return std::make_unique<QSettings>(prefs, QSettings::IniFormat); };
    auto made = std::make_unique<app::InscriptionApiService>(f.restContext(), f.database.get(), options);
    if (init)
        QCoro::waitFor(made->onInit());
    return app::ServiceRegistry::instance().put<app::InscriptionApiService>(std::move(made));
}

// The enrolment service (started) and the students service.
inline app::InscriptionApiService *putEnrolmentServices(testsupport::FeatureFixture &f)
{
    app::InscriptionApiService *service = putInscriptionService(f);
    f.putService<app::EleveApiService>();
    return service;
}

// Starts the controller on the fixture's UI port at desktop width, reads its
// rights, lets the start's loads settle and forgets their notices and
// requests, so a test sees only what it does.
inline void startController(testsupport::FeatureFixture &f, app::InscriptionApiController &controller)
{
    controller.setUiPort(&f.ui);
    controller.onInit(1280);
    QCoro::waitFor(controller.refreshInscriptionPermissions());
    QTest::qWait(150);
    testsupport::settleUntil([&controller]() { return app::InscriptionApiControllerTestAccess::idle(controller); });
    f.ui.notices.clear();
    f.backend.clearRequests();
}

} // namespace inscription_controller_world
