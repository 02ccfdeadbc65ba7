#pragma once

#include "app/services/http/http_interceptor.h"
#include "app/services/session/session_types.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>
#include <utility>

namespace app {

class ConnectivityService;
class SecureStorage;
class SessionBackend;
class SessionStore;

// The signed-in user's profile and photo changes. An edit is applied to
// the stored user and queued in the secure store first, then sent when the
// back end can be reached; a queued change is sent again later (when the
// network comes back, before the next user read) until the back end takes
// or refuses it. A refusal undoes the edit.
class ProfileQueue : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kProfilePendingKey = "jwt_profile_pending";
    static constexpr const char *kPhotoPendingKey = "jwt_profile_photo_pending";

    ProfileQueue(SessionStore &store, SecureStorage &storage, SessionBackend &backend, QObject *parent = nullptr);

    bool hasPending() const { return m_hasPending; }
    QCoro::Task<ProfileUpdateResult> updateProfile(ProfileChanges changes);
    QCoro::Task<ProfileUpdateResult> updatePhoto(QByteArray bytes, QString fileName);
    QCoro::Task<ProfileUpdateResult> deletePhoto();
    // Sends what is queued: signed in and online only, one run at a time.
    QCoro::Task<void> push();
    QCoro::Task<void> discard();
    // Reads from the store whether anything is queued.
    QCoro::Task<void> refreshPendingFlag();
    // The queue was erased with the rest of the session.
    void forgetPending() { setHasPending(false); }
    // Pushes the queue when the network comes back.
    void watch(ConnectivityService *connectivity);
    void stopWatching();

    // The keys kept in the secure store.
    static QStringList storageKeys();

Q_SIGNALS:
    void hasPendingChanged(bool pending);

private:
    QCoro::Task<void> saveQueued(const char *pendingKey, QByteArray json);
    // The queued JSON text and its object; none when missing, empty or not an object.
    QCoro::Task<std::optional<std::pair<QByteArray, QVariantMap>>> readQueued(const char *pendingKey);
    QCoro::Task<void> clearQueued(const char *pendingKey, QByteArray onlyIfStill = {});
    void setHasPending(bool pending);
    QCoro::Task<HttpResult> pushProfile(QVariantMap queued, QByteArray queuedJson);
    QCoro::Task<HttpResult> pushPhoto(QByteArray bytes, QString fileName, QByteArray queuedJson);
    QCoro::Task<HttpResult> pushDeletePhoto(QByteArray queuedJson);
    QCoro::Task<HttpResult> acceptPush(HttpResult result, const char *pendingKey, QByteArray sent,
                                       QString fallbackMessage);

    SessionStore &m_store;
    SecureStorage &m_storage;
    SessionBackend &m_backend;
    bool m_hasPending = false;
    bool m_isPushing = false;
    QMetaObject::Connection m_connectivityWatcher;
};

} // namespace app
