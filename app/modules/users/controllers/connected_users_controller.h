#pragma once

#include "app/shell/kit/controller_base.h"
#include "app/shell/kit/request_generation.h"

#include <QCoroTask>
#include <QList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace app {

class UserApiService;

// Who was active on the back end in the last 5, 10 or 15 minutes, read
// again every 20 seconds without a spinner. Loads are not waited for one
// another: the answer to the last one asked is the one shown. The platform's
// own staff see every establishment and may narrow the list to one, chosen
// among the establishments' service's list.
class ConnectedUsersController : public ControllerBase
{
    Q_OBJECT
public:
    explicit ConnectedUsersController(UserApiService &service, QObject *parent = nullptr);
    ~ConnectedUsersController() override;

    static inline const QString kViewKey = QStringLiteral("afficher_utilisateur");

    // The first load (after the establishments for the platform's staff)
    // and the timer.
    void start();
    void setRefreshInterval(std::chrono::milliseconds interval);

    // Latest activity first.
    const QList<QVariantMap> &users() const { return m_users; }
    bool isLoading() const { return m_visibleLoads > 0; }
    QString error() const { return m_error; }
    int count() const { return m_count; }
    int windowMinutes() const { return m_windowMinutes; }
    std::optional<qint64> instanceFilter() const { return m_instanceFilter; }
    const QVariantList &filterInstances() const { return m_filterInstances; }
    bool isLoadingInstances() const { return m_loadingInstances; }
    bool viewerIsPlatformStaff() const;

    // A load; a silent one keeps the list on a failure and shows no spinner.
    void load(bool silent = false);
    // 5, 10 or 15.
    void setWindowMinutes(int minutes);
    void setInstanceFilter(std::optional<qint64> instanceId);
    void loadFilterInstances();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runLoad(quint64 asked, bool silent);

    UserApiService &m_service;
    QTimer m_timer;
    RequestGeneration m_loads;
    QList<QVariantMap> m_users;
    int m_visibleLoads = 0;
    QString m_error;
    int m_count = 0;
    int m_windowMinutes = 5;
    std::optional<qint64> m_instanceFilter;
    QVariantList m_filterInstances;
    bool m_loadingInstances = false;
};

} // namespace app
