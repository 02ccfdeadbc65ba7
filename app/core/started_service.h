#pragma once

#include "app/core/service_registry.h"

#include <QCoroTask>

#include <memory>

namespace app {

// The registered long-lived service T; when none is, a new one is started
// (its onInit awaited) and registered for good. For screens that may open
// before start-up registered what they read.
template<class T>
QCoro::Task<T *> startedService()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    if (T *found = registry.findOrNull<T>())
        co_return found;
    auto made = std::make_unique<T>();
    co_await made->onInit();
    co_return registry.put<T>(std::move(made));
}

} // namespace app
