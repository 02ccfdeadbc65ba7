/*
 * Runs the signed-in session from start-up to sign-out and acts as the back end that its parts
 * call for HTTP clients, connectivity and expiry. onInit decides whether the stored token still
 * opens a session. login, followed by verify2fa when a second factor is asked for, opens one
 * through completeSignIn, while logout and expireSession both close it through endSession.
 * Network, storage and callback waits can let a sign-out run in between, so session-changing
 * coroutines note the store's epoch before a request and compare it before they keep the answer.
 * The remaining methods pass their call to the store, refresher, permissions or profile queue.
 */
#include "app/services/session/jwt_api_service.h"

#include "app/services/session/secure_storage.h"
#include "app/services/session/session_answer.h"
#include "app/services/session/session_interceptor.h"

#include "app/core/navigation/navigator.h"
#include "app/core/service_registry.h"
#include "app/utils/json_reader.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/http/http_client.h"
#include "app/services/http/http_transport.h"
#include "app/services/http/ordered_json_object.h"

#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace app {

namespace {

const QString kTag = QStringLiteral("JWT API:");

} // namespace

// ---------------------------------------------------------------------------
// Construction, clients and hooks.

JwtApiService::JwtApiService(QObject *parent)
    : JwtApiService(Options{}, parent)
{
}

// Members are initialised in the order the class declares them, so the options are in place before
// the parts read them, and the storage and store exist before the parts that take references to
// them. `options` has been moved from by then, which is why every later initialiser reads
// m_options. The parts receive *this while the constructor is still running, before m_baseUrl is
// set.
JwtApiService::JwtApiService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_storage(new SecureStorage(m_options.messenger, this))
    , m_store(new SessionStore(*m_storage, m_options.storageTimeout, this))
    , m_refresher(new SessionRefresher(*m_store, *this, m_options.tokenCheckInterval, m_options.heartbeatInterval, this))
    , m_permissions(new SessionPermissions(*m_store, *m_storage, *this, m_options.assignments, this))
    , m_profileQueue(new ProfileQueue(*m_store, *m_storage, *this, this))
{
    m_baseUrl = m_options.baseUrl.isEmpty() ? defaultApiBaseUrl() : m_options.baseUrl;
    // The parts' signals are republished under the service's own names, so callers and the
    // Q_PROPERTY notifications need only this object.
    connect(m_store, &SessionStore::loggedInChanged, this, &JwtApiService::loggedInChanged);
    connect(m_store, &SessionStore::userChanged, this, &JwtApiService::currentUserChanged);
    connect(m_store, &SessionStore::establishmentChanged, this, &JwtApiService::establishmentChanged);
    connect(m_store, &SessionStore::deviceIdResolved, this, &JwtApiService::deviceIdResolved);
    connect(m_refresher, &SessionRefresher::refreshFinished, this, &JwtApiService::refreshFinished);
    connect(m_permissions, &SessionPermissions::keysChanged, this, &JwtApiService::myPermissionKeysChanged);
    connect(m_permissions, &SessionPermissions::fullAccessChanged, this, &JwtApiService::myFullAccessChanged);
    connect(m_profileQueue, &ProfileQueue::hasPendingChanged, this, &JwtApiService::hasPendingProfileChangesChanged);
    // The first service built claims the scope session; one built while another holds it leaves
    // that one in place.
    if (!scopeSession())
        setScopeSession(this);
    // Every client's requests to the back end carry this installation's id.
    HttpTransport::setDeviceIdSource(this, [this]() { return m_store->deviceId(); });
}

JwtApiService::~JwtApiService()
{
    // Child objects are deleted only in the QObject destructor, after this body, so the parts are
    // still alive here and can be stopped in order.
    onClose();
    // The device id source captured `this`; left registered, it would read m_store after the
    // service is gone.
    HttpTransport::clearDeviceIdSource(this);
    // Withdraws only its own registration, so destroying a second service does not unregister the
    // one that holds the scope.
    if (scopeSession() == this)
        setScopeSession(nullptr);
}

QCoro::Task<void> JwtApiService::onInit()
{
    if (m_initialized)
        co_return;
    // Set first: a second call during the start-up does nothing either.
    m_initialized = true;
    // The clients come first because the start-up decision below may refresh the token and read
    // the user over HTTP.
    initHttpClient();
    // The pending flag must be known before checkAuthStatus, since getUserInfo consults
    // hasPending() to decide whether queued profile changes are sent before the user is read.
    co_await m_profileQueue->refreshPendingFlag();
    m_profileQueue->watch(connectivity());
    co_await checkAuthStatus();
    // The token check starts whether or not anyone is signed in; the heartbeat further down waits
    // for a signed-in user.
    m_refresher->startTokenCheck();
    if (m_options.observeLifecycle) {
        // The cast gives null when the process runs on a plain QCoreApplication; no lifecycle
        // connection is made then.
        if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            m_lifecycleConnection = connect(gui, &QGuiApplication::applicationStateChanged, this,
                                            &JwtApiService::didChangeAppLifecycleState);
        }
    }
    // Read only after checkAuthStatus has settled the flag, so a stored session that was refused
    // gets no heartbeat.
    if (m_store->isLoggedIn())
        m_refresher->startHeartbeat();
}

// Stops the timers, the lifecycle connection and the connectivity watch but leaves the session and
// its storage as they are. m_initialized stays true, so a later onInit does not start them again.
void JwtApiService::onClose()
{
    m_refresher->stopTokenCheck();
    m_refresher->stopHeartbeat();
    // Disconnecting a connection that was never made has no effect, so this also works when onInit
    // did not run or lifecycle events are not observed.
    QObject::disconnect(m_lifecycleConnection);
    m_profileQueue->stopWatching();
}

// Builds both clients once, on the first call from onInit or from either accessor; a set
// m_sessionClient stands for the pair. They share base URL and timeouts, but only the session
// client gets the SessionInterceptor, so requests on the refresh client never pass through it.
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
    // SessionBackend is a private base, so the conversion is allowed only inside this class.
    // std::make_unique would have to convert *this on its own side, where the base is not
    // accessible; the reference is therefore made here.
    SessionBackend &backend = *this;
    m_sessionClient->addInterceptor(std::make_unique<SessionInterceptor>(*m_store, *m_refresher, backend));
}

HttpClient *JwtApiService::sessionClient()
{
    // Builds the clients if needed, so a request may be sent before onInit has run.
    initHttpClient();
    return m_sessionClient;
}

HttpClient *JwtApiService::refreshClient()
{
    initHttpClient();
    return m_refreshClient;
}

ConnectivityService *JwtApiService::connectivity() const
{
    // A configured lookup is final: if it returns null, the registry is not asked. It is called at
    // each use, so the service may appear or change later.
    if (m_options.connectivity)
        return m_options.connectivity();
    try {
        return ServiceRegistry::instance().findOrNull<ConnectivityService>();
    } catch (...) {
        // An exception from the registry counts as having no connectivity service.
        return nullptr;
    }
}

bool JwtApiService::isOnline() const
{
    ConnectivityService *c = connectivity();
    // Without a connectivity service the session counts as online, so requests are tried and fail
    // by themselves instead of being held back.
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

QCoro::Task<void> JwtApiService::expireSession(SessionEnd why, QString notice)
{
    // The many requests that meet a lost session make one sign-out.
    if (m_expiring || !m_store->isLoggedIn()) {
        // With nobody signed in, this becomes a plain logout that still clears storage and goes to
        // the sign-in page. `why` and `notice` are dropped, and the sign-in notice is emptied.
        if (!m_expiring)
            co_await logout(true);
        co_return;
    }
    // The logged-in flag falls only near the end of endSession, after several waits, so it cannot
    // hold back a second caller by itself. If three requests find the session lost together, the
    // first sets m_expiring and signs out; the other two return at once, without waiting for that
    // to finish.
    m_expiring = true;
    co_await endSession(true, why, std::move(notice));
    m_expiring = false;
}

QString JwtApiService::expiredNotice(int waiting)
{
    // Zero and negative counts get the sentence without pending changes, 1 has its own singular
    // sentence, and 3 gives "les 3 modifications en attente".
    if (waiting <= 0)
        return QStringLiteral("Votre session a expiré. Reconnectez-vous.");
    if (waiting == 1)
        return QStringLiteral("Votre session a expiré. Reconnectez-vous pour envoyer la modification en attente.");
    return QStringLiteral("Votre session a expiré. Reconnectez-vous pour envoyer les %1 modifications en attente.")
        .arg(waiting);
}

void JwtApiService::setSignInNotice(const QString &notice)
{
    // An unchanged notice emits nothing, so clearing an already empty one at each sign-in is
    // silent.
    if (m_signInNotice == notice)
        return;
    m_signInNotice = notice;
    Q_EMIT signInNoticeChanged(notice);
}

// Tries the configured callback first, then the running navigator, and otherwise only logs.
// Standard exceptions stop here, so a failed navigation does not keep endSession from returning
// its result.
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
// Start-up decision, user, logout.

QCoro::Task<void> JwtApiService::checkAuthStatus()
{
    // Taken before the first wait, so that a sign-out at any later point of the start-up shows as
    // a different epoch.
    const quint64 epoch = m_store->epoch();
    const QString token = co_await getToken();
    if (!token.isEmpty()) {
        // Cached permissions are loaded before the user is published, so listeners woken by
        // loggedInChanged do not run ahead of them.
        co_await m_permissions->loadCached();
        const std::optional<User> local = co_await m_store->loadUser();
        // A stored user opens the session before any request is sent; the steps below confirm or
        // withdraw it.
        if (local) {
            m_store->setLoggedIn(true);
            m_store->setUser(local);
        }
        // Offline, the token's expiry is not even looked at, since it could not be renewed. A
        // token without a readable stored user stays in storage too, and the logged-in flag is
        // left untouched.
        if (!isOnline()) {
            qDebug().noquote() << "ℹ️" << kTag << "serveur injoignable: session locale conservée";
            co_return;
        }
        bool usable = true;
        bool refreshed = true;
        if (m_refresher->isTokenExpired(token))
            refreshed = co_await refreshToken();
        if (!refreshed) {
            // A refresh that failed on the network says nothing about the session, so a known
            // local user stays signed in. Any other failure, or having no local user, falls
            // through to clearing the storage.
            if (m_refresher->lastRefreshFailedOnNetwork() && local)
                co_return;
            usable = false;
        }
        if (usable) {
            // getUserInfo itself falls back to the stored user when the request fails, so `fresh`
            // may hold the local copy, and an empty result does not by itself mean that the server
            // refused.
            const std::optional<User> fresh = co_await getUserInfo();
            // A logout ran meanwhile (a refused token, a blocked account).
            if (epoch != m_store->epoch())
                co_return;
            if (fresh || local) {
                m_store->setLoggedIn(true);
                m_store->setUser(fresh ? fresh : local);
                co_return;
            }
        }
        // Reached when the refresh failed for good, or when neither the server nor the storage
        // gave a user. The stored token goes, so the next start does not try it again.
        co_await clearStorage();
    }
    // Also the path of a start without a token, where no request was made.
    m_store->setLoggedIn(false);
    m_store->setUser(std::nullopt);
    m_permissions->reset();
}

QCoro::Task<QString> JwtApiService::getDeviceId()
{
    // This is not a coroutine: it hands the store's task to the caller, as the other one-line
    // delegates here do for their part. Adding a co_await would make it one, and the return would
    // then have to become co_return.
    return m_store->deviceId();
}

// Sends queued profile changes, then reads the user from the server, stores it and publishes it.
// Offline or after a failure it returns the stored user, so a result does not prove that the
// server answered.
QCoro::Task<std::optional<User>> JwtApiService::getUserInfo()
{
    const quint64 epoch = m_store->epoch();
    // Queued changes go out before the read because the answer replaces the stored user; read
    // first, it would bring back the old values over the local edits.
    if (isOnline() && m_profileQueue->hasPending())
        co_await m_profileQueue->push();
    // Connectivity is asked again since the push above may have taken a while.
    if (!isOnline()) {
        const std::optional<User> stored = co_await m_store->loadUser();
        // The stored user is returned in either case, but published only if no sign-out came in
        // between; otherwise it would reappear in a closed session.
        if (stored && epoch == m_store->epoch())
            m_store->setUser(stored);
        co_return stored;
    }

    HttpClient *client = sessionClient();
    const HttpResult result = co_await client->send(HttpRequest::get(QStringLiteral("/auth/me")));
    QString failure;
    if (result.ok()) {
        const HttpResponse &response = result.response();
        const QJsonObject body = response.object();
        if (response.status == 200 && SessionAnswer::isTrue(body.value(QStringLiteral("success")))) {
            const QJsonValue userValue = body.value(QStringLiteral("user"));
            if (userValue.isObject()) {
                const QVariantMap userMap = json::toVariantMap(userValue.toObject());
                if (const std::optional<User> user = SessionStore::userFromMap(userMap)) {
                    // Checked before saving, so that a late answer does not write the user back
                    // into storage that the sign-out is erasing or has erased.
                    if (epoch != m_store->epoch()) {
                        qDebug().noquote() << "ℹ️" << kTag << "réponse /auth/me ignorée: session fermée entre-temps";
                        co_return std::nullopt;
                    }
                    co_await m_store->saveUser(*user);
                    co_await m_permissions->cacheAssignments(*user, userMap);
                    // The two saves are waits as well, so the epoch is compared once more before
                    // the user becomes visible.
                    if (epoch != m_store->epoch())
                        co_return std::nullopt;
                    m_store->setUser(user);
                    // Runs after setUser, so the permissions are fetched with the new user already
                    // in place.
                    co_await m_permissions->refreshFromApi();
                    co_return user;
                }
                failure = QStringLiteral("utilisateur illisible");
            } else {
                failure = QStringLiteral("\"user\" n'est pas un objet");
            }
        } else {
            // An answer that is not 200 with a true success gives the stored user without
            // publishing it, unlike the failure path at the end of the method.
            auto stored = co_await m_store->loadUser();
            co_return stored;
        }
    } else {
        failure = result.error().describe();
    }
    // Failed requests and answers with an unusable user meet here; `failure` carries the reason
    // for the log only, and the caller simply gets the stored user.
    qDebug().noquote() << "⚠️" << kTag << "lecture de /auth/me impossible:" << failure;
    const std::optional<User> stored = co_await m_store->loadUser();
    if (stored && epoch == m_store->epoch())
        m_store->setUser(stored);
    co_return stored;
}

QCoro::Task<bool> JwtApiService::logout(bool redirectToLogin)
{
    // No reason is passed, which marks a sign-out that was asked for and empties the sign-in
    // notice.
    return endSession(redirectToLogin, std::nullopt, {});
}

// The single way out of a session. The epoch grows at once, but the user and the logged-in flag
// stay until the server has been told and the storage erased, because the steps between still need
// them. Only the erasure decides the result; server and callback failures are logged and the
// sign-out goes on.
QCoro::Task<bool> JwtApiService::endSession(bool redirectToLogin, std::optional<SessionEnd> why, QString notice)
{
    // First, before anything is awaited: runs bound to this session stop
    // here, so nothing more is sent under it.
    m_store->endEpoch();
    Q_EMIT sessionEnded();
    m_refresher->stopTokenCheck();
    m_refresher->stopHeartbeat();
    // A notice given by the caller is kept. The wording is built here only for an expired session
    // without one: if the callback counts 3 changes, the notice mentions 3; without a callback, or
    // if it throws a standard exception, the count stays 0.
    if (why == SessionEnd::Expired && notice.isEmpty()) {
        // Counted while the user (and so the establishment) is still held.
        int waiting = 0;
        if (m_options.pendingChangesCount) {
            try {
                waiting = co_await m_options.pendingChangesCount();
            } catch (const std::exception &e) {
                qDebug().noquote() << "⚠️" << kTag << "modifications en attente non comptées:" << e.what();
            }
        }
        notice = expiredNotice(waiting);
    }
    // Without a reason the notice is emptied, so the words of an earlier expiry do not show after
    // a sign-out the user asked for.
    setSignInNotice(why ? notice : QString());

    HttpClient *client = sessionClient();
    // Sent before clearStorage, while the token is still stored. A failure is only logged, so
    // signing out works offline too.
    const HttpResult result = co_await client->send(HttpRequest::post(QStringLiteral("/auth/logout")));
    if (!result.ok()) {
        const int status = result.error().status();
        // The server already refuses this token, so there is nothing left to close there and the
        // log treats it as information, not as a warning.
        if (status == 401 || status == 403)
            qDebug().noquote() << "ℹ️" << kTag << "déconnexion: jeton déjà invalide";
        else
            qDebug().noquote() << "⚠️" << kTag << "déconnexion côté serveur impossible:" << result.error().describe();
    }

    // Must come before setUser(std::nullopt): the establishment whose dashboard is dropped is read
    // from the user still held.
    co_await clearFinanceDashboardOnLogout();
    const bool cleared = co_await clearStorage();
    m_store->setUser(std::nullopt);
    m_store->setLoggedIn(false);
    m_permissions->reset();
    // Navigation comes last, so the sign-in page opens on a state that is already signed out.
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
    const std::optional<User> user = m_store->user();
    // Empty both when no user is held and when the user has no establishment; the callback has to
    // accept that.
    const std::optional<qint64> instanceId = user ? user->instanceId : std::nullopt;
    try {
        co_await m_options.clearFinanceDashboard(instanceId);
    } catch (const std::exception &e) {
        qDebug().noquote() << "⚠️" << kTag << "cache du tableau de bord financier non vidé:" << e.what();
    }
}

QCoro::Task<bool> JwtApiService::clearStorage()
{
    // Every key is tried: one that cannot be deleted must not keep the
    // others alive. The device id stays: it belongs to the installation.
    QStringList keys = SessionStore::sessionKeys();
    // Each part names its own stored keys, so a new key of a part is erased at sign-out only if
    // that part's list includes it.
    keys << ProfileQueue::storageKeys() << SessionPermissions::storageKeys();
    const bool allDeleted = co_await m_store->erase(keys);
    // The queue forgets its pending changes only when every key is gone; after a partial erase a
    // queued change may still be in storage.
    if (allDeleted)
        m_profileQueue->forgetPending();
    co_return allDeleted;
}

// ---------------------------------------------------------------------------
// Token and heartbeat.

QCoro::Task<QString> JwtApiService::getToken()
{
    return m_store->token();
}

QCoro::Task<bool> JwtApiService::refreshToken()
{
    return m_refresher->refresh();
}

QCoro::Task<bool> JwtApiService::refreshTokenShared()
{
    return m_refresher->refreshShared();
}

QCoro::Task<bool> JwtApiService::renewAfter401(QString sentToken)
{
    return m_refresher->renewAfter401(std::move(sentToken));
}

QCoro::Task<void> JwtApiService::sendHeartbeat()
{
    return m_refresher->sendHeartbeat();
}

void JwtApiService::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    // Connected in onInit when observeLifecycle is set; being public, it can also be called
    // directly with a state.
    m_refresher->applicationStateChanged(state);
}

// ---------------------------------------------------------------------------
// Sign-in.

bool JwtApiService::requiresPasswordChange(const QJsonObject &answer, const QVariantMap &userObject)
{
    // The demand may come at the top level of the answer under either of two names, or inside the
    // user object, so all three places are looked at.
    if (SessionAnswer::isTrue(answer.value(QStringLiteral("requires_password_change")))
        || SessionAnswer::isTrue(answer.value(QStringLiteral("must_change_password"))))
        return true;
    const QVariant flag = userObject.value(QStringLiteral("must_change_password"));
    if (flag.typeId() == QMetaType::Bool)
        return flag.toBool();
    // In the user object the flag may be a number instead of a boolean: 1 means yes, while 0, 2 or
    // a missing value means no.
    return json::isNumber(flag) && flag.toDouble() == 1.0;
}

// The shared last step of login and verify2fa. The caller must have saved the token already and
// must pass the epoch it read before its request. The map is taken by value because the coroutine
// keeps using it after it has been suspended.
QCoro::Task<void> JwtApiService::completeSignIn(QVariantMap userObject, quint64 epoch)
{
    const std::optional<User> user = SessionStore::userFromMap(userObject);
    // A sign-out since the request makes this return quietly: nothing is stored or published, and
    // signedIn is not emitted.
    if (!user || epoch != m_store->epoch())
        co_return;
    co_await m_store->saveUser(*user);
    co_await m_permissions->cacheAssignments(*user, userObject);
    // The user is set before the flag, so a listener of loggedInChanged already finds the new
    // user.
    m_store->setUser(user);
    m_store->setLoggedIn(true);
    // Permissions left from an earlier session are dropped and fetched anew before signedIn is
    // emitted.
    co_await m_permissions->resetAndRefresh();
    qDebug().noquote() << "✅" << kTag << "connecté:" << user->email;
    m_refresher->startHeartbeat();
    // A logout stopped the token check; a new session needs it again.
    if (!m_refresher->isTokenCheckRunning())
        m_refresher->startTokenCheck();
    // Emitted last, signedIn finds the user, the flag, the permissions and the timers in place;
    // the notice of the previous expiry is gone by then.
    setSignInNotice({});
    Q_EMIT signedIn();
}

// Returns a map instead of throwing for a refused sign-in. A true "success" does not always mean
// an open session: callers must look at "requires_instance_selection" and "requires_2fa" first,
// since both come back with success and without a token.
QCoro::Task<QVariantMap> JwtApiService::login(LoginCredentials credentials)
{
    HttpClient *client = sessionClient();
    OrderedJsonObject body;
    body.insert(QStringLiteral("password"), credentials.password);
    // A telephone that is not blank wins over the email. One made only of spaces is trimmed to
    // nothing, so the email is sent instead, as an empty string if it is absent too.
    const QString telephone = credentials.telephone.value_or(QString()).trimmed();
    if (!telephone.isEmpty())
        body.insert(QStringLiteral("telephone"), telephone);
    else
        body.insert(QStringLiteral("email"), credentials.email.value_or(QString()).trimmed());
    if (credentials.instanceId)
        body.insert(QStringLiteral("instance_id"), *credentials.instanceId);
    if (credentials.utilisateurId)
        body.insert(QStringLiteral("utilisateur_id"), *credentials.utilisateurId);

    // Read before the request and compared once the token arrives, so an answer that crosses a
    // sign-out cannot open a session.
    const quint64 epoch = m_store->epoch();
    const HttpResult result =
        co_await client->send(HttpRequest::post(QStringLiteral("/auth/login")).withJsonBytes(body.toJson()));
    if (!result.ok()) {
        const HttpError &error = result.error();
        qDebug().noquote() << "❌" << kTag << "connexion échouée:" << error.describe();
        // "network_error" appears only in this failure, letting the page tell a server it could
        // not reach from refused credentials.
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("network_error"), isNetworkError(error)},
                              {QStringLiteral("message"), formatError(error)}};
    }
    const HttpResponse &response = result.response();
    const QJsonObject answer = response.object();
    const auto message = SessionAnswer::messageOf(answer);
    if (response.status != 200 || !SessionAnswer::isTrue(answer.value(QStringLiteral("success")))) {
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), message.value_or(QStringLiteral("Identifiants incorrects"))}};
    }

    // This case and the second factor below are settled before the token is looked for, because
    // they are valid answers that leave the sign-in unfinished.
    if (SessionAnswer::isTrue(answer.value(QStringLiteral("requires_instance_selection")))) {
        QVariantList instances;
        for (const QJsonValue &v : answer.value(QStringLiteral("instances")).toArray()) {
            // Entries that are not objects are skipped: a list of one object and the number 5
            // gives one establishment. A missing or malformed list gives none.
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
    if (SessionAnswer::isTrue(answer.value(QStringLiteral("requires_2fa")))) {
        qDebug().noquote() << "ℹ️" << kTag << "vérification à deux facteurs demandée pour l'utilisateur"
                           << answer.value(QStringLiteral("user_id")).toVariant().toString();
        const QJsonValue methods = answer.value(QStringLiteral("two_fa_methods"));
        // The user id and the challenge are passed back because verify2fa and resend2fa need both;
        // methods that are not an array become an empty list.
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
    if (epoch != m_store->epoch()) {
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"),
                               QStringLiteral("Erreur inattendue: session fermée pendant la connexion")}};
    }
    const QString token = tokenValue.toString();
    // Stored before completeSignIn, whose permission refresh and heartbeat already belong to the
    // new session.
    co_await m_store->saveToken(token);
    const QJsonValue userValue = answer.value(QStringLiteral("user"));
    if (!userValue.isObject()) {
        co_return QVariantMap{
            {QStringLiteral("success"), false},
            {QStringLiteral("message"), QStringLiteral("Réponse serveur invalide (utilisateur manquant)")}};
    }
    const QVariantMap userObject = json::toVariantMap(userValue.toObject());
    // Parsed here as well as in completeSignIn, which returns silently on an unreadable user; this
    // check gives the caller a message, and the result below needs the typed user.
    const std::optional<User> user = SessionStore::userFromMap(userObject);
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

// Second step after a login that answered with "requires_2fa"; on success it opens the session
// through completeSignIn just as login does. The parameters are taken by value because the
// coroutine may resume after the caller's own strings are gone.
QCoro::Task<QVariantMap> JwtApiService::verify2fa(QString challenge, QString method, QString code, qint64 userId)
{
    HttpClient *client = sessionClient();
    OrderedJsonObject body;
    body.insert(QStringLiteral("user_id"), userId);
    body.insert(QStringLiteral("otp"), code);
    body.insert(QStringLiteral("method"), method);
    body.insert(QStringLiteral("challenge"), challenge);
    const quint64 epoch = m_store->epoch();
    const HttpResult result =
        co_await client->send(HttpRequest::post(QStringLiteral("/auth/verify-2fa")).withJsonBytes(body.toJson()));
    if (!result.ok()) {
        qDebug().noquote() << "❌" << kTag << "vérification 2FA échouée:" << result.error().describe();
        // Prefers the message the server put in its error, such as the reason a code was refused,
        // over the general sentence.
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), SessionAnswer::errorMessageOf(result.error())
                                                              .value_or(QStringLiteral("Erreur de vérification 2FA"))}};
    }
    const HttpResponse &response = result.response();
    const QJsonObject answer = response.object();
    if (response.status != 200 || !SessionAnswer::isTrue(answer.value(QStringLiteral("success")))) {
        co_return QVariantMap{
            {QStringLiteral("success"), false},
            {QStringLiteral("message"), SessionAnswer::messageOf(answer).value_or(QStringLiteral("Code invalide"))}};
    }
    const auto unexpected = [](const QString &why) {
        return QVariantMap{{QStringLiteral("success"), false},
                           {QStringLiteral("message"), QStringLiteral("Erreur inattendue: ") + why}};
    };
    const QJsonValue tokenValue = answer.value(QStringLiteral("access_token"));
    if (!tokenValue.isString())
        co_return unexpected(QStringLiteral("jeton manquant dans la réponse"));
    // The session the code was entered for was closed during the request, so the token is dropped
    // before anything is stored.
    if (epoch != m_store->epoch())
        co_return unexpected(QStringLiteral("session fermée pendant la vérification"));
    co_await m_store->saveToken(tokenValue.toString());
    const QJsonValue userValue = answer.value(QStringLiteral("user"));
    if (!userValue.isObject())
        co_return unexpected(QStringLiteral("utilisateur manquant dans la réponse"));
    const QVariantMap userObject = json::toVariantMap(userValue.toObject());
    const std::optional<User> user = SessionStore::userFromMap(userObject);
    if (!user)
        co_return unexpected(QStringLiteral("utilisateur illisible"));
    co_await completeSignIn(userObject, epoch);
    co_return QVariantMap{{QStringLiteral("success"), true},
                          {QStringLiteral("message"), QStringLiteral("Vérification 2FA réussie")},
                          {QStringLiteral("user"), QVariant::fromValue(*user)},
                          {QStringLiteral("token"), tokenValue.toString()},
                          {QStringLiteral("requires_password_change"), requiresPasswordChange(answer, userObject)}};
}

// Asks for a new code and changes nothing in the session: no token is stored and no epoch is
// compared. The result holds only "success" and a message.
QCoro::Task<QVariantMap> JwtApiService::resend2fa(QString challenge, QString method, qint64 userId)
{
    HttpClient *client = sessionClient();
    OrderedJsonObject body;
    body.insert(QStringLiteral("user_id"), userId);
    body.insert(QStringLiteral("method"), method);
    body.insert(QStringLiteral("challenge"), challenge);
    const HttpResult result =
        co_await client->send(HttpRequest::post(QStringLiteral("/auth/resend-2fa")).withJsonBytes(body.toJson()));
    if (!result.ok()) {
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), SessionAnswer::errorMessageOf(result.error())
                                                              .value_or(QStringLiteral("Erreur de connexion"))}};
    }
    const QJsonObject answer = result.response().object();
    if (result.response().status == 200 && SessionAnswer::isTrue(answer.value(QStringLiteral("success")))) {
        co_return QVariantMap{
            {QStringLiteral("success"), true},
            {QStringLiteral("message"), SessionAnswer::messageOf(answer).value_or(QStringLiteral("Code renvoyé"))}};
    }
    co_return QVariantMap{
        {QStringLiteral("success"), false},
        {QStringLiteral("message"), SessionAnswer::messageOf(answer).value_or(QStringLiteral("Erreur lors du renvoi"))}};
}

// Leaves the local session as it is, whatever the answer. A failed request fills `error`; an
// answer that is not 200 with a true success leaves `updated` false without setting an error, so
// callers have to look at both.
QCoro::Task<PasswordUpdateResult> JwtApiService::updatePassword(QString currentPassword, QString newPassword,
                                                                QString confirmation)
{
    HttpClient *client = sessionClient();
    OrderedJsonObject body;
    body.insert(QStringLiteral("ancien_mot_passe"), currentPassword);
    body.insert(QStringLiteral("mot_passe"), newPassword);
    body.insert(QStringLiteral("mot_passe_confirmation"), confirmation);
    const HttpResult result =
        co_await client->send(HttpRequest::put(QStringLiteral("/auth/me/password")).withJsonBytes(body.toJson()));
    PasswordUpdateResult outcome;
    if (!result.ok()) {
        outcome.error = result.error();
        co_return outcome;
    }
    outcome.updated = result.response().status == 200
                      && SessionAnswer::isTrue(result.response().object().value(QStringLiteral("success")));
    co_return outcome;
}

// ---------------------------------------------------------------------------
// Delegated to the parts.

QCoro::Task<void> JwtApiService::refreshMyPermissionsFromApi()
{
    // The task runs in a part that is a child of this service, so the service has to outlive it;
    // the same holds for the other delegates below.
    return m_permissions->refreshFromApi();
}

QCoro::Task<QList<qint64>> JwtApiService::myAssignedClasseIds()
{
    return m_permissions->assignedClasseIds();
}

QCoro::Task<QList<qint64>> JwtApiService::myAssignedGroupeIds()
{
    return m_permissions->assignedGroupeIds();
}

QCoro::Task<std::optional<QList<qint64>>> JwtApiService::scopedClasseIdsOrNull()
{
    return m_permissions->scopedClasseIdsOrNull();
}

QCoro::Task<std::optional<QList<qint64>>> JwtApiService::scopedGroupeIdsOrNull()
{
    return m_permissions->scopedGroupeIdsOrNull();
}

QCoro::Task<void> JwtApiService::replaceMyAssignedClasseIds(QList<qint64> ids)
{
    return m_permissions->replaceAssignedClasseIds(std::move(ids));
}

QCoro::Task<void> JwtApiService::replaceMyAssignedGroupeIds(QList<qint64> ids)
{
    return m_permissions->replaceAssignedGroupeIds(std::move(ids));
}

QCoro::Task<void> JwtApiService::applyLocalAnneeScolaire(QString label)
{
    // The school year is kept by the store along with the user, so this call goes there and not to
    // the permissions.
    return m_store->setSchoolYear(std::move(label));
}

QCoro::Task<ProfileUpdateResult> JwtApiService::updateProfile(ProfileChanges changes)
{
    return m_profileQueue->updateProfile(std::move(changes));
}

QCoro::Task<ProfileUpdateResult> JwtApiService::updateProfilePhoto(QByteArray bytes, QString fileName)
{
    return m_profileQueue->updatePhoto(std::move(bytes), std::move(fileName));
}

QCoro::Task<ProfileUpdateResult> JwtApiService::deleteProfilePhoto()
{
    return m_profileQueue->deletePhoto();
}

QCoro::Task<void> JwtApiService::syncPendingProfile()
{
    // The same push that getUserInfo runs before it reads the user; here it can be asked for
    // directly.
    return m_profileQueue->push();
}

QCoro::Task<void> JwtApiService::discardPendingProfileChanges()
{
    return m_profileQueue->discard();
}

} // namespace app
