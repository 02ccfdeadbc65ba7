#pragma once

#include "app/services/session/profile_queue.h"
#include "app/services/session/session_backend.h"
#include "app/services/session/session_permissions.h"
#include "app/services/session/session_refresher.h"
#include "app/services/session/session_store.h"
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

namespace engine {
class Messenger;
}

namespace app {

class ConnectivityService;
class HttpClient;
class SecureStorage;
class UserAssignmentStore;

// The process-wide session, as callers see it. It owns the session's
// clients and runs sign-in, the start-up decision and sign-out; the rest
// it hands to its four parts, which new code may also use directly:
// `store()` (user, token, device id), `refresher()` (token refresh, token
// check, heartbeat), `permissions()` (keys, roles, data scopes) and
// `profileQueue()` (profile changes queued offline).
class JwtApiService : public QObject, public TokenSource, public ScopeSession, private SessionBackend {
    Q_OBJECT
    Q_PROPERTY(bool loggedIn READ isLoggedIn NOTIFY loggedInChanged)
    Q_PROPERTY(bool hasPendingProfileChanges READ hasPendingProfileChanges NOTIFY hasPendingProfileChangesChanged)
    Q_PROPERTY(QStringList myPermissionKeys READ myPermissionKeys NOTIFY myPermissionKeysChanged)
    Q_PROPERTY(bool myFullAccess READ myFullAccess NOTIFY myFullAccessChanged)
public:
    // Secure-storage keys.
    static constexpr const char *kTokenKey = SessionStore::kTokenKey;
    static constexpr const char *kUserKey = SessionStore::kUserKey;
    static constexpr const char *kProfilePendingKey = ProfileQueue::kProfilePendingKey;
    static constexpr const char *kPhotoPendingKey = ProfileQueue::kPhotoPendingKey;
    static constexpr const char *kPermissionKeysKey = SessionPermissions::kPermissionKeysKey;
    static constexpr const char *kFullAccessKey = SessionPermissions::kFullAccessKey;
    static constexpr const char *kDeviceIdKey = SessionStore::kDeviceIdKey;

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
        // How many changes of the signed-in user wait to be sent, for the
        // words of an expired session; unset: none are counted.
        std::function<QCoro::Task<int>()> pendingChangesCount;
    };

    // The words of an expired session with `waiting` changes left to send.
    static QString expiredNotice(int waiting);

    explicit JwtApiService(QObject *parent = nullptr);
    explicit JwtApiService(Options options, QObject *parent = nullptr);
    ~JwtApiService() override;

    SessionStore &store() { return *m_store; }
    const SessionStore &store() const { return *m_store; }
    SessionRefresher &refresher() { return *m_refresher; }
    SessionPermissions &permissions() { return *m_permissions; }
    const SessionPermissions &permissions() const { return *m_permissions; }
    ProfileQueue &profileQueue() { return *m_profileQueue; }

    // Start-up: clients, pending-profile flag, start-up decision, timers.
    // Later calls do nothing.
    QCoro::Task<void> onInit();
    void onClose();

    bool isLoggedIn() const { return m_store->isLoggedIn(); }
    // Grows at each sign-out; work begun under another epoch is stale.
    quint64 sessionEpoch() const { return m_store->epoch(); }
    std::optional<User> user() const { return m_store->user(); }
    QString baseUrl() const { return m_baseUrl; }
    // Why the last session ended without the user asking, for the sign-in
    // page; empty after a sign-in or a sign-out the user asked for.
    QString signInNotice() const { return m_signInNotice; }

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
    QCoro::Task<bool> renewAfter401(QString sentToken) override;
    bool isRefreshing() const { return m_refresher->isRefreshing(); }
    bool lastRefreshFailedOnNetwork() const { return m_refresher->lastRefreshFailedOnNetwork(); }
    QCoro::Task<void> sendHeartbeat();
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    bool isTokenCheckRunning() const { return m_refresher->isTokenCheckRunning(); }
    bool isHeartbeatRunning() const { return m_refresher->isHeartbeatRunning(); }

    // ---- sign-in ----------------------------------------------------------
    QCoro::Task<QVariantMap> login(LoginCredentials credentials);
    QCoro::Task<QVariantMap> verify2fa(QString challenge, QString method, QString code, qint64 userId);
    QCoro::Task<QVariantMap> resend2fa(QString challenge, QString method, qint64 userId);
    QCoro::Task<PasswordUpdateResult> updatePassword(QString currentPassword, QString newPassword,
                                                     QString confirmation);
    // The user message of a failed request of the session client.
    QString formatError(const HttpError &error) const;

    // ---- permissions and scopes -------------------------------------------
    bool hasPermission(const QString &key) const { return m_permissions->has(key); }
    QStringList myPermissionKeys() const { return m_permissions->keys(); }
    bool myFullAccess() const { return m_permissions->fullAccess(); }
    QCoro::Task<void> refreshMyPermissionsFromApi();
    bool isParentRole() const { return m_permissions->isParentRole(); }
    bool isEnseignantRole() const { return m_permissions->isEnseignantRole(); }
    QString homeRoute() const { return m_permissions->homeRoute(); }
    bool restrictsElevesToAssignedClasses() const { return m_permissions->restrictsElevesToAssignedClasses(); }
    std::optional<qint64> scopedParentUserId() const { return m_permissions->scopedParentUserId(); }
    QCoro::Task<QList<qint64>> myAssignedClasseIds();
    QCoro::Task<QList<qint64>> myAssignedGroupeIds();
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override;
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override;
    std::optional<qint64> signedInUserInstanceId() const override { return m_store->signedInInstanceId(); }
    std::optional<qint64> signedInUserId() const override { return m_store->signedInUserId(); }
    QCoro::Task<void> replaceMyAssignedClasseIds(QList<qint64> ids);
    QCoro::Task<void> replaceMyAssignedGroupeIds(QList<qint64> ids);
    QCoro::Task<void> applyLocalAnneeScolaire(QString label);

    // ---- profile changes --------------------------------------------------
    bool hasPendingProfileChanges() const { return m_profileQueue->hasPending(); }
    QCoro::Task<ProfileUpdateResult> updateProfile(ProfileChanges changes);
    QCoro::Task<ProfileUpdateResult> updateProfilePhoto(QByteArray bytes, QString fileName);
    QCoro::Task<ProfileUpdateResult> deleteProfilePhoto();
    QCoro::Task<void> syncPendingProfile();
    QCoro::Task<void> discardPendingProfileChanges();

    // The storage map of a user: the 30 keys the stored session keeps.
    static QByteArray userToStorageJson(const User &user) { return SessionStore::userToStorageJson(user); }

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
    // A sign-in (or a second factor) opened a session: work left waiting
    // for one may go on.
    void signedIn();
    void signInNoticeChanged(const QString &notice);

private:
    // SessionBackend.
    HttpClient *sessionClient() override;
    HttpClient *refreshClient() override;
    bool isOnline() const override;
    void markServerReachable() override;
    void markServerUnreachable() override;
    QCoro::Task<void> expireSession(SessionEnd why, QString notice) override;
    QCoro::Task<bool> endSession(bool redirectToLogin, std::optional<SessionEnd> why, QString notice);
    void setSignInNotice(const QString &notice);

    void initHttpClient();
    ConnectivityService *connectivity() const;
    void navigateToLogin();

    QCoro::Task<void> checkAuthStatus();
    QCoro::Task<bool> clearStorage();
    QCoro::Task<void> clearFinanceDashboardOnLogout();
    QCoro::Task<void> completeSignIn(QVariantMap userObject, quint64 epoch);
    static bool requiresPasswordChange(const QJsonObject &answer, const QVariantMap &userObject);

    Options m_options;
    QString m_baseUrl;
    bool m_initialized = false;
    HttpClient *m_sessionClient = nullptr;
    HttpClient *m_refreshClient = nullptr;
    SecureStorage *m_storage;
    // Children of the service, built in this order.
    SessionStore *m_store;
    SessionRefresher *m_refresher;
    SessionPermissions *m_permissions;
    ProfileQueue *m_profileQueue;
    QMetaObject::Connection m_lifecycleConnection;
    QString m_signInNotice;
    bool m_expiring = false;
};

} // namespace app
