#pragma once

#include "app/data/models/user.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace app {

class SecureStorage;

// The session as it is held and kept: whether someone is signed in, the
// signed-in user (and through it the current establishment and school
// year), the access token and the device id, the last three in the secure
// store. The epoch grows at each sign-out, so that work begun under an
// older session can tell it is stale.
class SessionStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kTokenKey = "jwt_token";
    static constexpr const char *kUserKey = "jwt_user_data";
    static constexpr const char *kDeviceIdKey = "jwt_device_id";

    // `storageTimeout` bounds the reads and writes of the token and the
    // device id, which every request waits for.
    SessionStore(SecureStorage &storage, std::chrono::milliseconds storageTimeout, QObject *parent = nullptr);

    bool isLoggedIn() const { return m_loggedIn; }
    void setLoggedIn(bool loggedIn);
    std::optional<User> user() const { return m_user; }
    // The user for the role rules; null when nobody is known.
    const User *userOrNull() const { return m_user ? &*m_user : nullptr; }
    // A change from one establishment to another (or to none) also emits
    // establishmentChanged.
    void setUser(std::optional<User> user);
    // The establishment of the signed-in user; none when signed out.
    std::optional<qint64> signedInInstanceId() const;
    // The signed-in user's id; none when signed out.
    std::optional<qint64> signedInUserId() const;

    quint64 epoch() const { return m_epoch; }
    // Starts a new epoch: whatever runs under the old one is stale.
    void endEpoch() { ++m_epoch; }

    // Empty when there is none or it cannot be read in time.
    QCoro::Task<QString> token();
    QCoro::Task<void> saveToken(QString token);
    // The stored user; none when missing or unreadable.
    QCoro::Task<std::optional<User>> loadUser();
    QCoro::Task<void> saveUser(User user);
    // Writes the given keys over the stored user (or the one held when
    // none is stored), keeps and publishes the result. The user held when
    // the result cannot be read.
    QCoro::Task<std::optional<User>> editUser(QVariantMap changes);
    // A local change of school year; a blank label changes nothing.
    QCoro::Task<void> setSchoolYear(QString label);
    // One per installation: read once, created and stored when missing; a
    // store that cannot be read gives an id for this run only.
    QCoro::Task<QString> deviceId();
    // Removes every key given, each tried even when another resists; true
    // when all are gone.
    QCoro::Task<bool> erase(QStringList keys);

    // The keys of the session itself; the device id is not one of them.
    static QStringList sessionKeys();
    // A user object of the back end or the store; a user without a known
    // role is a student. None when it cannot be read.
    static std::optional<User> userFromMap(const QVariantMap &map);
    // The storage map of a user: the 30 keys the stored session keeps.
    static QByteArray userToStorageJson(const User &user);

Q_SIGNALS:
    void loggedInChanged(bool loggedIn);
    void userChanged();
    void establishmentChanged();
    // The device id once read, for callers that asked meanwhile.
    void deviceIdResolved(const QString &deviceId);

private:
    QCoro::Task<std::optional<QVariantMap>> readUserMap();

    SecureStorage &m_storage;
    std::chrono::milliseconds m_storageTimeout;
    bool m_loggedIn = false;
    std::optional<User> m_user;
    quint64 m_epoch = 0;
    QString m_deviceId;
    bool m_deviceIdLoading = false;
};

} // namespace app
