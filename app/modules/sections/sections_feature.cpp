#include "app/modules/sections/sections_feature.h"

namespace app {

FeatureModule sectionsFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("sections");
    // A literal name: the declarations may be read while statics are still
    // being made.
    const QString sections = QStringLiteral("sections");
    feature.syncedTables = {sections};
    feature.syncSteps = {QStringLiteral("syncSections")};
    feature.pendingGroups = {{sections, 150}};
    feature.discardTables = {sections};
    return feature;
}

} // namespace app
