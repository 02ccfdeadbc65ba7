#include "app/core/service_registry.h"

#include <QCoreApplication>

namespace app {

ServiceRegistry &ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    static const bool clearedWithTheApplication = []() {
        // Services hold timers, sockets and channel handlers: they must go
        // while the application object and the engine still exist, not
        // among the static destructors at exit.
        qAddPostRoutine([]() { ServiceRegistry::instance().clear(); });
        return true;
    }();
    Q_UNUSED(clearedWithTheApplication);
    return registry;
}

bool ServiceRegistry::removeKey(const QString &k)
{
    auto it = m_entries.find(k);
    if (it == m_entries.end())
        return false;
    // Keep the object alive until it is out of the table: its destructor may
    // look the registry up.
    std::shared_ptr<void> object = it->object;
    m_entries.erase(it);
    m_order.removeAll(k);
    object.reset();
    return true;
}

ServiceRegistry::Taken ServiceRegistry::takeScope(const QString &routeScope)
{
    Taken taken;
    if (routeScope.isEmpty())
        return taken;
    for (auto it = m_lazy.begin(); it != m_lazy.end();) {
        if (!it->permanent && it->scope == routeScope)
            it = m_lazy.erase(it);
        else
            ++it;
    }
    QStringList keys;
    for (auto k = m_order.crbegin(); k != m_order.crend(); ++k) {
        const auto it = m_entries.constFind(*k);
        if (it != m_entries.constEnd() && !it->permanent && it->scope == routeScope)
            keys << *k;
    }
    // Every entry is told before any goes: one may still reach another.
    for (const QString &k : std::as_const(keys)) {
        const auto it = m_entries.constFind(k);
        if (it != m_entries.constEnd() && it->routeLeft)
            it->routeLeft();
    }
    for (const QString &k : std::as_const(keys)) {
        auto it = m_entries.find(k);
        if (it == m_entries.end())
            continue;
        taken.m_objects.push_back(it->object);
        m_entries.erase(it);
        m_order.removeAll(k);
    }
    return taken;
}

void ServiceRegistry::removeScope(const QString &routeScope)
{
    Taken taken = takeScope(routeScope);
    taken.release();
}

QStringList ServiceRegistry::registeredTypeNames() const
{
    QStringList names;
    for (const QString &k : m_order)
        names << m_entries.value(k).typeName;
    return names;
}

void ServiceRegistry::clear()
{
    const QStringList order = m_order;
    for (auto k = order.crbegin(); k != order.crend(); ++k)
        removeKey(*k);
    m_lazy.clear();
    m_currentScope.clear();
}

} // namespace app
