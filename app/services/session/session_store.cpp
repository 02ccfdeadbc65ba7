#include "app/services/session/session_store.h"

#include "app/services/http/ordered_json_object.h"
#include "app/services/session/secure_storage.h"
#include "app/utils/json_reader.h"

#include <QCoroSignal>
#include <QDebug>
#include <QJsonDocument>
#include <QUuid>

namespace app {

namespace {

const QString kSessionStoreTag = QStringLiteral("JWT API:");

QJsonValue storedJsonOf(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonValue storedJsonOf(const std::optional<qint64> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace

SessionStore::SessionStore(SecureStorage &storage, std::chrono::milliseconds storageTimeout, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_storageTimeout(storageTimeout)
{
}

void SessionStore::setLoggedIn(bool loggedIn)
{
    if (m_loggedIn == loggedIn)
        return;
    m_loggedIn = loggedIn;
    Q_EMIT loggedInChanged(loggedIn);
}

void SessionStore::setUser(std::optional<User> user)
{
    if (!user && !m_user)
        return;
    const std::optional<qint64> before = m_user ? m_user->instanceId : std::nullopt;
    m_user = std::move(user);
    const std::optional<qint64> after = m_user ? m_user->instanceId : std::nullopt;
    Q_EMIT userChanged();
    if (before && before != after)
        Q_EMIT establishmentChanged();
}

std::optional<qint64> SessionStore::signedInInstanceId() const
{
    if (!m_loggedIn || !m_user)
        return std::nullopt;
    return m_user->instanceId;
}

std::optional<qint64> SessionStore::signedInUserId() const
{
    if (!m_loggedIn || !m_user)
        return std::nullopt;
    return m_user->id;
}

QCoro::Task<QString> SessionStore::token()
{
    const SecureRead read = co_await m_storage.read(QString::fromLatin1(kTokenKey), m_storageTimeout);
    if (!read.ok) {
        qDebug().noquote() << "⚠️" << kSessionStoreTag << "lecture du jeton impossible";
        co_return QString();
    }
    co_return read.value.value_or(QString());
}

QCoro::Task<void> SessionStore::saveToken(QString token)
{
    const auto stored = co_await m_storage.write(QString::fromLatin1(kTokenKey), token, m_storageTimeout);
    if (!stored)
        qDebug().noquote() << "⚠️" << kSessionStoreTag << "jeton gardé en mémoire seulement";
}

std::optional<User> SessionStore::userFromMap(const QVariantMap &map)
{
    try {
        User user = User::fromMap(map);
        if (!user.role) {
            User::Changes changes;
            changes.role = UserRole::student;
            user = user.copyWith(changes);
        }
        return user;
    } catch (const std::exception &e) {
        qDebug().noquote() << "⚠️" << kSessionStoreTag << "utilisateur illisible:" << e.what();
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QVariantMap>> SessionStore::readUserMap()
{
    const SecureRead read = co_await m_storage.read(QString::fromLatin1(kUserKey));
    if (!read.ok || !read.value || read.value->isEmpty())
        co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(read.value->toUtf8());
    if (!doc.isObject())
        co_return std::nullopt;
    co_return json::toVariantMap(doc.object());
}

QCoro::Task<std::optional<User>> SessionStore::loadUser()
{
    const auto map = co_await readUserMap();
    if (!map)
        co_return std::nullopt;
    co_return userFromMap(*map);
}

QByteArray SessionStore::userToStorageJson(const User &u)
{
    OrderedJsonObject o;
    o.insert(QStringLiteral("id"), storedJsonOf(u.id));
    o.insert(QStringLiteral("uuid"), storedJsonOf(u.uuid));
    o.insert(QStringLiteral("code"), u.code);
    o.insert(QStringLiteral("nom"), u.nom);
    o.insert(QStringLiteral("prenom"), u.prenom);
    o.insert(QStringLiteral("telephone"), u.telephone);
    o.insert(QStringLiteral("email"), u.email);
    o.insert(QStringLiteral("photo"), storedJsonOf(u.photo));
    o.insert(QStringLiteral("adresse"), storedJsonOf(u.adresse));
    o.insert(QStringLiteral("genre"), u.genre);
    o.insert(QStringLiteral("profession"), storedJsonOf(u.profession));
    o.insert(QStringLiteral("role_id"), storedJsonOf(u.roleId));
    o.insert(QStringLiteral("role_label"), storedJsonOf(u.roleLabel));
    o.insert(QStringLiteral("is_root"), u.isRoot);
    o.insert(QStringLiteral("instance_id"), storedJsonOf(u.instanceId));
    o.insert(QStringLiteral("instance_name"), storedJsonOf(u.instanceName));
    o.insert(QStringLiteral("instance_sigle"), storedJsonOf(u.instanceSigle));
    o.insert(QStringLiteral("instance_adresse"), storedJsonOf(u.instanceAdresse));
    o.insert(QStringLiteral("instance_telephone"), storedJsonOf(u.instanceTelephone));
    o.insert(QStringLiteral("instance_email"), storedJsonOf(u.instanceEmail));
    o.insert(QStringLiteral("instance_site"), storedJsonOf(u.instanceSite));
    o.insert(QStringLiteral("annee_scolaire"), storedJsonOf(u.anneeScolaire));
    o.insert(QStringLiteral("is_deleted"), u.isDeleted);
    o.insert(QStringLiteral("is_valide"), u.isValide);
    o.insert(QStringLiteral("status_compte"), u.statusCompte);
    o.insert(QStringLiteral("nbre_ecole"), storedJsonOf(u.nbreEcole));
    o.insert(QStringLiteral("email_verified_at"),
             u.emailVerifiedAt ? QJsonValue(u.emailVerifiedAt->toIso()) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("created_at"), u.createdAt.toIso());
    o.insert(QStringLiteral("updated_at"), u.updatedAt.toIso());
    o.insert(QStringLiteral("role"), u.role ? QJsonValue(userRoleName(*u.role)) : QJsonValue(QJsonValue::Null));
    return o.toJson();
}

QCoro::Task<void> SessionStore::saveUser(User user)
{
    const auto stored = co_await m_storage.write(QString::fromLatin1(kUserKey), QString::fromUtf8(userToStorageJson(user)));
    if (!stored)
        qDebug().noquote() << "⚠️" << kSessionStoreTag << "utilisateur gardé en mémoire seulement";
}

QCoro::Task<std::optional<User>> SessionStore::editUser(QVariantMap changes)
{
    std::optional<QVariantMap> base = co_await readUserMap();
    if (!base) {
        base = m_user ? json::toVariantMap(QJsonDocument::fromJson(userToStorageJson(*m_user)).object())
                      : QVariantMap();
    }
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        base->insert(it.key(), it.value());
    const std::optional<User> user = userFromMap(*base);
    if (!user) {
        // A copy: the task's promise moves from an lvalue handed to it.
        std::optional<User> unchanged = m_user;
        co_return unchanged;
    }
    const auto stored = co_await m_storage.write(QString::fromLatin1(kUserKey), QString::fromUtf8(userToStorageJson(*user)));
    if (!stored)
        qDebug().noquote() << "⚠️" << kSessionStoreTag << "utilisateur modifié gardé en mémoire seulement";
    setUser(user);
    co_return user;
}

QCoro::Task<void> SessionStore::setSchoolYear(QString label)
{
    label = label.trimmed();
    if (label.isEmpty())
        co_return;
    const QVariantMap changes{{QStringLiteral("annee_scolaire"), label}};
    co_await editUser(changes);
}

QCoro::Task<QString> SessionStore::deviceId()
{
    if (!m_deviceId.isEmpty()) {
        // A copy: the task's promise moves from an lvalue handed to it.
        QString known = m_deviceId;
        co_return known;
    }
    if (m_deviceIdLoading) {
        // Another caller is reading it: one id per installation.
        auto shared = co_await qCoro(this, &SessionStore::deviceIdResolved);
        co_return shared;
    }
    m_deviceIdLoading = true;
    QString id;
    const QString key = QString::fromLatin1(kDeviceIdKey);
    const SecureRead read = co_await m_storage.read(key, m_storageTimeout);
    if (!read.ok) {
        qDebug().noquote() << "⚠️" << kSessionStoreTag << "identifiant d'appareil illisible, identifiant provisoire";
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    } else if (!read.value || read.value->isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        co_await m_storage.write(key, id, m_storageTimeout);
    } else {
        id = *read.value;
    }
    m_deviceId = id;
    m_deviceIdLoading = false;
    Q_EMIT deviceIdResolved(id);
    co_return id;
}

QCoro::Task<bool> SessionStore::erase(QStringList keys)
{
    bool allDeleted = true;
    for (const QString &k : keys) {
        const auto deleted = co_await m_storage.remove(k);
        if (!deleted) {
            qDebug().noquote() << "❌" << kSessionStoreTag << "suppression impossible de" << k;
            allDeleted = false;
        }
    }
    co_return allDeleted;
}

QStringList SessionStore::sessionKeys()
{
    return {QString::fromLatin1(kTokenKey), QString::fromLatin1(kUserKey)};
}

} // namespace app
