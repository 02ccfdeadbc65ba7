#include "app/services/session/jwt_api_service.h"

#include "app/services/session/jwt_token.h"
#include "app/services/session/role_rules.h"
#include "app/services/session/secure_storage.h"
#include "app/services/session/user_assignment_store.h"

#include "app/core/navigation/navigator.h"
#include "app/core/service_registry.h"
#include "app/utils/json_reader.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/http/http_client.h"
#include "app/services/http/ordered_json_object.h"

#include <QCoroSignal>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace app {

namespace {

const QString kTag = QStringLiteral("JWT API:");

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

QString newDeviceId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString nowIso()
{
    return PreciseDateTime::now().toIso();
}

bool isTrue(const QJsonValue &v)
{
    return v.isBool() && v.toBool();
}

QJsonValue jsonOf(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonOf(const std::optional<qint64> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// The message of an answer body, none when it has none.
std::optional<QString> messageOf(const QJsonObject &body)
{
    const QJsonValue m = body.value(QStringLiteral("message"));
    if (m.isNull() || m.isUndefined())
        return std::nullopt;
    return m.isString() ? m.toString() : m.toVariant().toString();
}

std::optional<QString> errorAnswerMessage(const HttpError &error)
{
    if (!error.response || !error.response->isObject())
        return std::nullopt;
    return messageOf(error.response->object());
}

QString contentTypeFor(const QString &fileName)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".png")))
        return QStringLiteral("image/png");
    if (lower.endsWith(QLatin1String(".webp")))
        return QStringLiteral("image/webp");
    if (lower.endsWith(QLatin1String(".gif")))
        return QStringLiteral("image/gif");
    return QStringLiteral("image/jpeg");
}

} // namespace

// ---------------------------------------------------------------------------
// The three handlers of the session client.

class SessionInterceptor : public HttpInterceptor {
public:
    explicit SessionInterceptor(JwtApiService *service)
        : m_service(service)
    {
    }

    QCoro::Task<void> onRequest(HttpRequest &request) override
    {
        if (!JwtApiService::isPublicAuthPath(request.path)) {
            const QString token = co_await m_service->getToken();
            if (!token.isEmpty())
                request.setHeader("Authorization", "Bearer " + token.toUtf8());
        }
        const QString deviceId = co_await m_service->getDeviceId();
        request.setHeader("X-Device-Id", deviceId.toUtf8());
        request.setHeader("X-Client-Platform", "windows");
    }

    QCoro::Task<void> onResponse(const HttpRequest &, const HttpResponse &) override
    {
        m_service->markServerReachable();
        co_return;
    }

    QCoro::Task<HttpResult> onError(const HttpRequest &request, HttpError error) override
    {
        const QString path = request.path;
        const int status = error.status();
        if (isNetworkError(error))
            m_service->markServerUnreachable();

        if (path == QLatin1String("/auth/logout") && (status == 401 || status == 403))
            co_return HttpResult(std::move(error));

        if (status == 403 && path != QLatin1String("/auth/login") && path != QLatin1String("/auth/verify-2fa")
            && path != QLatin1String("/auth/logout") && error.response->isObject()) {
            const QJsonValue code = error.response->object().value(QStringLiteral("error"));
            static const QStringList blocking{QStringLiteral("school_not_active"), QStringLiteral("account_deleted"),
                                              QStringLiteral("account_not_validated"),
                                              QStringLiteral("account_disabled")};
            if (code.isString() && blocking.contains(code.toString())) {
                qDebug().noquote() << "⛔" << kTag << "accès refusé par le serveur:" << code.toString();
                co_await m_service->logout(true);
                co_return HttpResult(std::move(error));
            }
        }

        if (status == 401 && path != QLatin1String("/auth/refresh") && path != QLatin1String("/auth/logout")
            && request.mayReplayAfter401(true)) {
            // A 401 that arrives while a refresh runs waits for it and shares
            // its outcome instead of failing with a token that is renewed.
            const bool joined = m_service->isRefreshing();
            const bool refreshed = co_await m_service->refreshTokenShared();
            QString token;
            if (refreshed)
                token = co_await m_service->getToken();
            if (refreshed && !token.isEmpty()) {
                HttpRequest replay = request;
                replay.isReplay = true;
                replay.setHeader("Authorization", "Bearer " + token.toUtf8());
                HttpResult replayed = co_await m_service->m_sessionClient->send(replay);
                if (replayed.ok())
                    co_return replayed;
                qDebug().noquote() << "⚠️" << kTag << "nouvel envoi après rafraîchissement échoué:" << path
                                   << replayed.error().describe();
                co_return HttpResult(std::move(error));
            }
            // The request that started the refresh decides about the session.
            if (joined)
                co_return HttpResult(std::move(error));
            if (m_service->lastRefreshFailedOnNetwork() || isNetworkError(error))
                co_return HttpResult(std::move(error));
            qDebug().noquote() << "⚠️" << kTag << "session expirée (401 sans rafraîchissement possible)";
            co_await m_service->logout(true);
            co_return HttpResult(std::move(error));
        }

        if (status == 401 && path == QLatin1String("/auth/refresh")) {
            qDebug().noquote() << "⚠️" << kTag << "rafraîchissement refusé (401)";
            co_await m_service->logout(true);
        }
        co_return HttpResult(std::move(error));
    }

private:
    JwtApiService *m_service;
};

// ---------------------------------------------------------------------------
// Construction and hooks.

JwtApiService::JwtApiService(QObject *parent)
    : JwtApiService(Options{}, parent)
{
}

JwtApiService::JwtApiService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_storage(new SecureStorage(m_options.messenger, this))
{
    m_baseUrl = m_options.baseUrl.isEmpty() ? defaultApiBaseUrl() : m_options.baseUrl;
    if (!scopeSession())
        setScopeSession(this);
}

JwtApiService::~JwtApiService()
{
    onClose();
    if (scopeSession() == this)
        setScopeSession(nullptr);
}

QCoro::Task<void> JwtApiService::onInit()
{
    if (m_initialized)
        co_return;
    // Set first: a second call during the start-up does nothing either.
    m_initialized = true;
    initHttpClient();
    co_await refreshPendingFlag();
    setupProfileSyncListener();
    co_await checkAuthStatus();
    startTokenCheckTimer();
    if (m_options.observeLifecycle) {
        if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            m_lifecycleConnection = connect(gui, &QGuiApplication::applicationStateChanged, this,
                                            &JwtApiService::didChangeAppLifecycleState);
        }
    }
    if (m_loggedIn)
        startHeartbeat();
}

void JwtApiService::onClose()
{
    delete m_tokenCheckTimer;
    m_tokenCheckTimer = nullptr;
    delete m_heartbeatTimer;
    m_heartbeatTimer = nullptr;
    QObject::disconnect(m_lifecycleConnection);
    QObject::disconnect(m_connectivityWatcher);
}

void JwtApiService::initHttpClient()
{
    if (m_sessionClient)
        return;
    qDebug().noquote() << "ℹ️" << kTag << "URL de base" << m_baseUrl;
    HttpClientOptions options = HttpClientOptions::json(m_baseUrl);
    options.connectTimeout = m_options.requestTimeout;
    options.receiveTimeout = m_options.requestTimeout;
    options.sendTimeout = m_options.requestTimeout;
    m_sessionClient = new HttpClient(options, this);
    m_refreshClient = new HttpClient(options, this);
    m_sessionClient->addInterceptor(std::make_unique<SessionInterceptor>(this));
}

bool JwtApiService::isPublicAuthPath(const QString &path)
{
    static const char *const publicPaths[] = {"/auth/login", "/auth/register", "/auth/forgot",
                                              "/auth/reset", "/auth/otp",      "/demande"};
    for (const char *p : publicPaths) {
        if (path.contains(QLatin1String(p)))
            return true;
    }
    return false;
}

ConnectivityService *JwtApiService::connectivity() const
{
    if (m_options.connectivity)
        return m_options.connectivity();
    try {
        return ServiceRegistry::instance().findOrNull<ConnectivityService>();
    } catch (...) {
        return nullptr;
    }
}

bool JwtApiService::isOnline() const
{
    ConnectivityService *c = connectivity();
    return c ? c->canUseRemoteApi() : true;
}

void JwtApiService::markServerReachable()
{
    if (ConnectivityService *c = connectivity())
        c->markServerReachable();
}

void JwtApiService::markServerUnreachable()
{
    if (ConnectivityService *c = connectivity())
        c->markServerUnreachable();
}

void JwtApiService::navigateToLogin()
{
    const QString route = QStringLiteral("/login");
    try {
        if (m_options.navigateReplacingAll) {
            m_options.navigateReplacingAll(route);
        } else if (Navigator *navigator = Navigator::current()) {
            navigator->replaceAllRoutes(route);
        } else {
            qDebug().noquote() << "⚠️" << kTag << "navigation vers /login impossible: aucun routeur";
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "⚠️" << kTag << "navigation vers /login impossible:" << e.what();
    }
}

QString JwtApiService::formatError(const HttpError &error) const
{
    return HttpErrorFormatter::format(error, m_baseUrl, m_options.translate);
}

// ---------------------------------------------------------------------------
// State.

void JwtApiService::setLoggedIn(bool loggedIn)
{
    if (m_loggedIn == loggedIn)
        return;
    m_loggedIn = loggedIn;
    Q_EMIT loggedInChanged(loggedIn);
}

void JwtApiService::setCurrentUser(std::optional<User> user)
{
    if (!user && !m_currentUser)
        return;
    const std::optional<qint64> before = m_currentUser ? m_currentUser->instanceId : std::nullopt;
    m_currentUser = std::move(user);
    const std::optional<qint64> after = m_currentUser ? m_currentUser->instanceId : std::nullopt;
    Q_EMIT currentUserChanged();
    if (before && before != after)
        Q_EMIT establishmentChanged();
}

void JwtApiService::resetMyPermissions()
{
    setPermissions({}, false);
}

void JwtApiService::setPermissions(const QStringList &keys, bool fullAccess)
{
    if (m_permissionKeys != keys) {
        m_permissionKeys = keys;
        Q_EMIT myPermissionKeysChanged(keys);
    }
    if (m_fullAccess != fullAccess) {
        m_fullAccess = fullAccess;
        Q_EMIT myFullAccessChanged(fullAccess);
    }
}

void JwtApiService::setHasPendingProfileChanges(bool pending)
{
    if (m_hasPendingProfileChanges == pending)
        return;
    m_hasPendingProfileChanges = pending;
    Q_EMIT hasPendingProfileChangesChanged(pending);
}

// ---------------------------------------------------------------------------
// Start-up decision, user storage, device id, logout.

QCoro::Task<void> JwtApiService::checkAuthStatus()
{
    const quint64 epoch = m_sessionEpoch;
    const QString token = co_await getToken();
    if (!token.isEmpty()) {
        co_await loadCachedPermissions();
        const std::optional<User> local = co_await loadUser();
        if (local) {
            setLoggedIn(true);
            setCurrentUser(local);
        }
        if (!isOnline()) {
            qDebug().noquote() << "ℹ️" << kTag << "serveur injoignable: session locale conservée";
            co_return;
        }
        bool usable = true;
        bool refreshed = true;
        if (isTokenExpired(token))
            refreshed = co_await refreshToken();
        if (!refreshed) {
            if (m_lastRefreshFailedOnNetwork && local)
                co_return;
            usable = false;
        }
        if (usable) {
            const std::optional<User> fresh = co_await getUserInfo();
            // A logout ran meanwhile (a refused token, a blocked account).
            if (epoch != m_sessionEpoch)
                co_return;
            if (fresh || local) {
                setLoggedIn(true);
                setCurrentUser(fresh ? fresh : local);
                co_return;
            }
        }
        co_await clearStorage();
    }
    setLoggedIn(false);
    setCurrentUser(std::nullopt);
    resetMyPermissions();
}

std::optional<User> JwtApiService::parseUserFromResponse(const QVariantMap &map) const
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
        qDebug().noquote() << "⚠️" << kTag << "utilisateur illisible:" << e.what();
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QVariantMap>> JwtApiService::readUserMap()
{
    const SecureRead read = co_await m_storage->read(key(kUserKey));
    if (!read.ok || !read.value || read.value->isEmpty())
        co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(read.value->toUtf8());
    if (!doc.isObject())
        co_return std::nullopt;
    co_return json::toVariantMap(doc.object());
}

QCoro::Task<std::optional<User>> JwtApiService::loadUser()
{
    const auto map = co_await readUserMap();
    if (!map)
        co_return std::nullopt;
    co_return parseUserFromResponse(*map);
}

QByteArray JwtApiService::userToStorageJson(const User &u)
{
    OrderedJsonObject o;
    o.insert(QStringLiteral("id"), jsonOf(u.id));
    o.insert(QStringLiteral("uuid"), jsonOf(u.uuid));
    o.insert(QStringLiteral("code"), u.code);
    o.insert(QStringLiteral("nom"), u.nom);
    o.insert(QStringLiteral("prenom"), u.prenom);
    o.insert(QStringLiteral("telephone"), u.telephone);
    o.insert(QStringLiteral("email"), u.email);
    o.insert(QStringLiteral("photo"), jsonOf(u.photo));
    o.insert(QStringLiteral("adresse"), jsonOf(u.adresse));
    o.insert(QStringLiteral("genre"), u.genre);
    o.insert(QStringLiteral("profession"), jsonOf(u.profession));
    o.insert(QStringLiteral("role_id"), jsonOf(u.roleId));
    o.insert(QStringLiteral("role_label"), jsonOf(u.roleLabel));
    o.insert(QStringLiteral("is_root"), u.isRoot);
    o.insert(QStringLiteral("instance_id"), jsonOf(u.instanceId));
    o.insert(QStringLiteral("instance_name"), jsonOf(u.instanceName));
    o.insert(QStringLiteral("instance_sigle"), jsonOf(u.instanceSigle));
    o.insert(QStringLiteral("instance_adresse"), jsonOf(u.instanceAdresse));
    o.insert(QStringLiteral("instance_telephone"), jsonOf(u.instanceTelephone));
    o.insert(QStringLiteral("instance_email"), jsonOf(u.instanceEmail));
    o.insert(QStringLiteral("instance_site"), jsonOf(u.instanceSite));
    o.insert(QStringLiteral("annee_scolaire"), jsonOf(u.anneeScolaire));
    o.insert(QStringLiteral("is_deleted"), u.isDeleted);
    o.insert(QStringLiteral("is_valide"), u.isValide);
    o.insert(QStringLiteral("status_compte"), u.statusCompte);
    o.insert(QStringLiteral("nbre_ecole"), jsonOf(u.nbreEcole));
    o.insert(QStringLiteral("email_verified_at"),
             u.emailVerifiedAt ? QJsonValue(u.emailVerifiedAt->toIso()) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("created_at"), u.createdAt.toIso());
    o.insert(QStringLiteral("updated_at"), u.updatedAt.toIso());
    o.insert(QStringLiteral("role"), u.role ? QJsonValue(userRoleName(*u.role)) : QJsonValue(QJsonValue::Null));
    return o.toJson();
}

QCoro::Task<void> JwtApiService::saveUser(const User &user)
{
    const auto stored = co_await m_storage->write(key(kUserKey), QString::fromUtf8(userToStorageJson(user)));
    if (!stored)
        qDebug().noquote() << "⚠️" << kTag << "utilisateur gardé en mémoire seulement";
}

QCoro::Task<QString> JwtApiService::getDeviceId()
{
    if (!m_deviceId.isEmpty())
        co_return m_deviceId;
    if (m_deviceIdLoading) {
        // Another caller is reading it: one id per installation.
        auto shared = co_await qCoro(this, &JwtApiService::deviceIdResolved);
        co_return shared;
    }
    m_deviceIdLoading = true;
    QString id;
    const SecureRead read = co_await m_storage->read(key(kDeviceIdKey), m_options.storageTimeout);
    if (!read.ok) {
        qDebug().noquote() << "⚠️" << kTag << "identifiant d'appareil illisible, identifiant provisoire";
        id = newDeviceId();
    } else if (!read.value || read.value->isEmpty()) {
        id = newDeviceId();
        co_await m_storage->write(key(kDeviceIdKey), id, m_options.storageTimeout);
    } else {
        id = *read.value;
    }
    m_deviceId = id;
    m_deviceIdLoading = false;
    Q_EMIT deviceIdResolved(id);
    co_return id;
}

QCoro::Task<std::optional<User>> JwtApiService::getUserInfo()
{
    const quint64 epoch = m_sessionEpoch;
    if (isOnline() && m_hasPendingProfileChanges)
        co_await syncPendingProfile();
    if (!isOnline()) {
        const std::optional<User> stored = co_await loadUser();
        if (stored && epoch == m_sessionEpoch)
            setCurrentUser(stored);
        co_return stored;
    }

    initHttpClient();
    const HttpResult result = co_await m_sessionClient->send(HttpRequest::get(QStringLiteral("/auth/me")));
    QString failure;
    if (result.ok()) {
        const HttpResponse &response = result.response();
        const QJsonObject body = response.object();
        if (response.status == 200 && isTrue(body.value(QStringLiteral("success")))) {
            const QJsonValue userValue = body.value(QStringLiteral("user"));
            if (userValue.isObject()) {
                const QVariantMap userMap = json::toVariantMap(userValue.toObject());
                if (const std::optional<User> user = parseUserFromResponse(userMap)) {
                    if (epoch != m_sessionEpoch) {
                        qDebug().noquote() << "ℹ️" << kTag << "réponse /auth/me ignorée: session fermée entre-temps";
                        co_return std::nullopt;
                    }
                    co_await saveUser(*user);
                    co_await cacheMyClasseIds(*user, userMap);
                    co_await cacheMyGroupeIds(*user, userMap);
                    if (epoch != m_sessionEpoch)
                        co_return std::nullopt;
                    setCurrentUser(user);
                    co_await refreshMyPermissionsFromApi();
                    co_return user;
                }
                failure = QStringLiteral("utilisateur illisible");
            } else {
                failure = QStringLiteral("\"user\" n'est pas un objet");
            }
        } else {
            auto stored = co_await loadUser();
            co_return stored;
        }
    } else {
        failure = result.error().describe();
    }
    qDebug().noquote() << "⚠️" << kTag << "lecture de /auth/me impossible:" << failure;
    const std::optional<User> stored = co_await loadUser();
    if (stored && epoch == m_sessionEpoch)
        setCurrentUser(stored);
    co_return stored;
}

QCoro::Task<bool> JwtApiService::logout(bool redirectToLogin)
{
    ++m_sessionEpoch;
    Q_EMIT sessionEnded();
    delete m_tokenCheckTimer;
    m_tokenCheckTimer = nullptr;
    stopHeartbeat();

    initHttpClient();
    const HttpResult result = co_await m_sessionClient->send(HttpRequest::post(QStringLiteral("/auth/logout")));
    if (!result.ok()) {
        const int status = result.error().status();
        if (status == 401 || status == 403)
            qDebug().noquote() << "ℹ️" << kTag << "déconnexion: jeton déjà invalide";
        else
            qDebug().noquote() << "⚠️" << kTag << "déconnexion côté serveur impossible:" << result.error().describe();
    }

    co_await clearFinanceDashboardOnLogout();
    const bool cleared = co_await clearStorage();
    setCurrentUser(std::nullopt);
    setLoggedIn(false);
    resetMyPermissions();
    if (redirectToLogin)
        navigateToLogin();
    if (cleared)
        qDebug().noquote() << "✅" << kTag << "déconnecté";
    else
        qDebug().noquote() << "❌" << kTag << "déconnecté, mais la session enregistrée n'a pas pu être effacée";
    co_return cleared;
}

QCoro::Task<void> JwtApiService::clearFinanceDashboardOnLogout()
{
    if (!m_options.clearFinanceDashboard)
        co_return;
    const std::optional<qint64> instanceId = m_currentUser ? m_currentUser->instanceId : std::nullopt;
    try {
        co_await m_options.clearFinanceDashboard(instanceId);
    } catch (const std::exception &e) {
        qDebug().noquote() << "⚠️" << kTag << "cache du tableau de bord financier non vidé:" << e.what();
    }
}

QCoro::Task<bool> JwtApiService::clearStorage()
{
    static const char *const keys[] = {kTokenKey,      kUserKey,           kProfilePendingKey,
                                       kPhotoPendingKey, kPermissionKeysKey, kFullAccessKey};
    // Every key is tried: one that cannot be deleted must not keep the
    // others alive.
    bool allDeleted = true;
    for (const char *k : keys) {
        const auto deleted = co_await m_storage->remove(key(k));
        if (!deleted) {
            qDebug().noquote() << "❌" << kTag << "suppression impossible de" << key(k);
            allDeleted = false;
        }
    }
    if (allDeleted)
        setHasPendingProfileChanges(false);
    co_return allDeleted;
}

// ---------------------------------------------------------------------------
// Token, refresh, token check, heartbeat.

QCoro::Task<QString> JwtApiService::getToken()
{
    const SecureRead read = co_await m_storage->read(key(kTokenKey), m_options.storageTimeout);
    if (!read.ok) {
        qDebug().noquote() << "⚠️" << kTag << "lecture du jeton impossible";
        co_return QString();
    }
    co_return read.value.value_or(QString());
}

QCoro::Task<void> JwtApiService::saveToken(const QString &token)
{
    const auto stored = co_await m_storage->write(key(kTokenKey), token, m_options.storageTimeout);
    if (!stored)
        qDebug().noquote() << "⚠️" << kTag << "jeton gardé en mémoire seulement";
}

bool JwtApiService::isTokenExpired(const QString &token) const
{
    QString failure;
    const bool expired = JwtToken::isExpired(token, QDateTime::currentDateTime(), &failure);
    if (!failure.isEmpty())
        qDebug().noquote() << "⚠️" << kTag << "jeton illisible:" << failure;
    return expired;
}

QCoro::Task<bool> JwtApiService::refreshToken()
{
    if (m_isRefreshing) {
        qDebug().noquote() << "ℹ️" << kTag << "rafraîchissement déjà en cours";
        co_return false;
    }
    auto refreshed = co_await runRefresh();
    co_return refreshed;
}

QCoro::Task<bool> JwtApiService::refreshTokenShared()
{
    if (m_isRefreshing) {
        const bool shared = co_await qCoro(this, &JwtApiService::refreshFinished);
        co_return shared;
    }
    const bool refreshed = co_await runRefresh();
    co_return refreshed;
}

QCoro::Task<bool> JwtApiService::runRefresh()
{
    m_lastRefreshFailedOnNetwork = false;
    if (!isOnline()) {
        m_lastRefreshFailedOnNetwork = true;
        qDebug().noquote() << "ℹ️" << kTag << "rafraîchissement reporté: serveur injoignable";
        co_return false;
    }
    m_isRefreshing = true;
    initHttpClient();
    bool refreshed = false;
    const QString token = co_await getToken();
    if (token.isEmpty()) {
        qDebug().noquote() << "⚠️" << kTag << "aucun jeton à rafraîchir";
    } else {
        HttpRequest request = HttpRequest::post(QStringLiteral("/auth/refresh"));
        request.setHeader("Authorization", "Bearer " + token.toUtf8());
        const HttpResult result = co_await m_refreshClient->send(request);
        if (result.ok()) {
            const HttpResponse &response = result.response();
            if (response.status != 200) {
                qDebug().noquote() << "⚠️" << kTag << "rafraîchissement: statut" << response.status;
            } else if (!response.isObject()) {
                qDebug().noquote() << "⚠️" << kTag << "rafraîchissement: réponse qui n'est pas un objet";
            } else {
                const QJsonObject body = response.object();
                QJsonValue fresh = body.value(QStringLiteral("access_token"));
                if (fresh.isNull() || fresh.isUndefined())
                    fresh = body.value(QStringLiteral("token"));
                if (fresh.isNull() || fresh.isUndefined())
                    fresh = body.value(QStringLiteral("data")).toObject().value(QStringLiteral("access_token"));
                if (fresh.isString()) {
                    co_await saveToken(fresh.toString());
                    qDebug().noquote() << "✅" << kTag << "jeton rafraîchi";
                    refreshed = true;
                } else {
                    qDebug().noquote() << "⚠️" << kTag << "rafraîchissement: format de réponse inattendu";
                }
            }
        } else {
            const HttpError &error = result.error();
            qDebug().noquote() << "⚠️" << kTag << "rafraîchissement échoué:" << error.describe();
            if (isNetworkError(error)) {
                m_lastRefreshFailedOnNetwork = true;
                markServerUnreachable();
            }
            if (error.status() == 401)
                qDebug().noquote() << "⚠️" << kTag << "le jeton ne peut plus être rafraîchi";
        }
    }
    m_isRefreshing = false;
    Q_EMIT refreshFinished(refreshed);
    co_return refreshed;
}

void JwtApiService::startTokenCheckTimer()
{
    delete m_tokenCheckTimer;
    m_tokenCheckTimer = new QTimer(this);
    m_tokenCheckTimer->setInterval(m_options.tokenCheckInterval);
    connect(m_tokenCheckTimer, &QTimer::timeout, this, [this]() { onTokenCheckTick(); });
    m_tokenCheckTimer->start();
}

bool JwtApiService::isTokenCheckRunning() const
{
    return m_tokenCheckTimer && m_tokenCheckTimer->isActive();
}

QCoro::Task<void> JwtApiService::onTokenCheckTick()
{
    if (!m_loggedIn)
        co_return;
    const QString token = co_await getToken();
    if (token.isEmpty()) {
        qDebug().noquote() << "⚠️" << kTag << "aucun jeton enregistré: déconnexion";
        co_await logout(true);
        co_return;
    }
    if (!isTokenExpired(token))
        co_return;
    qDebug().noquote() << "⏰" << kTag << "jeton proche de l'expiration: rafraîchissement";
    // Joins a refresh started by a 401 instead of reading its "in progress"
    // answer as a refusal.
    const auto refreshed = co_await refreshTokenShared();
    if (refreshed)
        co_return;
    if (m_lastRefreshFailedOnNetwork) {
        qDebug().noquote() << "ℹ️" << kTag << "serveur injoignable: session conservée";
        co_return;
    }
    qDebug().noquote() << "⚠️" << kTag << "jeton expiré: déconnexion automatique";
    co_await logout(true);
}

void JwtApiService::startHeartbeat()
{
    stopHeartbeat();
    if (!m_loggedIn)
        return;
    sendHeartbeat();
    m_heartbeatTimer = new QTimer(this);
    m_heartbeatTimer->setInterval(m_options.heartbeatInterval);
    connect(m_heartbeatTimer, &QTimer::timeout, this, [this]() { sendHeartbeat(); });
    m_heartbeatTimer->start();
}

void JwtApiService::stopHeartbeat()
{
    delete m_heartbeatTimer;
    m_heartbeatTimer = nullptr;
}

bool JwtApiService::isHeartbeatRunning() const
{
    return m_heartbeatTimer && m_heartbeatTimer->isActive();
}

QCoro::Task<void> JwtApiService::sendHeartbeat()
{
    if (m_heartbeatInFlight || !m_loggedIn || !isOnline())
        co_return;
    m_heartbeatInFlight = true;
    initHttpClient();
    const QString deviceId = co_await getDeviceId();
    OrderedJsonObject body;
    body.insert(QStringLiteral("device_id"), deviceId);
    body.insert(QStringLiteral("platform"), QStringLiteral("windows"));
    co_await m_sessionClient->send(HttpRequest::post(QStringLiteral("/auth/heartbeat")).withJsonBytes(body.toJson()));
    m_heartbeatInFlight = false;
}

void JwtApiService::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive && m_loggedIn)
        sendHeartbeat();
}

// ---------------------------------------------------------------------------
// Sign-in.

bool JwtApiService::requiresPasswordChange(const QJsonObject &answer, const QVariantMap &userObject)
{
    if (isTrue(answer.value(QStringLiteral("requires_password_change")))
        || isTrue(answer.value(QStringLiteral("must_change_password"))))
        return true;
    const QVariant flag = userObject.value(QStringLiteral("must_change_password"));
    if (flag.typeId() == QMetaType::Bool)
        return flag.toBool();
    return json::isNumber(flag) && flag.toDouble() == 1.0;
}

QCoro::Task<void> JwtApiService::completeSignIn(const QVariantMap &userObject, quint64 epoch)
{
    const std::optional<User> user = parseUserFromResponse(userObject);
    if (!user || epoch != m_sessionEpoch)
        co_return;
    co_await saveUser(*user);
    co_await cacheMyClasseIds(*user, userObject);
    co_await cacheMyGroupeIds(*user, userObject);
    setCurrentUser(user);
    setLoggedIn(true);
    co_await resetAndRefreshPermissions();
    qDebug().noquote() << "✅" << kTag << "connecté:" << user->email;
    startHeartbeat();
    // A logout stopped the token check; a new session needs it again.
    if (!isTokenCheckRunning())
        startTokenCheckTimer();
}

QCoro::Task<QVariantMap> JwtApiService::login(LoginCredentials credentials)
{
    initHttpClient();
    OrderedJsonObject body;
    body.insert(QStringLiteral("password"), credentials.password);
    const QString telephone = credentials.telephone.value_or(QString()).trimmed();
    if (!telephone.isEmpty())
        body.insert(QStringLiteral("telephone"), telephone);
    else
        body.insert(QStringLiteral("email"), credentials.email.value_or(QString()).trimmed());
    if (credentials.instanceId)
        body.insert(QStringLiteral("instance_id"), *credentials.instanceId);
    if (credentials.utilisateurId)
        body.insert(QStringLiteral("utilisateur_id"), *credentials.utilisateurId);

    const quint64 epoch = m_sessionEpoch;
    const HttpResult result =
        co_await m_sessionClient->send(HttpRequest::post(QStringLiteral("/auth/login")).withJsonBytes(body.toJson()));
    if (!result.ok()) {
        const HttpError &error = result.error();
        qDebug().noquote() << "❌" << kTag << "connexion échouée:" << error.describe();
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("network_error"), isNetworkError(error)},
                              {QStringLiteral("message"), formatError(error)}};
    }
    const HttpResponse &response = result.response();
    const QJsonObject answer = response.object();
    const auto message = messageOf(answer);
    if (response.status != 200 || !isTrue(answer.value(QStringLiteral("success")))) {
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), message.value_or(QStringLiteral("Identifiants incorrects"))}};
    }

    if (isTrue(answer.value(QStringLiteral("requires_instance_selection")))) {
        QVariantList instances;
        for (const QJsonValue &v : answer.value(QStringLiteral("instances")).toArray()) {
            if (v.isObject())
                instances << json::toVariantMap(v.toObject());
        }
        co_return QVariantMap{
            {QStringLiteral("success"), true},
            {QStringLiteral("requires_instance_selection"), true},
            {QStringLiteral("instances"), instances},
            {QStringLiteral("message"),
             message.value_or(QStringLiteral("Plusieurs établissements correspondent à ces identifiants."))}};
    }
    if (isTrue(answer.value(QStringLiteral("requires_2fa")))) {
        qDebug().noquote() << "ℹ️" << kTag << "vérification à deux facteurs demandée pour l'utilisateur"
                           << answer.value(QStringLiteral("user_id")).toVariant().toString();
        const QJsonValue methods = answer.value(QStringLiteral("two_fa_methods"));
        co_return QVariantMap{
            {QStringLiteral("success"), true},
            {QStringLiteral("requires_2fa"), true},
            {QStringLiteral("user_id"), answer.value(QStringLiteral("user_id")).toVariant()},
            {QStringLiteral("two_fa_methods"), methods.isArray() ? methods.toVariant() : QVariant(QVariantList())},
            {QStringLiteral("two_fa_challenge"), answer.value(QStringLiteral("two_fa_challenge")).toVariant()},
            {QStringLiteral("message"), message.value_or(QStringLiteral("Vérification à deux facteurs requise."))}};
    }

    const QJsonValue tokenValue = answer.value(QStringLiteral("access_token"));
    if (!tokenValue.isString() || tokenValue.toString().isEmpty()) {
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), QStringLiteral("Réponse serveur invalide (token manquant)")}};
    }
    if (epoch != m_sessionEpoch) {
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"),
                               QStringLiteral("Erreur inattendue: session fermée pendant la connexion")}};
    }
    const QString token = tokenValue.toString();
    co_await saveToken(token);
    const QJsonValue userValue = answer.value(QStringLiteral("user"));
    if (!userValue.isObject()) {
        co_return QVariantMap{
            {QStringLiteral("success"), false},
            {QStringLiteral("message"), QStringLiteral("Réponse serveur invalide (utilisateur manquant)")}};
    }
    const QVariantMap userObject = json::toVariantMap(userValue.toObject());
    const std::optional<User> user = parseUserFromResponse(userObject);
    if (!user) {
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), QStringLiteral("Erreur inattendue: utilisateur illisible")}};
    }
    co_await completeSignIn(userObject, epoch);
    co_return QVariantMap{
        {QStringLiteral("success"), true},
        {QStringLiteral("message"), message.value_or(QStringLiteral("Connexion réussie"))},
        {QStringLiteral("user"), QVariant::fromValue(*user)},
        {QStringLiteral("token"), token},
        {QStringLiteral("expires_in"), answer.value(QStringLiteral("expires_in")).toVariant()},
        {QStringLiteral("requires_password_change"), requiresPasswordChange(answer, userObject)}};
}

QCoro::Task<void> JwtApiService::resetAndRefreshPermissions()
{
    resetMyPermissions();
    const auto deleted = co_await m_storage->remove(key(kPermissionKeysKey));
    if (deleted)
        co_await m_storage->remove(key(kFullAccessKey));
    co_await refreshMyPermissionsFromApi();
}

QCoro::Task<QVariantMap> JwtApiService::verify2fa(QString challenge, QString method, QString code, qint64 userId)
{
    initHttpClient();
    OrderedJsonObject body;
    body.insert(QStringLiteral("user_id"), userId);
    body.insert(QStringLiteral("otp"), code);
    body.insert(QStringLiteral("method"), method);
    body.insert(QStringLiteral("challenge"), challenge);
    const quint64 epoch = m_sessionEpoch;
    const HttpResult result = co_await m_sessionClient->send(
        HttpRequest::post(QStringLiteral("/auth/verify-2fa")).withJsonBytes(body.toJson()));
    if (!result.ok()) {
        qDebug().noquote() << "❌" << kTag << "vérification 2FA échouée:" << result.error().describe();
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), errorAnswerMessage(result.error())
                                                              .value_or(QStringLiteral("Erreur de vérification 2FA"))}};
    }
    const HttpResponse &response = result.response();
    const QJsonObject answer = response.object();
    if (response.status != 200 || !isTrue(answer.value(QStringLiteral("success")))) {
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), messageOf(answer).value_or(QStringLiteral("Code invalide"))}};
    }
    const auto unexpected = [](const QString &why) {
        return QVariantMap{{QStringLiteral("success"), false},
                           {QStringLiteral("message"), QStringLiteral("Erreur inattendue: ") + why}};
    };
    const QJsonValue tokenValue = answer.value(QStringLiteral("access_token"));
    if (!tokenValue.isString())
        co_return unexpected(QStringLiteral("jeton manquant dans la réponse"));
    if (epoch != m_sessionEpoch)
        co_return unexpected(QStringLiteral("session fermée pendant la vérification"));
    co_await saveToken(tokenValue.toString());
    const QJsonValue userValue = answer.value(QStringLiteral("user"));
    if (!userValue.isObject())
        co_return unexpected(QStringLiteral("utilisateur manquant dans la réponse"));
    const QVariantMap userObject = json::toVariantMap(userValue.toObject());
    const std::optional<User> user = parseUserFromResponse(userObject);
    if (!user)
        co_return unexpected(QStringLiteral("utilisateur illisible"));
    co_await completeSignIn(userObject, epoch);
    co_return QVariantMap{{QStringLiteral("success"), true},
                          {QStringLiteral("message"), QStringLiteral("Vérification 2FA réussie")},
                          {QStringLiteral("user"), QVariant::fromValue(*user)},
                          {QStringLiteral("token"), tokenValue.toString()},
                          {QStringLiteral("requires_password_change"), requiresPasswordChange(answer, userObject)}};
}

QCoro::Task<QVariantMap> JwtApiService::resend2fa(QString challenge, QString method, qint64 userId)
{
    initHttpClient();
    OrderedJsonObject body;
    body.insert(QStringLiteral("user_id"), userId);
    body.insert(QStringLiteral("method"), method);
    body.insert(QStringLiteral("challenge"), challenge);
    const HttpResult result = co_await m_sessionClient->send(
        HttpRequest::post(QStringLiteral("/auth/resend-2fa")).withJsonBytes(body.toJson()));
    if (!result.ok()) {
        co_return QVariantMap{
            {QStringLiteral("success"), false},
            {QStringLiteral("message"), errorAnswerMessage(result.error()).value_or(QStringLiteral("Erreur de connexion"))}};
    }
    const QJsonObject answer = result.response().object();
    if (result.response().status == 200 && isTrue(answer.value(QStringLiteral("success")))) {
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("message"), messageOf(answer).value_or(QStringLiteral("Code renvoyé"))}};
    }
    co_return QVariantMap{
        {QStringLiteral("success"), false},
        {QStringLiteral("message"), messageOf(answer).value_or(QStringLiteral("Erreur lors du renvoi"))}};
}

QCoro::Task<PasswordUpdateResult> JwtApiService::updatePassword(QString currentPassword, QString newPassword,
                                                                QString confirmation)
{
    initHttpClient();
    OrderedJsonObject body;
    body.insert(QStringLiteral("ancien_mot_passe"), currentPassword);
    body.insert(QStringLiteral("mot_passe"), newPassword);
    body.insert(QStringLiteral("mot_passe_confirmation"), confirmation);
    const HttpResult result = co_await m_sessionClient->send(
        HttpRequest::put(QStringLiteral("/auth/me/password")).withJsonBytes(body.toJson()));
    PasswordUpdateResult outcome;
    if (!result.ok()) {
        outcome.error = result.error();
        co_return outcome;
    }
    outcome.updated = result.response().status == 200
                      && isTrue(result.response().object().value(QStringLiteral("success")));
    co_return outcome;
}

// ---------------------------------------------------------------------------
// Permissions, roles and scopes.

bool JwtApiService::hasPermission(const QString &permissionKey) const
{
    if (permissionKey.isEmpty())
        return false;
    const User *u = m_currentUser ? &*m_currentUser : nullptr;
    if (RoleRules::hasPrivilegedFullAccess(u, m_fullAccess))
        return true;
    return m_permissionKeys.contains(permissionKey);
}

bool JwtApiService::isParentRole() const
{
    return RoleRules::isParentRole(m_currentUser ? &*m_currentUser : nullptr);
}

bool JwtApiService::isEnseignantRole() const
{
    return RoleRules::isEnseignantRole(m_currentUser ? &*m_currentUser : nullptr);
}

QString JwtApiService::homeRoute() const
{
    return RoleRules::homeRoute(m_currentUser ? &*m_currentUser : nullptr);
}

bool JwtApiService::restrictsElevesToAssignedClasses() const
{
    return RoleRules::restrictsElevesToAssignedClasses(m_currentUser ? &*m_currentUser : nullptr);
}

std::optional<qint64> JwtApiService::scopedParentUserId() const
{
    if (!isParentRole())
        return std::nullopt;
    return m_currentUser->id;
}

std::optional<qint64> JwtApiService::signedInUserInstanceId() const
{
    if (!m_loggedIn || !m_currentUser)
        return std::nullopt;
    return m_currentUser->instanceId;
}

QCoro::Task<void> JwtApiService::refreshMyPermissionsFromApi()
{
    const quint64 epoch = m_sessionEpoch;
    if (!isOnline()) {
        if (m_permissionKeys.isEmpty() && !m_fullAccess)
            co_await loadCachedPermissions();
        co_return;
    }
    initHttpClient();
    const HttpResult result = co_await m_sessionClient->send(
        HttpRequest::get(QStringLiteral("/auth/me/permissions")).withAccept(AcceptPolicy::Below500));
    if (epoch != m_sessionEpoch)
        co_return;
    if (!result.ok()) {
        const HttpError &error = result.error();
        qDebug().noquote() << "⚠️" << kTag << "permissions non chargées:" << error.describe();
        if (isNetworkError(error) || m_permissionKeys.isEmpty())
            co_await loadCachedPermissions();
        co_return;
    }
    const HttpResponse &response = result.response();
    const QJsonObject answer = response.object();
    if (response.status == 200 && isTrue(answer.value(QStringLiteral("success")))) {
        const QJsonValue data = answer.value(QStringLiteral("data"));
        if (!data.isObject())
            co_return;
        const QJsonObject d = data.toObject();
        const User *u = m_currentUser ? &*m_currentUser : nullptr;
        const bool full = isTrue(d.value(QStringLiteral("full_access"))) && !RoleRules::currentRoleIsNonPrivileged(u);
        QStringList keys;
        const QJsonValue permissions = d.value(QStringLiteral("permissions"));
        if (permissions.isArray()) {
            for (const QJsonValue &v : permissions.toArray()) {
                const QString text = v.isString() ? v.toString() : v.toVariant().toString();
                if (!text.isEmpty() && !keys.contains(text))
                    keys << text;
            }
            // QString's ordering compares UTF-16 code units.
            std::sort(keys.begin(), keys.end());
        }
        setPermissions(keys, full);
        co_await saveCachedPermissions();
        co_return;
    }
    if (m_permissionKeys.isEmpty() && !m_fullAccess)
        co_await loadCachedPermissions();
}

QCoro::Task<void> JwtApiService::saveCachedPermissions()
{
    const QByteArray keys = QJsonDocument(QJsonArray::fromStringList(m_permissionKeys)).toJson(QJsonDocument::Compact);
    const bool full = m_fullAccess;
    const bool keysSaved = co_await m_storage->write(key(kPermissionKeysKey), QString::fromUtf8(keys));
    const QString flag = full ? QStringLiteral("1") : QStringLiteral("0");
    const bool flagSaved = co_await m_storage->write(key(kFullAccessKey), flag);
    if (!keysSaved || !flagSaved)
        qDebug().noquote() << "⚠️" << kTag << "permissions gardées en mémoire seulement";
}

QCoro::Task<void> JwtApiService::loadCachedPermissions()
{
    const SecureRead keysRead = co_await m_storage->read(key(kPermissionKeysKey));
    const SecureRead flagRead = co_await m_storage->read(key(kFullAccessKey));
    if (!keysRead.ok || !flagRead.ok) {
        qDebug().noquote() << "⚠️" << kTag << "permissions enregistrées illisibles";
        co_return;
    }
    const User *u = m_currentUser ? &*m_currentUser : nullptr;
    const bool full = flagRead.value.value_or(QString()) == QLatin1String("1") && !RoleRules::currentRoleIsNonPrivileged(u);
    QStringList keys = m_permissionKeys;
    const QString text = keysRead.value.value_or(QString());
    if (!text.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (doc.isArray()) {
            keys.clear();
            for (const QJsonValue &v : doc.array()) {
                const QString k = v.isString() ? v.toString() : v.toVariant().toString();
                if (!k.isEmpty())
                    keys << k;
            }
        }
    }
    setPermissions(keys, full);
}

QList<qint64> JwtApiService::positiveIds(const QVariant &value)
{
    QList<qint64> ids;
    const auto list = json::list(value);
    if (!list)
        return ids;
    for (const QVariant &v : *list) {
        qint64 id = 0;
        if (json::isInteger(v)) {
            id = v.toLongLong();
        } else {
            bool ok = false;
            id = json::textForm(v).trimmed().toLongLong(&ok);
            if (!ok)
                continue;
        }
        if (id > 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QCoro::Task<void> JwtApiService::cacheMyClasseIds(const User &user, const QVariantMap &userObject)
{
    const QVariant value = userObject.value(QStringLiteral("classe_ids"));
    if (!user.id || !json::isList(value) || !m_options.assignments)
        co_return;
    const auto saved = co_await m_options.assignments->replaceClasseIds(*user.id, positiveIds(value), user.instanceId, true);
    if (!saved)
        qDebug().noquote() << "⚠️" << kTag << "classes assignées non enregistrées";
}

QCoro::Task<void> JwtApiService::cacheMyGroupeIds(const User &user, const QVariantMap &userObject)
{
    const QVariant value = userObject.value(QStringLiteral("groupe_ids"));
    if (!user.id || !json::isList(value) || !m_options.assignments)
        co_return;
    const auto saved = co_await m_options.assignments->replaceGroupeIds(*user.id, positiveIds(value), user.instanceId, true);
    if (!saved)
        qDebug().noquote() << "⚠️" << kTag << "groupes assignés non enregistrés";
}

QCoro::Task<QList<qint64>> JwtApiService::myAssignedClasseIds()
{
    if (!m_currentUser || !m_currentUser->id || !m_options.assignments)
        co_return QList<qint64>();
    const auto ids = co_await m_options.assignments->classeIds(*m_currentUser->id);
    if (!ids) {
        qDebug().noquote() << "⚠️" << kTag << "classes assignées illisibles";
        co_return QList<qint64>();
    }
    co_return *ids;
}

QCoro::Task<QList<qint64>> JwtApiService::myAssignedGroupeIds()
{
    if (!m_currentUser || !m_currentUser->id || !m_options.assignments)
        co_return QList<qint64>();
    const auto ids = co_await m_options.assignments->groupeIds(*m_currentUser->id);
    if (!ids) {
        qDebug().noquote() << "⚠️" << kTag << "groupes assignés illisibles";
        co_return QList<qint64>();
    }
    co_return *ids;
}

QCoro::Task<std::optional<QList<qint64>>> JwtApiService::scopedClasseIdsOrNull()
{
    if (!restrictsElevesToAssignedClasses())
        co_return std::nullopt;
    auto ids = co_await myAssignedClasseIds();
    co_return ids;
}

QCoro::Task<std::optional<QList<qint64>>> JwtApiService::scopedGroupeIdsOrNull()
{
    if (!restrictsElevesToAssignedClasses())
        co_return std::nullopt;
    const QList<qint64> ids = co_await myAssignedGroupeIds();
    if (ids.isEmpty())
        co_return std::nullopt;
    co_return ids;
}

QCoro::Task<void> JwtApiService::replaceMyAssignedClasseIds(QList<qint64> ids)
{
    if (!m_currentUser || !m_currentUser->id || !m_options.assignments)
        co_return;
    ids.removeIf([](qint64 id) { return id <= 0; });
    const User user = *m_currentUser;
    const auto saved = co_await m_options.assignments->replaceClasseIds(*user.id, ids, user.instanceId, true);
    if (!saved)
        qDebug().noquote() << "⚠️" << kTag << "classes assignées non enregistrées";
}

QCoro::Task<void> JwtApiService::replaceMyAssignedGroupeIds(QList<qint64> ids)
{
    if (!m_currentUser || !m_currentUser->id || !m_options.assignments)
        co_return;
    ids.removeIf([](qint64 id) { return id <= 0; });
    const User user = *m_currentUser;
    const auto saved = co_await m_options.assignments->replaceGroupeIds(*user.id, ids, user.instanceId, true);
    if (!saved)
        qDebug().noquote() << "⚠️" << kTag << "groupes assignés non enregistrés";
}

QCoro::Task<void> JwtApiService::applyLocalAnneeScolaire(QString label)
{
    label = label.trimmed();
    if (label.isEmpty())
        co_return;
    const QVariantMap changes{{QStringLiteral("annee_scolaire"), label}};
    co_await mutateCurrentUser(changes);
}

QCoro::Task<std::optional<User>> JwtApiService::mutateCurrentUser(const QVariantMap &changes)
{
    std::optional<QVariantMap> base = co_await readUserMap();
    if (!base) {
        base = m_currentUser
                   ? json::toVariantMap(QJsonDocument::fromJson(userToStorageJson(*m_currentUser)).object())
                   : QVariantMap();
    }
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        base->insert(it.key(), it.value());
    const std::optional<User> user = parseUserFromResponse(*base);
    if (!user)
        co_return m_currentUser;
    const auto stored = co_await m_storage->write(key(kUserKey), QString::fromUtf8(userToStorageJson(*user)));
    if (!stored)
        qDebug().noquote() << "⚠️" << kTag << "utilisateur modifié gardé en mémoire seulement";
    setCurrentUser(user);
    co_return user;
}

// ---------------------------------------------------------------------------
// Queued profile changes.

QCoro::Task<std::optional<std::pair<QByteArray, QVariantMap>>> JwtApiService::readPending(const char *pendingKey)
{
    const SecureRead read = co_await m_storage->read(key(pendingKey));
    if (!read.ok || !read.value || read.value->isEmpty())
        co_return std::nullopt;
    const QByteArray text = read.value->toUtf8();
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        co_return std::nullopt;
    co_return std::make_pair(text, json::toVariantMap(doc.object()));
}

QCoro::Task<void> JwtApiService::savePendingProfile(const QByteArray &json)
{
    const auto stored = co_await m_storage->write(key(kProfilePendingKey), QString::fromUtf8(json));
    if (!stored)
        qDebug().noquote() << "⚠️" << kTag << "modification du profil gardée en mémoire seulement";
    setHasPendingProfileChanges(true);
}

QCoro::Task<void> JwtApiService::savePendingPhoto(const QByteArray &json)
{
    const auto stored = co_await m_storage->write(key(kPhotoPendingKey), QString::fromUtf8(json));
    if (!stored)
        qDebug().noquote() << "⚠️" << kTag << "modification de la photo gardée en mémoire seulement";
    setHasPendingProfileChanges(true);
}

QCoro::Task<void> JwtApiService::clearPending(const char *pendingKey, const QByteArray &onlyIfStill)
{
    // A newer change queued while this one was being sent stays queued.
    bool remove = true;
    if (!onlyIfStill.isEmpty()) {
        const SecureRead read = co_await m_storage->read(key(pendingKey));
        remove = read.ok && read.value && read.value->toUtf8() == onlyIfStill;
    }
    if (remove)
        co_await m_storage->remove(key(pendingKey));
    co_await refreshPendingFlag();
}

QCoro::Task<void> JwtApiService::refreshPendingFlag()
{
    const SecureRead profile = co_await m_storage->read(key(kProfilePendingKey));
    const SecureRead photo = co_await m_storage->read(key(kPhotoPendingKey));
    if (!profile.ok || !photo.ok)
        co_return;
    setHasPendingProfileChanges(!profile.value.value_or(QString()).isEmpty()
                                || !photo.value.value_or(QString()).isEmpty());
}

QCoro::Task<HttpResult> JwtApiService::acceptPush(HttpResult result, const char *pendingKey, const QByteArray &sent,
                                                  const QString &fallbackMessage)
{
    if (!result.ok())
        co_return result;
    const HttpResponse response = result.response();
    const QJsonObject answer = response.object();
    const QJsonValue userValue = answer.value(QStringLiteral("user"));
    if (response.status == 200 && isTrue(answer.value(QStringLiteral("success"))) && userValue.isObject()) {
        if (const std::optional<User> user = parseUserFromResponse(json::toVariantMap(userValue.toObject()))) {
            co_await saveUser(*user);
            setCurrentUser(user);
            co_await clearPending(pendingKey, sent);
            co_return result;
        }
    }
    HttpError error;
    error.kind = HttpError::Kind::BadResponse;
    error.message = messageOf(answer).value_or(fallbackMessage);
    error.response = response;
    co_return HttpResult(std::move(error));
}

QCoro::Task<HttpResult> JwtApiService::pushProfile(const QVariantMap &queued, const QByteArray &queuedJson)
{
    initHttpClient();
    const std::optional<User> current = m_currentUser;
    const auto pick = [&](const char *field, const std::optional<QString> &fallback) -> QJsonValue {
        const QVariant v = queued.value(QString::fromLatin1(field));
        if (!json::isNone(v))
            return json::textForm(v);
        return fallback ? QJsonValue(*fallback) : QJsonValue(QJsonValue::Null);
    };
    const auto currentText = [&](QString User::*member) -> std::optional<QString> {
        if (!current)
            return std::nullopt;
        return (*current).*member;
    };
    OrderedJsonObject body;
    body.insert(QStringLiteral("nom"), pick("nom", currentText(&User::nom)));
    body.insert(QStringLiteral("prenom"), pick("prenom", currentText(&User::prenom)));
    body.insert(QStringLiteral("email"), pick("email", currentText(&User::email)));
    body.insert(QStringLiteral("telephone"), pick("telephone", currentText(&User::telephone)));
    body.insert(QStringLiteral("adresse"), pick("adresse", current ? current->adresse : std::nullopt));
    body.insert(QStringLiteral("profession"), pick("profession", current ? current->profession : std::nullopt));
    const QString genre = pick("genre", currentText(&User::genre)).toString().trimmed();
    if (!genre.isEmpty()) {
        body.insert(QStringLiteral("genre"), genre.toLower().startsWith(QLatin1Char('f')) ? QStringLiteral("Feminin")
                                                                                           : QStringLiteral("Masculin"));
    }
    HttpResult result = co_await m_sessionClient->send(
        HttpRequest::put(QStringLiteral("/auth/me")).withJsonBytes(body.toJson()));
    HttpResult accepted = co_await acceptPush(std::move(result), kProfilePendingKey, queuedJson,
                                  QStringLiteral("Échec de la mise à jour du profil"));
    co_return accepted;
}

QCoro::Task<HttpResult> JwtApiService::pushPhoto(const QByteArray &bytes, const QString &fileName,
                                                 const QByteArray &queuedJson)
{
    initHttpClient();
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/me/photo");
    request.withMultipart({MultipartPart::file(QStringLiteral("photo"), fileName, bytes, contentTypeFor(fileName).toUtf8())});
    HttpResult result = co_await m_sessionClient->send(request);
    HttpResult accepted = co_await acceptPush(std::move(result), kPhotoPendingKey, queuedJson,
                                  QStringLiteral("Échec de la mise à jour de la photo"));
    co_return accepted;
}

QCoro::Task<HttpResult> JwtApiService::pushDeletePhoto(const QByteArray &queuedJson)
{
    initHttpClient();
    HttpResult result = co_await m_sessionClient->send(HttpRequest::del(QStringLiteral("/auth/me/photo")));
    HttpResult accepted = co_await acceptPush(std::move(result), kPhotoPendingKey, queuedJson,
                                  QStringLiteral("Échec de la suppression de la photo"));
    co_return accepted;
}

QCoro::Task<ProfileUpdateResult> JwtApiService::updateProfile(ProfileChanges changes)
{
    const std::optional<User> before = m_currentUser;
    const QString updatedAt = nowIso();
    const std::pair<const char *, std::optional<QString>> fields[] = {
        {"nom", changes.nom},           {"prenom", changes.prenom},   {"email", changes.email},
        {"telephone", changes.telephone}, {"adresse", changes.adresse}, {"profession", changes.profession},
        {"genre", changes.genre}};
    // Only the fields given change the stored user; the others keep their
    // value and are sent as they are.
    QVariantMap edits;
    OrderedJsonObject queued;
    for (const auto &[name, value] : fields) {
        queued.insert(QString::fromLatin1(name), value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
        if (value)
            edits.insert(QString::fromLatin1(name), *value);
    }
    queued.insert(QStringLiteral("updated_at"), updatedAt);
    edits.insert(QStringLiteral("updated_at"), updatedAt);

    const std::optional<User> edited = co_await mutateCurrentUser(edits);
    const QByteArray queuedJson = queued.toJson();
    co_await savePendingProfile(queuedJson);
    ProfileUpdateResult outcome{edited ? edited : before, false, std::nullopt};
    if (!isOnline())
        co_return outcome;

    const HttpResult pushed =
        co_await pushProfile(json::toVariantMap(QJsonDocument::fromJson(queuedJson).object()), queuedJson);
    if (pushed.ok())
        co_return ProfileUpdateResult{m_currentUser, true, std::nullopt};
    if (isNetworkError(pushed.error()))
        co_return outcome;
    // Refused: the local edit is undone and the refusal reaches the screen.
    co_await clearPending(kProfilePendingKey, queuedJson);
    if (before) {
        co_await saveUser(*before);
        setCurrentUser(before);
    }
    co_return ProfileUpdateResult{m_currentUser, false, pushed.error()};
}

QCoro::Task<ProfileUpdateResult> JwtApiService::updateProfilePhoto(QByteArray bytes, QString fileName)
{
    OrderedJsonObject queued;
    queued.insert(QStringLiteral("action"), QStringLiteral("update"));
    queued.insert(QStringLiteral("bytes"), QString::fromLatin1(bytes.toBase64()));
    queued.insert(QStringLiteral("filename"), fileName);
    queued.insert(QStringLiteral("updated_at"), nowIso());
    const QByteArray queuedJson = queued.toJson();
    co_await savePendingPhoto(queuedJson);
    if (!isOnline())
        co_return ProfileUpdateResult{m_currentUser, false, std::nullopt};
    const HttpResult pushed = co_await pushPhoto(bytes, fileName, queuedJson);
    if (pushed.ok())
        co_return ProfileUpdateResult{m_currentUser, true, std::nullopt};
    if (isNetworkError(pushed.error()))
        co_return ProfileUpdateResult{m_currentUser, false, std::nullopt};
    co_await clearPending(kPhotoPendingKey, queuedJson);
    co_return ProfileUpdateResult{m_currentUser, false, pushed.error()};
}

QCoro::Task<ProfileUpdateResult> JwtApiService::deleteProfilePhoto()
{
    const QVariantMap changes{{QStringLiteral("photo"), QVariant()}};
    const std::optional<User> edited = co_await mutateCurrentUser(changes);
    OrderedJsonObject queued;
    queued.insert(QStringLiteral("action"), QStringLiteral("delete"));
    queued.insert(QStringLiteral("updated_at"), nowIso());
    const QByteArray queuedJson = queued.toJson();
    co_await savePendingPhoto(queuedJson);
    if (!isOnline())
        co_return ProfileUpdateResult{edited, false, std::nullopt};
    const HttpResult pushed = co_await pushDeletePhoto(queuedJson);
    if (pushed.ok())
        co_return ProfileUpdateResult{m_currentUser, true, std::nullopt};
    if (isNetworkError(pushed.error()))
        co_return ProfileUpdateResult{edited, false, std::nullopt};
    co_await clearPending(kPhotoPendingKey, queuedJson);
    co_return ProfileUpdateResult{edited, false, pushed.error()};
}

QCoro::Task<void> JwtApiService::syncPendingProfile()
{
    if (m_isSyncingProfile || !m_loggedIn || !isOnline())
        co_return;
    m_isSyncingProfile = true;

    const auto logRejection = [](const char *what, const HttpError &error) {
        QString errors;
        if (error.response && error.response->isObject()) {
            const QJsonValue e = error.response->object().value(QStringLiteral("errors"));
            if (!e.isUndefined() && !e.isNull())
                errors = QString::fromUtf8(QJsonDocument(QJsonArray{e}).toJson(QJsonDocument::Compact));
        }
        qDebug().noquote() << "⚠️" << kTag << what << "refusé(e) par le serveur, statut" << error.status() << errors;
    };

    const auto profile = co_await readPending(kProfilePendingKey);
    if (profile) {
        const HttpResult pushed = co_await pushProfile(profile->second, profile->first);
        if (pushed.ok()) {
            qDebug().noquote() << "✅" << kTag << "profil synchronisé";
        } else if (!isNetworkError(pushed.error())) {
            logRejection("profil en attente", pushed.error());
            co_await clearPending(kProfilePendingKey, profile->first);
        }
    }

    const auto photo = co_await readPending(kPhotoPendingKey);
    if (photo) {
        const QVariantMap &queued = photo->second;
        std::optional<HttpResult> pushed;
        if (queued.value(QStringLiteral("action")).toString() == QLatin1String("delete")) {
            pushed = co_await pushDeletePhoto(photo->first);
        } else {
            const QVariant bytes = queued.value(QStringLiteral("bytes"));
            if (json::isText(bytes) && !bytes.toString().isEmpty()) {
                QString fileName = json::textOr(queued.value(QStringLiteral("filename")));
                if (fileName.isEmpty())
                    fileName = QStringLiteral("profil.jpg");
                const QByteArray decoded = QByteArray::fromBase64(bytes.toString().toLatin1());
                pushed = co_await pushPhoto(decoded, fileName, photo->first);
            } else {
                co_await clearPending(kPhotoPendingKey, photo->first);
            }
        }
        if (pushed) {
            if (pushed->ok()) {
                qDebug().noquote() << "✅" << kTag << "photo de profil synchronisée";
            } else if (!isNetworkError(pushed->error())) {
                logRejection("photo en attente", pushed->error());
                co_await clearPending(kPhotoPendingKey, photo->first);
            }
        }
    }

    m_isSyncingProfile = false;
    co_await refreshPendingFlag();
}

QCoro::Task<void> JwtApiService::discardPendingProfileChanges()
{
    const auto deleted = co_await m_storage->remove(key(kProfilePendingKey));
    if (deleted)
        co_await m_storage->remove(key(kPhotoPendingKey));
    co_await refreshPendingFlag();
}

void JwtApiService::setupProfileSyncListener()
{
    ConnectivityService *c = connectivity();
    if (!c)
        return;
    QObject::disconnect(m_connectivityWatcher);
    m_connectivityWatcher = connect(c, &ConnectivityService::isConnectedChanged, this, [this](bool connected) {
        if (connected && m_loggedIn && m_hasPendingProfileChanges)
            syncPendingProfile();
    });
}

} // namespace app
