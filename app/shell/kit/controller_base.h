#pragma once

#include "app/core/service_registry.h"
#include "app/database/sqlite/sqlite_error.h"
#include "app/services/permissions/permission_flags.h"
#include "app/shell/kit/ui_port.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace app {

namespace detail {
// What receives a task's value.
template<class T>
struct DeliveryOf
{
    using type = std::function<void(T)>;
};
template<>
struct DeliveryOf<void>
{
    using type = std::function<void()>;
};
} // namespace detail

// What every screen controller shares: a busy flag, the permission flags of
// its resource, the UI port, the service lookup, and the guard that keeps a
// finished task from touching a controller that is gone or whose route was
// left (`close()`): nothing is written after that.
class ControllerBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canView READ canView NOTIFY permissionsChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY permissionsChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY permissionsChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY permissionsChanged)
public:
    explicit ControllerBase(QObject *parent = nullptr);
    ~ControllerBase() override;

    bool busy() const { return m_busyCount > 0; }
    const PermissionFlags &permissions() const { return m_permissions; }
    bool canView() const { return m_permissions.view; }
    bool canCreate() const { return m_permissions.create; }
    bool canEdit() const { return m_permissions.edit; }
    bool canDelete() const { return m_permissions.remove; }
    bool canExport() const { return m_permissions.exportData(); }
    void setPermissions(const PermissionFlags &flags);
    // The flags of a resource ("classes") from the signed-in user's keys.
    void readPermissionsOf(const QString &resource);

    // The port given, else the installed one.
    UiPort &ui() const { return m_ui ? *m_ui : UiPort::current(); }
    void setUiPort(UiPort *port) { m_ui = port; }

    template<class T>
    static T *service(const QString &tag = {})
    {
        return ServiceRegistry::instance().findOrNull<T>(tag);
    }

    // The route was left: later answers are dropped.
    void close();
    bool closed() const { return m_closed; }
    // The registry calls it when the route whose binding registered this
    // controller leaves the navigation stack.
    void onRouteLeft() { close(); }

    // Runs `task`; `then` gets its value only while this controller lives
    // and is open. When the local database fails under it, the busy flag
    // comes down all the same and a write's `then` gets a red refusal made
    // here (LocalStorageFailure); any other task's failure is said in red.
    template<class T, class Then>
    void whenDone(QCoro::Task<T> &&task, Then then)
    {
        deliver(std::move(task), std::move(then), false);
    }
    // The same, with the busy flag up while the task runs.
    template<class T, class Then>
    void whileBusy(QCoro::Task<T> &&task, Then then)
    {
        beginBusy();
        deliver(std::move(task), std::move(then), true);
    }

    void beginBusy();
    void endBusy();

    // Awaits a write: when the local database fails under it, the write
    // ends as a red refusal made here (nothing sent) instead of leaving the
    // caller waiting for ever.
    template<class R>
    static QCoro::Task<R> storing(QCoro::Task<R> task)
    {
        static_assert(LocalStorageFailure<R>::known, "storing() takes a write's result");
        std::optional<R> value;
        try {
            value = co_await std::move(task);
        } catch (const SqliteError &error) {
            noteLocalStorageFailure(error);
        }
        if (value)
            co_return std::move(*value);
        co_return LocalStorageFailure<R>::value();
    }

    // For a coroutine that must stay one task (its caller awaits it): true
    // while the controller lives and is open. Taken before a co_await and
    // tested after it.
    class Guard
    {
    public:
        explicit Guard(const ControllerBase *controller) : m_controller(controller) {}
        explicit operator bool() const { return m_controller && !m_controller->closed(); }

    private:
        QPointer<const ControllerBase> m_controller;
    };
    Guard guard() const { return Guard(this); }

Q_SIGNALS:
    void busyChanged(bool busy);
    void permissionsChanged();
    void closedChanged();

private:
    // A callback of fixed arity: QCoro asks whether it can be called with
    // no argument, which a variadic generic lambda cannot answer without
    // failing to compile for a task with a value.
    template<class T, class Then>
    void deliver(QCoro::Task<T> &&task, Then then, bool busy)
    {
        // Held as a std::function: a coroutine frame in a header must not
        // hold a local lambda's type.
        awaitAndDeliver<T>(QPointer<ControllerBase>(this), std::move(task), Delivery<T>(std::move(then)), busy);
    }

    template<class T>
    using Delivery = typename detail::DeliveryOf<T>::type;

    // A coroutine of parameters only: they live in its frame.
    template<class T>
    static QCoro::Task<> awaitAndDeliver(QPointer<ControllerBase> self, QCoro::Task<T> task, Delivery<T> then,
                                         bool busy)
    {
        using Held = std::conditional_t<std::is_void_v<T>, bool, T>;
        std::optional<Held> value;
        bool databaseFailed = false;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                value = true;
            } else {
                value = co_await std::move(task);
            }
        } catch (const SqliteError &error) {
            noteLocalStorageFailure(error);
            databaseFailed = true;
        } catch (...) {
            if (self && busy)
                self->endBusy();
            throw;
        }
        if (!self)
            co_return;
        if (busy)
            self->endBusy();
        if (self->m_closed)
            co_return;
        if (databaseFailed) {
            if constexpr (LocalStorageFailure<T>::known)
                then(LocalStorageFailure<T>::value());
            else
                self->reportLocalStorageFailure();
            co_return;
        }
        if constexpr (std::is_void_v<T>)
            then();
        else
            then(std::move(*value));
    }

    static void noteLocalStorageFailure(const SqliteError &error);
    void reportLocalStorageFailure();

    UiPort *m_ui = nullptr;
    PermissionFlags m_permissions;
    int m_busyCount = 0;
    bool m_closed = false;
};

} // namespace app
