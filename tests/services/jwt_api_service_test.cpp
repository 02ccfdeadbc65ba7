// The session service against the fake back end: the start-up decision,
// the session client's handlers (headers, 401 refresh and replay, 403 account
// codes), refresh, token check, heartbeat, logout and the secure storage.
#include "tests/services/session_fixture.h"

#include "tests/support/test_registry.h"

#include "app/services/session/jwt_token.h"
#include "app/utils/app_info.h"

#include <QMutex>
#include <QSignalSpy>
#include <QUuid>

using namespace app;
using sessiontest::SessionFixture;
using testsupport::Envelope;
using testsupport::makeJwt;
using testsupport::makeJwtExpiringIn;
using testsupport::ScriptedAnswer;

namespace {

// One of the session's timers (token check, heartbeat), told apart by its
// interval.
QTimer *sessionTimer(JwtApiService &session, int intervalMs)
{
    // The search goes through the refresher's whole object tree and stops at the first match. A
    // test that uses this needs an interval no other timer there shares, or it may watch the wrong
    // one.
    for (QTimer *timer : session.refresher().findChildren<QTimer *>())
        if (timer->interval() == intervalMs)
            return timer;
    // Callers check for null before they attach a spy.
    return nullptr;
}

// What a complete sign-out erases. jwt_device_id is not among them: it belongs to the installation
// and has to outlive the session, which several tests check separately.
const QStringList kSessionKeys{"jwt_token",          "jwt_user_data",       "jwt_profile_pending",
                               "jwt_profile_photo_pending", "jwt_permission_keys", "jwt_permissions_full_access"};

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        // The list is static and would otherwise still hold the lines of an earlier capture.
        s_lines.clear();
        // Qt takes a plain function pointer with no context argument, which is why the handler and
        // its list are static. The previous handler is kept so that the destructor can put it
        // back.
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. The
// usual order inside a test is connect, store a session, start, settle, script answers, act.
// Options and stored values go in before the start, because the start-up already uses them;
// one-shot answers go in after it, or a start-up request could take them.
class JwtApiServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- start-up decision ----------------------------------------------

    void startupDecision_data()
    {
        QTest::addColumn<QString>("token");     // none, valid, near, expired
        QTest::addColumn<bool>("userStored");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("trouble");   // "", "refresh-dropped", "me-dropped"
        // Separate from tokenKept because the two can differ: offline with a token but no stored
        // user, nobody is signed in and yet the token stays.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("tokenKept");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<int>("meCalls");

        // Nothing to check means no request, even though the back end could be reached.
        QTest::newRow("no token") << "none" << false << true << "" << false << false << 0 << 0;
        QTest::newRow("valid token, online") << "valid" << true << true << "" << true << true << 0 << 1;
        // The refresh comes before the user is asked for, so one call of each is expected.
        QTest::newRow("near expiry, refreshed") << "near" << true << true << "" << true << true << 1 << 1;
        // A refused refresh settles the matter: the token is deleted and /auth/me is not asked at
        // all.
        QTest::newRow("expired, refresh refused") << "expired" << true << true << "" << false << false << 1 << 0;
        // Offline, the stored user is enough to be signed in, and no request is tried.
        QTest::newRow("offline with stored user") << "valid" << true << false << "" << true << true << 0 << 0;
        // Nobody has refused this token, so it is kept although there is no user to show.
        QTest::newRow("offline without stored user") << "valid" << false << false << "" << false << true << 0 << 0;
        // A dropped connection may be retried once by the transport: -1 is "at least one".
        QTest::newRow("me fails on the network") << "valid" << true << true << "me-dropped" << true << true << 0 << -1;
        // A dropped connection says nothing about the token, so even an expired one keeps its
        // session. The user comes from storage and /auth/me is not asked.
        QTest::newRow("refresh fails on the network")
            << "expired" << true << true << "refresh-dropped" << true << true << -1 << 0;
    }
    void startupDecision()
    {
        QFETCH(QString, token);
        QFETCH(bool, userStored);
        QFETCH(bool, online);
        QFETCH(QString, trouble);
        QFETCH(bool, signedIn);
        QFETCH(bool, tokenKept);
        QFETCH(int, refreshes);
        QFETCH(int, meCalls);

        SessionFixture f;
        f.connect(online);
        if (token == QLatin1String("valid")) {
            f.storeSession(f.routes->issueToken(), userStored);
        } else if (token == QLatin1String("near")) {
            // 200 s left is inside the five-minute margin; the back end still takes it.
            f.routes->state().tokenLifetimeSecs = 200;
            f.storeSession(f.routes->issueToken(), userStored);
            // Back to an hour, so that the token issued by the refresh lies outside the margin. At
            // 200 s it would count as near its end again.
            f.routes->state().tokenLifetimeSecs = 3600;
        } else if (token == QLatin1String("expired")) {
            // The back end no longer knows this token.
            f.storeSession(makeJwtExpiringIn(-60), userStored);
        }
        // Dropped answers must be in place before the start, since the start-up itself makes these
        // calls.
        if (trouble == QLatin1String("me-dropped"))
            f.backend.on("GET", "/auth/me", ScriptedAnswer::dropped());
        if (trouble == QLatin1String("refresh-dropped"))
            f.backend.on("POST", "/auth/refresh", ScriptedAnswer::dropped());

        JwtApiService *session = f.start();
        QCOMPARE(session->isLoggedIn(), signedIn);
        // User and signed-in state must agree: a user without a session, or a session without a
        // user, fails here.
        QCOMPARE(session->user().has_value(), signedIn);
        if (signedIn)
            QCOMPARE(session->user()->email, QStringLiteral("awa.diallo@ecole.gn"));
        QCOMPARE(f.storage.contains("jwt_token"), tokenKept);
        const auto expectCalls = [](int seen, int expected) {
            return expected < 0 ? seen >= 1 : seen == expected;
        };
        QVERIFY(expectCalls(f.backend.count("POST", "/auth/refresh"), refreshes));
        QVERIFY(expectCalls(f.backend.count("GET", "/auth/me"), meCalls));
        // The total also catches calls to routes the table does not count, such as a heartbeat
        // sent while offline.
        if (!online || token == QLatin1String("none"))
            QCOMPARE(f.backend.requests().size(), 0);
        // With no token there is no session to clear, so storage must see no delete.
        if (token == QLatin1String("none"))
            QVERIFY(!f.storage.calls.join(',').contains("delete:"));
        // The refreshed token must be written back, or the next start would find the old one.
        if (token == QLatin1String("near"))
            QCOMPARE(f.storage.value("jwt_token"), f.routes->validToken());
        // Among the rows this holds for the refused refresh alone. It must leave no trace of the
        // session, neither stored nor in memory, except the device id.
        if (!tokenKept && token != QLatin1String("none")) {
            for (const QString &k : kSessionKeys)
                QVERIFY2(!f.storage.contains(k), qPrintable(k));
            QVERIFY(f.storage.contains("jwt_device_id"));
            QVERIFY(session->myPermissionKeys().isEmpty());
        }
        if (signedIn && !online) {
            // The cached permissions serve an offline start.
            QCOMPARE(session->myPermissionKeys(), QStringList{"afficher_classe"});
            QVERIFY(session->hasPermission("afficher_classe"));
        }
        // The token check runs after a start in every row, signed in or not, whereas the heartbeat
        // needs a signed-in user.
        QCOMPARE(session->isTokenCheckRunning(), true);
        QCOMPARE(session->isHeartbeatRunning(), signedIn);
    }

    void startHookRunsOnce()
    {
        SessionFixture f;
        f.connect();
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.start();
        // The start has already run the hook. A second call must not go through the start-up
        // decision again, so /auth/me stays at one call.
        QCoro::waitFor(session->onInit());
        QCOMPARE(f.backend.count("GET", "/auth/me"), 1);
    }

    // ---- session client handlers ------------------------------------------

    void everyRequestCarriesTheDeviceHeaders()
    {
        SessionFixture f;
        f.connect();
        JwtApiService *session = f.start();
        // These four calls take the session through sign-in, a read, a heartbeat and the logout,
        // so the header check below covers public and authorised routes.
        QVERIFY(f.signIn().value("success").toBool());
        QVERIFY(QCoro::waitFor(session->getUserInfo()).has_value());
        QCoro::waitFor(session->sendHeartbeat());
        QVERIFY(QCoro::waitFor(session->logout()));

        const QByteArray deviceId = f.storage.value("jwt_device_id").toLatin1();
        // fromString gives a null id for malformed text, so this checks the form as well as the
        // presence.
        QVERIFY(!QUuid::fromString(QString::fromLatin1(deviceId)).isNull());
        const auto requests = f.backend.requests();
        // A lower bound, so that the loop cannot pass by having next to nothing to look at.
        QVERIFY(requests.size() >= 6);
        for (const auto &r : requests) {
            QCOMPARE(r.header("x-device-id"), deviceId);
            QCOMPARE(r.header("x-client-platform"), QByteArray("windows"));
            QCOMPARE(r.header("user-agent"), "Tavelo/" + AppInfo::version().toUtf8());
            // The encoded form of a JSON object opening with {" starts with "ey", so the prefix
            // shows that a real token follows "Bearer" and not an empty one.
            if (r.route == QLatin1String("/auth/login"))
                QVERIFY2(r.header("authorization").isEmpty(), "sign-in is public");
            else
                QVERIFY2(r.header("authorization").startsWith("Bearer ey"), qPrintable(r.route));
        }
        // The heartbeat says who is still there.
        const QJsonObject beat = f.backend.requestsTo("POST", "/auth/heartbeat").last().json().toObject();
        QCOMPARE(beat.value("device_id").toString(), QString::fromLatin1(deviceId));
        QCOMPARE(beat.value("platform").toString(), QStringLiteral("windows"));
        // After a logout the device id stays.
        QVERIFY(f.storage.contains("jwt_device_id"));
        // Asked again after the logout, the id must be the one already sent and not a new one.
        QCOMPARE(QCoro::waitFor(session->getDeviceId()).toLatin1(), deviceId);
    }

    void unauthorisedIsRefreshedAndReplayedOnce()
    {
        SessionFixture f;
        f.connect();
        // Kept aside because the refresh replaces the stored token, and the test has to tell which
        // of the two each request carried.
        const QString oldToken = f.routes->issueToken();
        f.storeSession(oldToken);
        JwtApiService *session = f.start();
        f.settle();

        f.routes->unauthorisedOnce("GET", "/auth/me");
        const auto user = QCoro::waitFor(session->getUserInfo());
        QVERIFY(user.has_value());
        QVERIFY(session->isLoggedIn());
        const auto me = f.backend.requestsTo("GET", "/auth/me");
        // The refused request and its replay. The start-up's own call to /auth/me is no longer in
        // the count after settle().
        QCOMPARE(me.size(), 2);
        QCOMPARE(f.backend.count("POST", "/auth/refresh"), 1);
        // The refresh identifies itself with the old token, while the replay must pick up the new
        // one: repeating the original header would only earn another 401.
        QCOMPARE(f.backend.requestsTo("POST", "/auth/refresh").first().header("authorization"),
                 "Bearer " + oldToken.toLatin1());
        QCOMPARE(me.at(1).header("authorization"), "Bearer " + f.routes->validToken().toLatin1());
        QCOMPARE(f.storage.value("jwt_token"), f.routes->validToken());
        // The caller got its answer, so the user must not be sent to the sign-in page on the way.
        QVERIFY(f.navigations.isEmpty());
    }

    void concurrentUnauthorisedShareOneRefresh()
    {
        SessionFixture f;
        f.connect();
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.start();
        f.settle();
        // Both requests meet the expired token; the refresh takes a moment.
        f.backend.enqueue("GET", "/auth/me", ScriptedAnswer::json(401, QJsonObject{}));
        f.backend.enqueue("GET", "/auth/me", ScriptedAnswer::json(401, QJsonObject{}));
        // The 200 ms delay lets the second 401 arrive while the first refresh is still running,
        // which is the case under test. The token is issued while the answer is being scripted, so
        // the back end already accepts it when the replays arrive.
        f.backend.enqueue("POST", "/auth/refresh",
                          ScriptedAnswer::json(200, QJsonObject{{"access_token", f.routes->issueToken()}}).withDelay(200));
        // Both calls are begun before either is awaited; awaiting the first at once would run them
        // one after the other.
        auto first = session->getUserInfo();
        auto second = session->getUserInfo();
        QVERIFY(QCoro::waitFor(first).has_value());
        QVERIFY(QCoro::waitFor(second).has_value());
        QCOMPARE(f.backend.count("POST", "/auth/refresh"), 1);
        // Two refused requests and two replays: the call that did not start the refresh must wait
        // for it and then be replayed too.
        QCOMPARE(f.backend.count("GET", "/auth/me"), 4);
        QVERIFY(session->isLoggedIn());
    }

    void refusedRefreshEndsTheSession()
    {
        SessionFixture f;
        f.connect();
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.start();
        f.settle();
        // From here on the back end refuses both the request and the refresh that follows it.
        f.routes->revokeToken();
        QCoro::waitFor(session->getUserInfo());
        QVERIFY(!session->isLoggedIn());
        QVERIFY(!session->user().has_value());
        // Exactly one entry: the failed request and the logout it causes must not both navigate.
        QCOMPARE(f.navigations, QStringList{"/login"});
        QVERIFY(!f.storage.contains("jwt_token"));
        // The logout's own 401 is not refreshed again.
        QCOMPARE(f.backend.count("POST", "/auth/refresh"), 1);
        QCOMPARE(f.backend.count("POST", "/auth/logout"), 1);
    }

    void unreachableDuringRefreshKeepsTheSession()
    {
        SessionFixture f;
        f.connect();
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.start();
        f.settle();
        // One 401 starts a refresh, and the refresh then meets a dropped connection. The token was
        // not refused, so the session has to survive.
        f.backend.enqueue("GET", "/auth/me", ScriptedAnswer::json(401, QJsonObject{}));
        f.backend.on("POST", "/auth/refresh", ScriptedAnswer::dropped());
        const auto user = QCoro::waitFor(session->getUserInfo());
        QVERIFY(user.has_value()); // the stored user
        QVERIFY(session->isLoggedIn());
        // This flag is what tells a failed connection from a refusal, since refreshToken() gives
        // false for both.
        QVERIFY(session->lastRefreshFailedOnNetwork());
        // The dropped refresh also marks the back end as unreachable for the rest of the program.
        QVERIFY(!f.connectivity->isServerReachable());
        QVERIFY(f.navigations.isEmpty());
        QVERIFY(f.storage.contains("jwt_token"));
    }

    void logoutUnauthorisedIsNotRefreshed()
    {
        SessionFixture f;
        f.connect();
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.start();
        f.settle();
        // The logout request will now be answered with 401. Refreshing a token just to sign out
        // would be pointless, and a refused refresh would itself ask for a logout.
        f.routes->revokeToken();
        // The result is about erasing the local session, so it is true although the back end
        // refused the request.
        QVERIFY(QCoro::waitFor(session->logout()));
        QCOMPARE(f.backend.count("POST", "/auth/refresh"), 0);
        QCOMPARE(f.backend.count("POST", "/auth/logout"), 1);
        QVERIFY(!session->isLoggedIn());
        // Called without an argument, logout leaves the page alone; the test further down that
        // passes true expects "/login".
        QVERIFY(f.navigations.isEmpty());
    }

    void accountCodesOnForbiddenEndTheSession_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("endsSession");
        QTest::newRow("school_not_active") << "school_not_active" << true;
        QTest::newRow("account_deleted") << "account_deleted" << true;
        QTest::newRow("account_not_validated") << "account_not_validated" << true;
        QTest::newRow("account_disabled") << "account_disabled" << true;
        // An ordinary refusal of one action. It is a 403 like the others, so the code and not the
        // status must decide.
        QTest::newRow("another code") << "permission_denied" << false;
    }
    void accountCodesOnForbiddenEndTheSession()
    {
        QFETCH(QString, code);
        QFETCH(bool, endsSession);
        SessionFixture f;
        f.connect();
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.start();
        f.settle();
        QVERIFY(session->isLoggedIn());
        // Set after the start, so that the session begins normally and the block meets it while
        // running.
        f.routes->state().blockedCode = code;
        // A background request is enough to end the session; the user need not do anything.
        QCoro::waitFor(session->sendHeartbeat());
        QCOMPARE(session->isLoggedIn(), !endsSession);
        // One navigation when the session ends, none otherwise. The checks around it all turn on
        // endsSession, so a half-finished sign-out fails at least one of them.
        QCOMPARE(f.navigations, endsSession ? QStringList{"/login"} : QStringList{});
        QCOMPARE(f.storage.contains("jwt_token"), !endsSession);
        QCOMPARE(session->isHeartbeatRunning(), !endsSession);
        // The sign-out says why, in the back end's words.
        QCOMPARE(session->signInNotice(), endsSession ? QStringLiteral("Compte bloqué") : QString());
    }

    void accountCodeOnSignInDoesNotLogOut()
    {
        SessionFixture f;
        f.connect();
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.start();
        f.settle();
        // The same code that ends a session elsewhere. On the sign-in route it speaks of the
        // account being tried, so the session already open must stay and the message goes back to
        // the caller.
        f.backend.on("POST", "/auth/login",
                     ScriptedAnswer::json(403, QJsonObject{{"error", "account_disabled"}, {"message", "Compte désactivé"}}));
        const QVariantMap result = f.signIn();
        QCOMPARE(result.value("success").toBool(), false);
        QCOMPARE(result.value("message").toString(), QStringLiteral("Compte désactivé"));
        QVERIFY(session->isLoggedIn());
        QVERIFY(f.navigations.isEmpty());
    }

    // ---- refresh --------------------------------------------------------------

    void refreshAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refreshed");
        // False in all the rows: the back end did answer, and an unusable answer is not a network
        // failure.
        QTest::addColumn<bool>("networkFlag");
        QTest::newRow("token under data") << 200 << QByteArray(R"({"data":{"access_token":"NEW"}})") << true << false;
        // A null access_token does not end the search: the next key is tried and its token is
        // used.
        QTest::newRow("token key") << 200 << QByteArray(R"({"access_token":null,"token":"NEW"})") << true << false;
        // Status 200 alone is not success; without a token the refresh has failed.
        QTest::newRow("no token") << 200 << QByteArray(R"({"success":true})") << false << false;
        // A number must not be turned into the text "42" and stored as a token.
        QTest::newRow("token not a text") << 200 << QByteArray(R"({"access_token":42})") << false << false;
        QTest::newRow("not an object") << 200 << QByteArray(R"(["NEW"])") << false << false;
        QTest::newRow("refused") << 401 << QByteArray(R"({"message":"Token has expired"})") << false << false;
    }
    void refreshAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, refreshed);
        QFETCH(bool, networkFlag);
        SessionFixture f;
        f.connect();
        const QString before = makeJwtExpiringIn(3600);
        // The token is put straight into storage and the session is made but not started, so the
        // refresh below is the one request to this route.
        f.storage.values.insert("jwt_token", before);
        JwtApiService *session = f.make();
        f.backend.on("POST", "/auth/refresh", ScriptedAnswer::raw(status, body, "application/json"));
        QCOMPARE(QCoro::waitFor(session->refreshToken()), refreshed);
        QCOMPARE(session->lastRefreshFailedOnNetwork(), networkFlag);
        // A failed refresh must leave the old token as it was. "NEW" is no JWT, which also shows
        // that the answer is stored as received.
        QCOMPARE(f.storage.value("jwt_token"), refreshed ? QStringLiteral("NEW") : before);
        const auto sent = f.backend.requestsTo("POST", "/auth/refresh");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().header("authorization"), "Bearer " + before.toLatin1());
        QCOMPARE(sent.first().header("content-type"), QByteArray("application/json"));
        // Lowered after failures as well; left up, it would block each later refresh.
        QVERIFY(!session->isRefreshing());
    }

    void refreshIsSingleFlightAndSkippedOffline()
    {
        SessionFixture f;
        f.connect();
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.make();
        // The delay keeps the first refresh running while the second is asked for.
        f.backend.enqueue("POST", "/auth/refresh",
                          ScriptedAnswer::json(200, QJsonObject{{"access_token", "NEXT"}}).withDelay(200));
        auto running = session->refreshToken();
        QVERIFY(session->isRefreshing());
        // A call made during a running refresh gives false and sends nothing. That false does not
        // mean the token was refused, and the first call still succeeds.
        QCOMPARE(QCoro::waitFor(session->refreshToken()), false);
        QVERIFY(QCoro::waitFor(running));
        QCOMPARE(f.backend.count("POST", "/auth/refresh"), 1);

        // With the back end marked unreachable no request is sent, so the count stays at 1, and
        // the failure is flagged as a network one so that no caller ends the session over it.
        f.connectivity->markServerUnreachable();
        QCOMPARE(QCoro::waitFor(session->refreshToken()), false);
        QVERIFY(session->lastRefreshFailedOnNetwork());
        QCOMPARE(f.backend.count("POST", "/auth/refresh"), 1);
    }

    void tokenExpiry_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("expired");
        // Encodes a payload as a JWT does, base64url without padding, so each row fails for the
        // reason its name gives and not for its encoding.
        const auto part = [](const QByteArray &json) {
            return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        };
        // Read once for the whole table. The margin is 300 s, and the rows at 200 s and 400 s stay
        // 100 s away from it on either side, so a slow run does not change the outcome.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // A token has three parts. Here and in the rows below, whatever cannot be read counts as
        // expired, which leads to a refresh instead of blind use.
        QTest::newRow("two parts") << QStringLiteral("a.b") << true;
        QTest::newRow("payload not base64url") << QStringLiteral("h.*&^.s") << true;
        QTest::newRow("payload not json") << "h." + part("not json") + ".s" << true;
        QTest::newRow("payload not an object") << "h." + part("[1]") + ".s" << true;
        QTest::newRow("no exp") << "h." + part(R"({"sub":1})") + ".s" << true;
        // The time is well ahead, by 4000 s, but it is text and not a number, so the token still
        // counts as expired.
        QTest::newRow("exp as text") << "h." + part(QByteArray(R"({"exp":")") + QByteArray::number(now + 4000) + "\"}") + ".s" << true;
        QTest::newRow("200 s left") << makeJwt(now + 200) << true;
        QTest::newRow("400 s left") << makeJwt(now + 400) << false;
        QTest::newRow("already past") << makeJwt(now - 10) << true;
    }
    void tokenExpiry()
    {
        QFETCH(QString, token);
        QFETCH(bool, expired);
        QCOMPARE(JwtToken::isExpired(token), expired);
    }

    // ---- token check ------------------------------------------------------

    void tokenCheckTicks_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("signedInAfter");
        QTest::newRow("token gone") << "gone" << false;
        QTest::newRow("expired, refresh refused") << "refused" << false;
        // Being unable to ask is not a refusal: the session must last through any number of ticks.
        QTest::newRow("expired, back end unreachable") << "offline" << true;
        QTest::newRow("expired, refreshed") << "refreshed" << true;
    }
    void tokenCheckTicks()
    {
        QFETCH(QString, situation);
        QFETCH(bool, signedInAfter);
        SessionFixture f;
        f.connect();
        // Set before the start, as the timer gets its interval from the options. The same 100 ms
        // then serves to find that timer.
        f.options.tokenCheckInterval = std::chrono::milliseconds(100);
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.start();
        QVERIFY(session->isLoggedIn());
        QTimer *check = sessionTimer(*session, 100);
        QVERIFY(check);
        QSignalSpy ticks(check, &QTimer::timeout);
        if (situation == QLatin1String("gone")) {
            // Removed from the map directly, so the session learns of it only when a tick reads
            // the storage.
            f.storage.values.remove("jwt_token");
        } else {
            // The stored token is now within its margin.
            f.routes->state().tokenLifetimeSecs = 100;
            f.storage.values.insert("jwt_token", f.routes->issueToken());
            // Raised again so that a refresh brings a token outside the margin; otherwise each
            // tick would ask for another one.
            f.routes->state().tokenLifetimeSecs = 3600;
            // Revoked after the token was stored, so the refresh that the next tick starts is
            // refused.
            if (situation == QLatin1String("refused"))
                f.routes->revokeToken();
            if (situation == QLatin1String("offline"))
                f.connectivity->markServerUnreachable();
        }
        if (signedInAfter) {
            // Several ticks have come and the ones before the last have
            // ended, however long the machine took.
            QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 4, testsupport::kSettleMs);
            QVERIFY(session->isLoggedIn());
            QVERIFY(f.navigations.isEmpty());
        } else {
            // The sign-out comes from a later tick, so the test waits for it. It must then
            // navigate once, stop the check and leave the expiry notice for the sign-in page.
            QTRY_VERIFY(!session->isLoggedIn());
            QCOMPARE(f.navigations, QStringList{"/login"});
            QVERIFY(!session->isTokenCheckRunning());
            QCOMPARE(session->signInNotice(), JwtApiService::expiredNotice(0));
        }
        // The session staying open is not enough here: the stored token itself must have been
        // replaced.
        if (situation == QLatin1String("refreshed"))
            QTRY_VERIFY(!JwtToken::isExpired(f.storage.value("jwt_token")));
    }

    void tokenCheckRestartsAfterANewSignIn()
    {
        SessionFixture f;
        f.connect();
        f.options.tokenCheckInterval = std::chrono::milliseconds(100);
        JwtApiService *session = f.start();
        QVERIFY(session->isTokenCheckRunning());
        // Signed out: ticks do nothing.
        QTimer *check = sessionTimer(*session, 100);
        QVERIFY(check);
        QSignalSpy ticks(check, &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, testsupport::kSettleMs);
        // Lets a request that is already under way reach the back end, so that the zero below
        // means none was sent.
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(f.backend.requests().size(), 0);
        QVERIFY(f.signIn().value("success").toBool());
        QVERIFY(QCoro::waitFor(session->logout()));
        // A logout stops the timer, unlike a start without a session, so the next sign-in has to
        // start it again.
        QVERIFY(!session->isTokenCheckRunning());
        QVERIFY(f.signIn().value("success").toBool());
        QVERIFY(session->isTokenCheckRunning());
        // And it works: a token that vanished ends the new session.
        f.storage.values.remove("jwt_token");
        QTRY_VERIFY(!session->isLoggedIn());
    }

    // ---- heartbeat --------------------------------------------------------

    void heartbeatRunsWhileSignedInAndGoesOnProbingOffline()
    {
        SessionFixture f;
        f.connect();
        f.options.heartbeatInterval = std::chrono::milliseconds(80);
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.start();
        QTRY_VERIFY(f.backend.count("POST", "/auth/heartbeat") >= 3);

        // Marked unreachable, the heartbeat goes on: its answer is how the
        // program learns that the back end is back.
        QSignalSpy reachable(f.connectivity.get(), &ConnectivityService::isServerReachableChanged);
        f.connectivity->markServerUnreachable();
        // Taken after the mark, so that a higher count means a heartbeat was sent while the back
        // end was held to be unreachable.
        const int offline = f.backend.count("POST", "/auth/heartbeat");
        QTRY_VERIFY_WITH_TIMEOUT(f.backend.count("POST", "/auth/heartbeat") > offline, testsupport::kSettleMs);
        QTRY_VERIFY_WITH_TIMEOUT(f.connectivity->isServerReachable(), testsupport::kSettleMs);
        // One change down and one back up; a state that flickered between heartbeats would give
        // more.
        QCOMPARE(reachable.count(), 2);

        f.connectivity->markServerReachable();
        QCoro::waitFor(session->logout());
        // A heartbeat may still be on its way when the logout ends. It has to land before the
        // reference count is taken.
        QVERIFY(testsupport::settleNetwork());
        const int afterLogout = f.backend.count("POST", "/auth/heartbeat");
        // More than three intervals of 80 ms, long enough for a timer left running to show itself.
        QTest::qWait(300);
        QCOMPARE(f.backend.count("POST", "/auth/heartbeat"), afterLogout);
    }

    void heartbeatOnResumeAndNeverDoubled()
    {
        SessionFixture f;
        f.connect();
        // A minute is far longer than the test, so the heartbeats counted come from the start and
        // the resumes, not from the timer.
        f.options.heartbeatInterval = std::chrono::milliseconds(60000);
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.start();
        QTRY_COMPARE(f.backend.count("POST", "/auth/heartbeat"), 1);
        session->didChangeAppLifecycleState(Qt::ApplicationInactive);
        // Nothing should happen, so there is no event to wait for: the pause and the settling give
        // a wrong heartbeat time to appear.
        QTest::qWait(100);
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(f.backend.count("POST", "/auth/heartbeat"), 1);
        session->didChangeAppLifecycleState(Qt::ApplicationActive);
        QTRY_COMPARE(f.backend.count("POST", "/auth/heartbeat"), 2);
        // Its answer is handled before the next ones are asked for.
        QTRY_VERIFY(!session->refresher().isHeartbeatInFlight());

        // A slow heartbeat: the ticks that come meanwhile are dropped.
        f.backend.on("POST", "/auth/heartbeat", ScriptedAnswer::json(200, Envelope().success(true)).withDelay(400));
        // All three calls fall within the 400 ms the answer takes, so the first sends a request
        // and the other two are dropped: 2 before plus 1 makes 3.
        session->didChangeAppLifecycleState(Qt::ApplicationActive);
        session->didChangeAppLifecycleState(Qt::ApplicationActive);
        session->didChangeAppLifecycleState(Qt::ApplicationActive);
        // One request went; a loaded machine may take a while to send it.
        QTRY_COMPARE(f.backend.count("POST", "/auth/heartbeat"), 3);
        // The count is checked once more after the answer has come, because a tick that was queued
        // instead of dropped would be sent at that point.
        QTRY_VERIFY_WITH_TIMEOUT(!session->refresher().isHeartbeatInFlight(), testsupport::kSettleMs);
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(f.backend.count("POST", "/auth/heartbeat"), 3);
    }

    // ---- logout and storage -----------------------------------------------

    void logoutReportsWhetherTheSessionWasErased_data()
    {
        QTest::addColumn<QString>("failingKey");
        QTest::addColumn<bool>("result");
        QTest::newRow("all deleted") << "" << true;
        QTest::newRow("token cannot be deleted") << "jwt_token" << false;
        QTest::newRow("user cannot be deleted") << "jwt_user_data" << false;
    }
    void logoutReportsWhetherTheSessionWasErased()
    {
        QFETCH(QString, failingKey);
        QFETCH(bool, result);
        SessionFixture f;
        f.connect();
        f.storeSession(f.routes->issueToken());
        // An unsent profile change, so that the sign-out has something pending to discard.
        f.storage.values.insert("jwt_profile_pending", R"({"nom":"X"})");
        // The queued change cannot be pushed during the start-up.
        f.backend.on("PUT", "/auth/me", ScriptedAnswer::dropped());
        bool dashboardCleared = false;
        std::optional<qint64> dashboardInstance;
        // Stands in for the dashboard's cleaning and notes which establishment it was called for.
        // That has to be the session's own, 12, although the user is erased in the same sign-out.
        f.options.clearFinanceDashboard = [&](std::optional<qint64> instance) -> QCoro::Task<void> {
            dashboardCleared = true;
            dashboardInstance = instance;
            co_return;
        };
        JwtApiService *session = f.start();
        QVERIFY(session->hasPendingProfileChanges());
        // Set after the start, so that it is the logout's delete that fails.
        if (!failingKey.isEmpty())
            f.storage.failDeletes.insert(failingKey);

        QCOMPARE(QCoro::waitFor(session->logout(true)), result);
        // A key that cannot be deleted changes the result but not the outcome for the user: in
        // memory the session is over in every row.
        QVERIFY(!session->isLoggedIn());
        QVERIFY(!session->user().has_value());
        QVERIFY(session->myPermissionKeys().isEmpty());
        QCOMPARE(f.navigations, QStringList{"/login"});
        QVERIFY(dashboardCleared);
        QCOMPARE(dashboardInstance, std::optional<qint64>(12));
        // Every other key is deleted even when one resists.
        for (const QString &k : kSessionKeys)
            QCOMPARE(f.storage.contains(k), k == failingKey);
        QVERIFY(f.storage.contains("jwt_device_id"));
        // The pending change itself is deleted from storage in every row, yet the flag falls only
        // when the whole erasure succeeded.
        QCOMPARE(session->hasPendingProfileChanges(), !result);
    }

    void logoutWhileAnswerArrivesLateKeepsSignedOut()
    {
        SessionFixture f;
        f.connect();
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.start();
        f.settle();
        // Slowed after the start-up, so that the answer about the user is still on its way when
        // the logout is called.
        f.routes->slowDown(300);
        auto late = session->getUserInfo();
        QVERIFY(QCoro::waitFor(session->logout()));
        // The late answer must be waited for, since the checks below ask whether it put the user
        // back, in memory or in storage.
        QCoro::waitFor(late);
        QVERIFY(!session->isLoggedIn());
        QVERIFY(!session->user().has_value());
        QVERIFY(!f.storage.contains("jwt_user_data"));
    }

    void unavailableStoreKeepsTheSessionInMemory()
    {
        SessionFixture f;
        f.connect();
        // Every read and write of the store fails from the start, so whatever works below works
        // from memory.
        f.storage.failWrites.insert("*");
        f.storage.failReads.insert("*");
        JwtApiService *session = f.start();
        const QVariantMap result = f.signIn();
        QVERIFY(result.value("success").toBool());
        QVERIFY(session->isLoggedIn());
        QVERIFY(f.storage.values.isEmpty());
        // The token still reaches the back end.
        QCOMPARE(QCoro::waitFor(session->getToken()), result.value("token").toString());
        QVERIFY(QCoro::waitFor(session->getUserInfo()).has_value());
        QCOMPARE(f.backend.requestsTo("GET", "/auth/me").last().header("authorization"),
                 "Bearer " + result.value("token").toString().toLatin1());
        QVERIFY(QCoro::waitFor(session->logout()));
        // The copy in memory has to go as well, or the token would outlive the sign-out.
        QVERIFY(QCoro::waitFor(session->getToken()).isEmpty());
    }

    void slowTokenReadCountsAsMissing()
    {
        SessionFixture f;
        f.connect();
        // The read of the token gets no answer at all, and this limit is what lets the start-up go
        // on without it.
        f.options.storageTimeout = std::chrono::milliseconds(150);
        f.storeSession(f.routes->issueToken());
        f.storage.silentReads.insert("jwt_token");
        JwtApiService *session = f.start();
        QVERIFY(!session->isLoggedIn());
        // Nothing is cleared for a token that could not be read.
        QVERIFY(f.storage.contains("jwt_token"));
        QVERIFY(f.storage.contains("jwt_user_data"));
    }

    void deviceIdIsOnePerInstallation()
    {
        SessionFixture f;
        JwtApiService *session = f.make();
        // Both are asked for before either is awaited. The single write below shows that they
        // share one new id; two ids would leave one caller with a value that was then overwritten.
        auto a = session->getDeviceId();
        auto b = session->getDeviceId();
        const QString first = QCoro::waitFor(a);
        QCOMPARE(QCoro::waitFor(b), first);
        QCOMPARE(f.storage.writesTo("jwt_device_id"), 1);
        QCOMPARE(QUuid::fromString(first).version(), QUuid::Random);
        // A new run reads it back.
        f.session.reset();
        QCOMPARE(QCoro::waitFor(f.make()->getDeviceId()), first);
    }

    void noSecretInTheLogs()
    {
        // Made before the fixture and outside its block, so that lines written while the session
        // is being destroyed are captured too.
        LogCapture capture;
        QStringList secrets;
        {
            SessionFixture f;
            f.connect();
            // Takes the sign-in through its second step, so that the one-time code is handled as
            // well.
            f.routes->state().loginAnswer = testsupport::SessionRoutes::LoginAnswer::TwoFactor;
            JwtApiService *session = f.start();
            secrets << f.routes->state().password << f.routes->state().otp;
            QVERIFY(f.signIn().value("requires_2fa").toBool());
            // A wrong code first, because the failure path may log something different from the
            // success path.
            QCoro::waitFor(session->verify2fa("chal-1", "email", "000000", 7));
            const QVariantMap verified = QCoro::waitFor(session->verify2fa("chal-1", "email", f.routes->state().otp, 7));
            QVERIFY(verified.value("success").toBool());
            secrets << verified.value("token").toString();
            QVERIFY(QCoro::waitFor(session->refreshToken()));
            // The refresh has replaced the token, so this is a second one to look for beside the
            // one from the sign-in.
            secrets << f.storage.value("jwt_token");
            // The current password is wrong, so the change fails, and the refused new password
            // must not show up in a log line either.
            QVERIFY(!QCoro::waitFor(session->updatePassword("wrong", "n3w-Secret!", "n3w-Secret!")).updated);
            secrets << QStringLiteral("n3w-Secret!");
            // Leads through a 401, a refused refresh and the forced logout, where a request might
            // be logged with its headers.
            f.routes->revokeToken();
            QCoro::waitFor(session->getUserInfo());
        }
        const QStringList lines = capture.lines();
        // Without any captured line the loops below would pass without checking anything.
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines) {
            QVERIFY2(!line.contains(QLatin1String("Bearer")), qPrintable(line));
            // An empty secret is contained in every line, so this also fails if one of the tokens
            // came back empty.
            for (const QString &secret : secrets)
                QVERIFY2(!line.contains(secret), qPrintable(line));
        }
    }
};

TAVELO_TEST(JwtApiServiceTest)
#include "jwt_api_service_test.moc"
