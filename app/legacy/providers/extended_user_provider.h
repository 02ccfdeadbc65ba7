/*
 * Fits users into the shared cached-list logic and adds the ability to create them locally. The
 * overrides supply the keys, the parsing and the comparison values, and also replace two optional
 * hooks: one refuses cached demonstration data, the other handles queued operations. init() has to
 * complete before fetchUsers() or addUser() can find their services.
 */
#pragma once

#include "app/legacy/providers/cached_list_provider.h"

#include "app/data/models/extended_user.h"

#include <QObject>

namespace app {

// The older cached list of users, with local additions queued as pending
// operations under "user_pending_operations".
class ExtendedUserProvider : public QObject, public CachedListProvider<ExtendedUser> {
    Q_OBJECT
public:
    // With empty options, the services come from the registry and the preferences from the shared
    // store, both looked up in init() and not here.
    explicit ExtendedUserProvider(Options options = {}, QObject *parent = nullptr);

    QCoro::Task<ExtendedUserProvider *> init();
    QCoro::Task<QList<ExtendedUser>> fetchUsers();
    QList<ExtendedUser> users() const { return items(); }
    QCoro::Task<bool> addUser(ExtendedUser user);

    // The user's JSON object without its password and reset or remember tokens.
    static QJsonObject storedJson(const ExtendedUser &user);

protected:
    QString memberName() const override { return QStringLiteral("ExtendedUserProvider"); }
    QString cacheKey() const override { return QStringLiteral("users"); }
    CacheDataType dataType() const override { return CacheDataType::users; }
    QString pendingKey() const override { return QStringLiteral("user_pending_operations"); }
    ExtendedUser read(const QJsonObject &json) const override { return ExtendedUser::fromJson(json); }
    // The uuid identifies a user when lists are compared; addUser() assigns a fresh one to each
    // user it adds.
    QString identity(const ExtendedUser &u) const override { return u.uuid; }
    std::optional<PreciseDateTime> updatedAt(const ExtendedUser &u) const override { return u.updatedAt; }
    QString loadedLine(int n) const override
    {
        return QStringLiteral("📦 %1 utilisateurs réels chargés depuis le cache").arg(n);
    }
    QString syncedLine(int n) const override
    {
        return QStringLiteral("🔄 %1 utilisateurs synchronisés en arrière-plan").arg(n);
    }
    QCoro::Task<QList<ExtendedUser>> remoteRead() override;
    QCoro::Task<bool> rejectCached(const QList<ExtendedUser> &cached) override;
    void handleOperation(const QVariantMap &operation) override;
    QObject *context() override { return this; }
};

} // namespace app
