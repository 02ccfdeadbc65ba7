#pragma once

#include "app/core/service_registry.h"
#include "app/services/permissions/permission_flags.h"
#include "app/shell/kit/ui_port.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <type_traits>
#include <utility>

namespace app {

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
    // and is open.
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
        if constexpr (std::is_void_v<T>) {
            QCoro::connect(std::move(task), this, [this, then = std::move(then), busy]() {
                if (busy)
                    endBusy();
                if (!m_closed)
                    then();
            });
        } else {
            QCoro::connect(std::move(task), this, [this, then = std::move(then), busy](T value) {
                if (busy)
                    endBusy();
                if (!m_closed)
                    then(std::move(value));
            });
        }
    }

    UiPort *m_ui = nullptr;
    PermissionFlags m_permissions;
    int m_busyCount = 0;
    bool m_closed = false;
};

} // namespace app
