#pragma once

#include "app/services/session/session_types.h"

#include "app/services/http/http_error_formatter.h"
#include "app/services/http/http_interceptor.h"
#include "app/services/http/token_source.h"
#include "app/data/instance_scope.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace engine {
class Messenger;
}

namespace app {

class ConnectivityService;
class HttpClient;
class SecureStorage;
class UserAssignmentStore;


// The process-wide session: the signed-in user, the access token, the
// device id and the permission keys, kept in the system's credential store
// under the "jwt_" keys; the session's HTTP clients; token refresh and
// heartbeat; sign-in; permissions and data scopes; queued profile changes.
class JwtApiService : public QObject, public TokenSource, public ScopeSession {
    Q_OBJECT
    Q_PROPERTY(bool loggedIn READ isLoggedIn NOTIFY loggedInChanged)
    Q_PROPERTY(bool hasPendingProfileChanges READ hasPendingProfileChanges NOTIFY hasPendingProfileChangesChanged)
    Q_PROPERTY(QStringList myPermissionKeys READ myPermissionKeys NOTIFY myPermissionKeysChanged)
    Q_PROPERTY(bool myFullAccess READ myFullAccess NOTIFY myFullAccessChanged)
public:
    // Secure-storage keys.
    static constexpr const char *kTokenKey = "jwt_token";
    static constexpr const char *kUserKey = "jwt_user_data";
    static constexpr const char *kProfilePendingKey = "jwt_profile_pending";
    static constexpr const char *kPhotoPendingKey = "jwt_profile_photo_pending";
    static constexpr const char *kPermissionKeysKey = "jwt_permission_keys";
    static constexpr const char *kFullAccessKey = "jwt_permissions_full_access";
    static constexpr const char *kDeviceIdKey = "jwt_device_id";

    struct Options {
        // Empty: the build's base URL.
        QString baseUrl;
        // None: the engine's messenger (secure storage channel).
        engine::Messenger *messenger = nullptr;
        // The connectivity service, looked up at each use; unset: the registry.
        std::function<ConnectivityService *()> connectivity;
        // Assigned classes and groups; none: nothing is cached or read.
        UserAssignmentStore *assignments = nullptr;
        std::chrono::milliseconds tokenCheckInterval{300000};
        std::chrono::milliseconds heartbeatInterval{45000};
        std::chrono::milliseconds storageTimeout{4000};
        std::chrono::milliseconds requestTimeout{30000};
        // Unset: the application's translation tables.
        Translator translate;
        // Shows a route in place of the whole navigation stack; unset: the
        // running router.
        std::function<void(const QString &route)> navigateReplacingAll;
        // Drops the finance dashboard of the establishment at logout.
        std::function<QCoro::Task<void>(std::optional<qint64> instanceId)> clearFinanceDashboard;
        // Sends a heartbeat when the application becomes active again.
        bool observeLifecycle = true;
    };

    explicit JwtApiService(QObject *parent = nullptr);
    explicit JwtApiService(Options options, QObject *parent = nullptr);
    ~JwtApiService() override;

    // Start-up: clients, pending-profile flag, start-up decision, timers.
    // Later calls do nothing.
    QCoro::Task<void> onInit();
    void onClose();

    bool isLoggedIn() const { return m_loggedIn; }
    // Grows at each sign-out; work begun under another epoch is stale.
    quint64 sessionEpoch() const { return m_sessionEpoch; }
    std::optional<User> user() const { return m_currentUser; }
    QString baseUrl() const { return m_baseUrl; }

    // ---- storage, device, user -------------------------------------------
    QCoro::Task<QString> getDeviceId() override;
    QCoro::Task<std::optional<User>> getUserInfo();
    // Ends the session. False when the stored session could not be deleted
    // completely; the service is signed out in every case.
    QCoro::Task<bool> logout(bool redirectToLogin = false);

    // ---- token and heartbeat ---------------------------------------------
    QCoro::Task<QString> getToken() override;
    // Single-flight: false at once while another refresh runs.
    QCoro::Task<bool> refreshToken();
    // Joins a refresh that runs instead of giving up.
    QCoro::Task<bool> refreshTokenShared() override;
    bool isRefreshing() const { return m_isRefreshing; }
    bool lastRefreshFailedOnNetwork() const { return m_lastRefreshFailedOnNetwork; }
    QCoro::Task<void> sendHeartbeat();
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    bool isTokenCheckRunning() const;
    bool isHeartbeatRunning() const;

    // ---- sign-in ----------------------------------------------------------
    QCoro::Task<QVariantMap> login(LoginCredentials credentials);
    QCoro::Task<QVariantMap> verify2fa(QString challenge, QString method, QString code, qint64 userId);
    QCoro::Task<QVariantMap> resend2fa(QString challenge, QString method, qint64 userId);
    QCoro::Task<PasswordUpdateResult> updatePassword(QString currentPassword, QString newPassword,
                                                     QString confirmation);
    // The user message of a failed request of the session client.
    QString formatError(const HttpError &error) const;

    // ---- permissions and scopes -------------------------------------------
    bool hasPermission(const QString &key) const;
    QStringList myPermissionKeys() const { return m_permissionKeys; }
    bool myFullAccess() const { return m_fullAccess; }
    QCoro::Task<void> refreshMyPermissionsFromApi();
    bool isParentRole() const;
    bool isEnseignantRole() const;
    QString homeRoute() const;
    bool restrictsElevesToAssignedClasses() const;
    std::optional<qint64> scopedParentUserId() const;
    QCoro::Task<QList<qint64>> myAssignedClasseIds();
    QCoro::Task<QList<qint64>> myAssignedGroupeIds();
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override;
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override;
    std::optional<qint64> signedInUserInstanceId() const override;
    QCoro::Task<void> replaceMyAssignedClasseIds(QList<qint64> ids);
    QCoro::Task<void> replaceMyAssignedGroupeIds(QList<qint64> ids);
    QCoro::Task<void> applyLocalAnneeScolaire(QString label);

    // ---- profile changes --------------------------------------------------
    bool hasPendingProfileChanges() const { return m_hasPendingProfileChanges; }
    QCoro::Task<ProfileUpdateResult> updateProfile(ProfileChanges changes);
    QCoro::Task<ProfileUpdateResult> updateProfilePhoto(QByteArray bytes, QString fileName);
    QCoro::Task<ProfileUpdateResult> deleteProfilePhoto();
    QCoro::Task<void> syncPendingProfile();
    QCoro::Task<void> discardPendingProfileChanges();

    // The storage map of a user: the 30 keys the stored session keeps.
    static QByteArray userToStorageJson(const User &user);

Q_SIGNALS:
    void loggedInChanged(bool loggedIn);
    void currentUserChanged();
    void hasPendingProfileChangesChanged(bool pending);
    void myPermissionKeysChanged(const QStringList &keys);
    void myFullAccessChanged(bool fullAccess);
    // Internal: the end of a refresh, for callers that joined it, and the
    // device id once read, for callers that asked meanwhile.
    void refreshFinished(bool refreshed);
    void deviceIdResolved(const QString &deviceId);
    // The session ended (the epoch grew), or the signed-in user's
    // establishment became another one: runs bound to the old one stop.
    void sessionEnded();
    void establishmentChanged();

private:
    friend class SessionInterceptor;

    // Clients.
    void initHttpClient();
    static bool isPublicAuthPath(const QString &path);
    ConnectivityService *connectivity() const;
    bool isOnline() const;
    void markServerReachable();
    void markServerUnreachable();
    void navigateToLogin();

    // Start-up and storage.
    QCoro::Task<void> checkAuthStatus();
    QCoro::Task<std::optional<User>> loadUser();
    QCoro::Task<std::optional<QVariantMap>> readUserMap();
    QCoro::Task<void> saveUser(const User &user);
    std::optional<User> parseUserFromResponse(const QVariantMap &map) const;
    QCoro::Task<bool> clearStorage();
    QCoro::Task<void> clearFinanceDashboardOnLogout();
    void resetMyPermissions();
    void setLoggedIn(bool loggedIn);
    void setCurrentUser(std::optional<User> user);

    // Token.
    QCoro::Task<void> saveToken(const QString &token);
    bool isTokenExpired(const QString &token) const;
    QCoro::Task<bool> runRefresh();
    void startTokenCheckTimer();
    QCoro::Task<void> onTokenCheckTick();
    void startHeartbeat();
    void stopHeartbeat();

    // Sign-in.
    QCoro::Task<void> completeSignIn(const QVariantMap &userObject, quint64 epoch);
    QCoro::Task<void> resetAndRefreshPermissions();
    static bool requiresPasswordChange(const QJsonObject &answer, const QVariantMap &userObject);

    // Permissions.
    void setPermissions(const QStringList &keys, bool fullAccess);
    QCoro::Task<void> saveCachedPermissions();
    QCoro::Task<void> loadCachedPermissions();
    QCoro::Task<void> cacheMyClasseIds(const User &user, const QVariantMap &userObject);
    QCoro::Task<void> cacheMyGroupeIds(const User &user, const QVariantMap &userObject);
    static QList<qint64> positiveIds(const QVariant &list);
    QCoro::Task<std::optional<User>> mutateCurrentUser(const QVariantMap &changes);

    // Profile queue.
    QCoro::Task<void> savePendingProfile(const QByteArray &json);
    QCoro::Task<void> savePendingPhoto(const QByteArray &json);
    // The queued JSON text and its object; none when missing, empty or not an object.
    QCoro::Task<std::optional<std::pair<QByteArray, QVariantMap>>> readPending(const char *key);
    QCoro::Task<void> clearPending(const char *key, const QByteArray &onlyIfStill = {});
    QCoro::Task<void> refreshPendingFlag();
    void setHasPendingProfileChanges(bool pending);
    QCoro::Task<HttpResult> pushProfile(const QVariantMap &queued, const QByteArray &queuedJson);
    QCoro::Task<HttpResult> pushPhoto(const QByteArray &bytes, const QString &fileName, const QByteArray &queuedJson);
    QCoro::Task<HttpResult> pushDeletePhoto(const QByteArray &queuedJson);
    QCoro::Task<HttpResult> acceptPush(HttpResult result, const char *pendingKey, const QByteArray &sent,
                                       const QString &fallbackMessage);
    void setupProfileSyncListener();

    Options m_options;
    QString m_baseUrl;
    bool m_initialized = false;
    HttpClient *m_sessionClient = nullptr;
    HttpClient *m_refreshClient = nullptr;
    SecureStorage *m_storage;
    QTimer *m_tokenCheckTimer = nullptr;
    QTimer *m_heartbeatTimer = nullptr;
    bool m_isRefreshing = false;
    bool m_lastRefreshFailedOnNetwork = false;
    bool m_heartbeatInFlight = false;
    bool m_isSyncingProfile = false;
    QString m_deviceId;
    bool m_deviceIdLoading = false;
    bool m_loggedIn = false;
    std::optional<User> m_currentUser;
    bool m_hasPendingProfileChanges = false;
    QStringList m_permissionKeys;
    bool m_fullAccess = false;
    // Grows at each logout, so that an answer that arrives later cannot
    // bring back a user that was signed out meanwhile.
    quint64 m_sessionEpoch = 0;
    QMetaObject::Connection m_lifecycleConnection;
    QMetaObject::Connection m_connectivityWatcher;
};

} // namespace app
