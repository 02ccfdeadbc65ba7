#include "app/modules/schools/schools_feature.h"

#include "app/core/service_registry.h"
#include "app/services/schools/school_api_service.h"

namespace app {

FeatureModule schoolsFeature()
{
    FeatureModule f;
    f.name = QStringLiteral("schools");

    // Routes and menu entries of the establishments screen go here
    // (f.routes, f.menuEntries), each route with its permission key; the
    // "/schools" menu entry is declared in startup/core_feature until then.

    // One service for the screens, the pickers and the step, made at start.
    ServiceRow row;
    row.typeName = QStringLiteral("SchoolApiService");
    row.isRegistered = []() { return ServiceRegistry::instance().isRegistered<SchoolApiService>(); };
    row.run = []() -> QCoro::Task<> {
        auto service = std::make_unique<SchoolApiService>();
        co_await service->onInit();
        ServiceRegistry::instance().put<SchoolApiService>(std::move(service));
    };
    row.after = QStringLiteral("AnneeApiService");
    f.startupRows.push_back(std::move(row));

    // Written out: the declarations are read before other files' statics
    // may be ready.
    const QString table = QStringLiteral("schools");
    f.syncSteps << QStringLiteral("syncSchools");
    f.discardTables << table;
    // The linked users and their marks follow their establishment
    // (references in the schema) and are never discarded on their own.
    f.syncedTables << table << QStringLiteral("utilisateur_instance") << QStringLiteral("utilisateur_instance_sets");
    return f;
}

} // namespace app
