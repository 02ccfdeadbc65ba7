#pragma once

#include "app/data/models/user.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

namespace app {

class SecureStorage;
class SessionBackend;
class SessionStore;
class UserAssignmentStore;

// What the signed-in user may do and see: the permission keys and the
// full-access flag from "/auth/me/permissions" (kept in the secure store
// for an offline start), the rules of the user's role, and the data scopes
// of teachers and parents (their assigned classes and groups).
class SessionPermissions : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kPermissionKeysKey = "jwt_permission_keys";
    static constexpr const char *kFullAccessKey = "jwt_permissions_full_access";

    // `assignments` may be null: then no scope is cached or read.
    SessionPermissions(SessionStore &store, SecureStorage &storage, SessionBackend &backend,
                       UserAssignmentStore *assignments, QObject *parent = nullptr);

    // False for an empty key; true for every key with privileged full
    // access; otherwise whether the key is held, compared exactly.
    bool has(const QString &key) const;
    QStringList keys() const { return m_keys; }
    bool fullAccess() const { return m_fullAccess; }
    // Nothing held: no key and no full access.
    bool knowsNothing() const { return m_keys.isEmpty() && !m_fullAccess; }

    // Online: the back end's keys replace the held ones and are kept.
    // Otherwise, or when that fails, the kept keys serve when none are held
    // (and after a network failure). Never throws.
    QCoro::Task<void> refreshFromApi();
    // A new sign-in: forgets the keys, kept ones included, then refreshes.
    QCoro::Task<void> resetAndRefresh();
    void reset();
    QCoro::Task<void> loadCached();

    bool isParentRole() const;
    bool isEnseignantRole() const;
    QString homeRoute() const;
    bool restrictsElevesToAssignedClasses() const;
    std::optional<qint64> scopedParentUserId() const;

    QCoro::Task<QList<qint64>> assignedClasseIds();
    QCoro::Task<QList<qint64>> assignedGroupeIds();
    // None when the user is not restricted to assigned classes.
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull();
    // None also when no group is assigned: groups then filter nothing.
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull();
    // Keeps the "classe_ids" and "groupe_ids" of a user object of the back end.
    QCoro::Task<void> cacheAssignments(User user, QVariantMap userObject);
    QCoro::Task<void> replaceAssignedClasseIds(QList<qint64> ids);
    QCoro::Task<void> replaceAssignedGroupeIds(QList<qint64> ids);

    // The keys kept in the secure store.
    static QStringList storageKeys();

Q_SIGNALS:
    void keysChanged(const QStringList &keys);
    void fullAccessChanged(bool fullAccess);

private:
    void set(const QStringList &keys, bool fullAccess);
    QCoro::Task<void> saveCached();
    static QList<qint64> positiveIds(const QVariant &list);

    SessionStore &m_store;
    SecureStorage &m_storage;
    SessionBackend &m_backend;
    UserAssignmentStore *m_assignments;
    QStringList m_keys;
    bool m_fullAccess = false;
};

} // namespace app
