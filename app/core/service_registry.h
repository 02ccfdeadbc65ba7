#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace app {

// Looking up a service that is not registered.
class ServiceNotFound : public std::runtime_error {
public:
    explicit ServiceNotFound(const QString &name)
        : std::runtime_error(("service not registered: " + name).toStdString())
    {
    }
};

// Options of one registration. A permanent entry stays for the whole
// process; any other entry belongs to the route whose binding registered it
// and is removed when that route leaves the navigation stack (its
// `onRouteLeft()`, when it has one, is called first).
struct RegistryOptions {
    bool permanent = true;
    QString tag;
};

// The process-wide registry of services and controllers, keyed by type (and
// an optional tag). The first registration of a key wins: a later instance
// is discarded. The registry starts each instance once, by calling its
// `onInit` without waiting for it.
class ServiceRegistry {
public:
    static ServiceRegistry &instance();

    template<class T>
    bool isRegistered(const QString &tag = {}) const
    {
        const QString k = key<T>(tag);
        return m_entries.contains(k) || m_lazy.contains(k);
    }

    // Registers `service` unless the key is taken; returns the registered instance.
    template<class T>
    T *put(std::unique_ptr<T> service, const RegistryOptions &options = {})
    {
        const QString k = key<T>(options.tag);
        auto it = m_entries.find(k);
        if (it == m_entries.end()) {
            Entry entry;
            entry.object = std::shared_ptr<void>(service.release(), [](void *p) { delete static_cast<T *>(p); });
            entry.permanent = options.permanent;
            entry.scope = options.permanent ? QString() : m_currentScope;
            entry.typeName = typeName<T>();
            if constexpr (requires(T &t) { t.onRouteLeft(); }) {
                T *made = static_cast<T *>(entry.object.get());
                entry.routeLeft = [made]() { made->onRouteLeft(); };
            }
            it = m_entries.insert(k, std::move(entry));
            m_order.append(k);
        }
        T *registered = static_cast<T *>(it->object.get());
        if (!it->started) {
            it->started = true;
            start(registered);
        }
        return registered;
    }

    // Awaits the factory, then registers what it made. A failing factory
    // registers nothing and its failure reaches the caller.
    template<class T>
    QCoro::Task<T *> putAsync(std::function<QCoro::Task<std::unique_ptr<T>>()> factory,
                              RegistryOptions options = {})
    {
        std::unique_ptr<T> made = co_await factory();
        co_return put<T>(std::move(made), options);
    }

    // The instance is made at the first look-up.
    template<class T>
    void lazyPut(std::function<std::unique_ptr<T>()> factory, const RegistryOptions &options = {})
    {
        const QString k = key<T>(options.tag);
        if (m_entries.contains(k) || m_lazy.contains(k))
            return;
        Lazy lazy;
        lazy.permanent = options.permanent;
        lazy.scope = options.permanent ? QString() : m_currentScope;
        lazy.make = [this, factory, options, scope = lazy.scope]() {
            const QString saved = m_currentScope;
            m_currentScope = scope;
            put<T>(factory(), options);
            m_currentScope = saved;
        };
        m_lazy.insert(k, std::move(lazy));
    }

    // The registered instance; throws ServiceNotFound when there is none.
    template<class T>
    T *find(const QString &tag = {})
    {
        if (T *found = findOrNull<T>(tag))
            return found;
        throw ServiceNotFound(typeName<T>() + (tag.isEmpty() ? QString() : QLatin1Char('#') + tag));
    }

    // The test seam's answer when one is set, else the registered service
    // (null when none is).
    template<class T>
    static T *seamOrRegistered(const std::function<T *()> &seam)
    {
        return seam ? seam() : instance().findOrNull<T>();
    }

    template<class T>
    T *findOrNull(const QString &tag = {})
    {
        const QString k = key<T>(tag);
        auto it = m_entries.find(k);
        if (it == m_entries.end()) {
            auto lazy = m_lazy.find(k);
            if (lazy == m_lazy.end())
                return nullptr;
            const auto make = lazy->make;
            m_lazy.erase(lazy);
            make();
            it = m_entries.find(k);
            if (it == m_entries.end())
                return nullptr;
        }
        return static_cast<T *>(it->object.get());
    }

    template<class T>
    bool remove(const QString &tag = {})
    {
        const QString k = key<T>(tag);
        const bool lazy = m_lazy.remove(k) > 0;
        return removeKey(k) || lazy;
    }

    // Entries registered while a route's binding runs belong to that route.
    void setCurrentScope(const QString &routeScope) { m_currentScope = routeScope; }
    QString currentScope() const { return m_currentScope; }
    // The entries of a route that leaves the navigation stack, told so
    // (`onRouteLeft`) and out of the registry at once, so that a binding
    // run next registers its own; they are destroyed, newest first, when
    // the returned holder goes.
    class Taken
    {
    public:
        Taken() = default;
        Taken(Taken &&) = default;
        Taken &operator=(Taken &&other)
        {
            release();
            m_objects = std::move(other.m_objects);
            return *this;
        }
        ~Taken() { release(); }
        void release()
        {
            for (std::shared_ptr<void> &object : m_objects)
                object.reset();
            m_objects.clear();
        }

    private:
        friend class ServiceRegistry;
        std::vector<std::shared_ptr<void>> m_objects;
    };
    [[nodiscard]] Taken takeScope(const QString &routeScope);
    // Takes the entries of a route that left the navigation stack and
    // destroys them, newest first.
    void removeScope(const QString &routeScope);

    // Type names of the entries, in registration order.
    QStringList registeredTypeNames() const;
    // Empties the registry (tests, and a start-up that begins anew).
    void clear();

    template<class T>
    static QString typeName()
    {
        return QString::fromLatin1(typeid(T).name());
    }

private:
    struct Entry {
        std::shared_ptr<void> object;
        bool permanent = true;
        bool started = false;
        QString scope;
        QString typeName;
        // The route that registered it left the stack.
        std::function<void()> routeLeft;
    };
    struct Lazy {
        std::function<void()> make;
        bool permanent = true;
        QString scope;
    };

    template<class T>
    static QString key(const QString &tag)
    {
        return typeName<T>() + QLatin1Char('#') + tag;
    }

    template<class T>
    static void start(T *service)
    {
        if constexpr (requires(T &t) { t.onInit(); }) {
            using Result = decltype(service->onInit());
            if constexpr (std::is_void_v<Result>) {
                service->onInit();
            } else {
                // Not awaited: a started coroutine runs on by itself.
                Result started = service->onInit();
                (void)started;
            }
        }
    }

    bool removeKey(const QString &k);

    QHash<QString, Entry> m_entries;
    QHash<QString, Lazy> m_lazy;
    QStringList m_order;
    QString m_currentScope;
};

} // namespace app
