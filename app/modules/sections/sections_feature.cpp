#include "app/modules/sections/sections_feature.h"

#include "app/services/sections/section_api_service.h"

namespace app {

FeatureModule sectionsFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("sections");
    feature.syncedTables = {SectionApiService::kTable};
    feature.syncSteps = {QStringLiteral("syncSections")};
    feature.pendingGroups = {{SectionApiService::kTable, 150}};
    feature.discardTables = {SectionApiService::kTable};
    return feature;
}

} // namespace app
