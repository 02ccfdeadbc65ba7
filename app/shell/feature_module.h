#pragma once

#include "app/core/navigation/router.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace app {

// What one feature brings to the application, declared in one place: its
// routes (each with its access), and the synchronisation steps it adds to
// the run (each must stand in the engine's run order).
struct FeatureModule {
    QString name;
    std::vector<RouteDefinition> routes;
    QStringList syncSteps;
};

} // namespace app
