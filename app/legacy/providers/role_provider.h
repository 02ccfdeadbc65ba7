#pragma once

#include "app/data/models/role_model.h"
#include "app/utils/service_clock.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace app {

class CacheManager;
class PreferencesStore;

// The older list of roles: from the cache ("roles_cache"), else the twelve
// default roles; pending operations under "role_pending_operations".
class RoleProvider : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::shared_ptr<PreferencesStore> preferences;
        ServiceClock clock = ServiceClock::system();
        // Unset: the service registry; may give none.
        std::function<CacheManager *()> cacheManager;
        std::chrono::milliseconds syncInterval{300000};
    };

    explicit RoleProvider(QObject *parent = nullptr);
    explicit RoleProvider(Options options, QObject *parent = nullptr);
    ~RoleProvider() override;

    // Run when registered; a second call does nothing.
    QCoro::Task<void> onInit();
    void onClose();

    QCoro::Task<QList<RoleModel>> fetchRoles();
    QList<RoleModel> roles() const { return m_roles; }
    bool isLoaded() const { return m_isLoaded; }
    QList<QVariantMap> pendingOperations() const { return m_pending; }
    bool timerActive() const;

    static QList<RoleModel> defaultRoles();
    void processPendingOperations();

private:
    QCoro::Task<void> loadCachedRoles();
    QCoro::Task<void> initializeDefaultRoles();
    QCoro::Task<void> updateLocalCache();
    void loadPendingOperations();
    void log(const QString &line) const;

    Options m_options;
    bool m_started = false;
    std::shared_ptr<PreferencesStore> m_prefs;
    CacheManager *m_cache = nullptr;
    QList<RoleModel> m_roles;
    bool m_isLoaded = false;
    QList<QVariantMap> m_pending;
    QTimer *m_timer = nullptr;
};

} // namespace app
