// A lost session is one event, whichever clients meet it: one refresh for a
// burst of 401 answers, one sign-out that says why, a run that stops at once
// and goes on after the next sign-in; and the installation's identity on
// every request the back end receives.
#include "tests/services/session_fixture.h"
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/school_backend.h"
#include "tests/support/test_registry.h"

#include "app/services/api/api_exception.h"
#include "app/services/api/api_service.h"
#include "app/services/http/http_client.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/jwt_sync_session.h"
#include "app/services/sync/sync_rest_client.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QUuid>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace lostsession {

// A feature client as the feature subsystems write them.
class FeatureClient : public RestServiceBase {
public:
    using RestServiceBase::RestServiceBase;
    using RestServiceBase::send;
};

QCoro::Task<bool> legacyPost(ApiService &api, QString path, QJsonObject body)
{
    try {
        co_await api.post(path, body);
        co_return true;
    } catch (const ApiException &) {
        co_return false;
    }
}

QCoro::Task<bool> answered(QCoro::Task<HttpResult> request)
{
    const HttpResult result = co_await std::move(request);
    co_return result.ok();
}

QCoro::Task<bool> userRead(JwtApiService &session)
{
    // The stored user comes back when the read fails: judge by the answer.
    const quint64 epoch = session.sessionEpoch();
    co_await session.getUserInfo();
    co_return session.sessionEpoch() == epoch && session.isLoggedIn();
}

// Every request carries this installation's id and the platform.
void verifyIdentity(const QList<RecordedRequest> &requests, const QByteArray &deviceId)
{
    QVERIFY(!QUuid::fromString(QString::fromLatin1(deviceId)).isNull());
    for (const RecordedRequest &r : requests) {
        QVERIFY2(r.header("x-device-id") == deviceId, qPrintable(r.method + QLatin1Char(' ') + r.path));
        QVERIFY2(r.header("x-client-platform") == "windows", qPrintable(r.method + QLatin1Char(' ') + r.path));
    }
}

} // namespace lostsession

using namespace lostsession;

class LostSessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Twenty requests of four clients (session, feature service, sync
    // client, first-generation client) meet a token the back end forgot.
    void burstOf401MakesOneRefresh_data()
    {
        QTest::addColumn<bool>("refreshAccepted");
        QTest::newRow("refresh refused") << false;
        QTest::newRow("refresh accepted") << true;
    }
    void burstOf401MakesOneRefresh()
    {
        QFETCH(bool, refreshAccepted);
        sessiontest::SessionFixture f;
        f.connect();
        f.options.pendingChangesCount = []() -> QCoro::Task<int> { co_return 3; };
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.start();
        f.settle();
        QVERIFY(session->isLoggedIn());

        // The feature routes want the back end's current token.
        const auto guarded = [&f](const RecordedRequest &r) {
            if (r.header("authorization") != "Bearer " + f.routes->validToken().toLatin1())
                return ScriptedAnswer::json(401, QJsonObject{{"message", "Unauthenticated."}});
            return ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray()).pagination(1, 20, 0));
        };
        f.backend.on("GET", "/eleves", guarded);
        f.backend.on("GET", "/classes", guarded);
        f.backend.on("POST", "/profil/mot-de-passe", guarded);
        const QString stored = f.storage.value("jwt_token");
        f.routes->revokeToken();
        if (refreshAccepted) {
            // The back end still renews the stored token, after a moment.
            f.backend.on("POST", "/auth/refresh", [&f, stored](const RecordedRequest &r) {
                if (r.header("authorization") != "Bearer " + stored.toLatin1())
                    return ScriptedAnswer::json(401, QJsonObject{});
                return ScriptedAnswer::json(200, QJsonObject{{"access_token", f.routes->issueToken()}}).withDelay(100);
            });
        }

        RestContext context;
        context.baseUrl = f.backend.apiBaseUrl();
        context.session = [session]() -> TokenSource * { return session; };
        context.connectivity = [&f]() { return f.connectivity.get(); };
        FeatureClient feature(QStringLiteral("ElevesApi"), RestPolicy{}, context);
        SyncRestClient sync(context);
        ApiService::Options legacyOptions;
        legacyOptions.baseUrl = f.backend.apiBaseUrl();
        legacyOptions.session = [session]() -> TokenSource * { return session; };
        legacyOptions.navigateReplacingAll = [&f](const QString &route) { f.navigations << route; };
        ApiService legacy(legacyOptions);
        QCoro::waitFor(legacy.onInit());

        std::vector<QCoro::Task<bool>> burst;
        for (int i = 0; i < 2; ++i)
            burst.push_back(userRead(*session));
        for (int i = 0; i < 8; ++i)
            burst.push_back(answered(feature.send(HttpRequest::get(QStringLiteral("/eleves")))));
        for (int i = 0; i < 8; ++i)
            burst.push_back(answered(sync.request(HttpRequest::get(QStringLiteral("/classes")))));
        for (int i = 0; i < 2; ++i)
            burst.push_back(legacyPost(legacy, QStringLiteral("/profil/mot-de-passe"), QJsonObject{{"ancien", "x"}}));
        QCOMPARE(int(burst.size()), 20);
        int succeeded = 0;
        for (auto &request : burst)
            succeeded += QCoro::waitFor(std::move(request)) ? 1 : 0;

        QCOMPARE(f.backend.count("POST", "/auth/refresh"), 1);
        const int perRequest = refreshAccepted ? 2 : 1; // the first answer, then the replay
        QCOMPARE(f.backend.count("GET", "/eleves"), 8 * perRequest);
        QCOMPARE(f.backend.count("GET", "/classes"), 8 * perRequest);
        QCOMPARE(f.backend.count("POST", "/profil/mot-de-passe"), 2 * perRequest);
        if (refreshAccepted) {
            QCOMPARE(succeeded, 20);
            QVERIFY(session->isLoggedIn());
            QVERIFY(f.navigations.isEmpty());
            QVERIFY(session->signInNotice().isEmpty());
            QCOMPARE(f.backend.count("POST", "/auth/logout"), 0);
        } else {
            QCOMPARE(succeeded, 0);
            // One sign-out, which says why and shows the sign-in page.
            QVERIFY(!session->isLoggedIn());
            QCOMPARE(f.backend.count("POST", "/auth/logout"), 1);
            QCOMPARE(f.navigations, QStringList{"/login"});
            QCOMPARE(session->signInNotice(),
                     QStringLiteral("Votre session a expiré. Reconnectez-vous pour envoyer les 3 modifications en attente."));
            QVERIFY(!f.storage.contains("jwt_token"));
        }
        verifyIdentity(f.backend.requests(), f.storage.value("jwt_device_id").toLatin1());

        // A sign-in in due form clears the words.
        if (!refreshAccepted) {
            QVERIFY(f.signIn().value("success").toBool());
            QVERIFY(session->signInNotice().isEmpty());
        }
    }

    // Clients without the session's handlers too: the reachability probe
    // and a plain client, as the school request form uses.
    void identityOnEveryClient()
    {
        sessiontest::SessionFixture f;
        f.connect();
        JwtApiService *session = f.start();
        QVERIFY(f.signIn().value("success").toBool());
        QCoro::waitFor(f.connectivity->probeApiServer());
        f.backend.on("POST", "/demandes-ecole/app", ScriptedAnswer::json(201, QJsonObject{{"success", true}}));
        HttpClient plain(HttpClientOptions::json(f.backend.apiBaseUrl()));
        QVERIFY(QCoro::waitFor(plain.send(HttpRequest::post(QStringLiteral("/demandes-ecole/app"), QJsonObject{}))).ok());
        QVERIFY(QCoro::waitFor(session->logout()));
        QVERIFY(f.backend.count("GET", "/auth/me") >= 1);
        QCOMPARE(f.backend.count("POST", "/demandes-ecole/app"), 1);
        verifyIdentity(f.backend.requests(), f.storage.value("jwt_device_id").toLatin1());
    }

    // The back end forgets the session in the middle of a run: the run stops
    // after the refused refresh, nothing waiting is lost, the user is told
    // how many changes wait, and the run goes on by itself after sign-in.
    void runStoppedByALostSessionResumesAfterSignIn()
    {
        synctest::Env env;
        testsupport::FakeSecureStorage storage;
        auto routes = std::make_unique<testsupport::SessionRoutes>(env.backend);
        routes->state().user.insert("instance_id", synctest::Env::kInstance);
        QStringList navigations;
        JwtApiService::Options options;
        options.baseUrl = env.backend.apiBaseUrl();
        options.observeLifecycle = false;
        options.connectivity = [&env]() { return env.connectivity.get(); };
        options.navigateReplacingAll = [&navigations](const QString &route) { navigations << route; };
        SqliteConnection *db = env.db;
        options.pendingChangesCount = [db]() -> QCoro::Task<int> {
            co_return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM banques WHERE sync_status = 'pending'")).toInt();
        };
        JwtApiService session(options);
        QCoro::waitFor(session.onInit());
        LoginCredentials credentials;
        credentials.email = routes->state().email;
        credentials.password = routes->state().password;
        QVERIFY(QCoro::waitFor(session.login(credentials)).value("success").toBool());
        QCOMPARE(session.signedInUserInstanceId(), std::optional<qint64>(synctest::Env::kInstance));
        // The first heartbeat of the session has its answer.
        QTRY_VERIFY(env.backend.count("POST", "/auth/heartbeat") == 1 && !session.refresher().isHeartbeatInFlight());

        for (const auto &[id, name] : {std::pair{-21, "Banque du Kaloum"}, std::pair{-22, "Banque de Boké"}}) {
            env.db->execute(QStringLiteral("INSERT INTO banques (id, instance_id, code_banque, nom_banque, statut, "
                                           "is_deleted, created_at, updated_at, sync_status) VALUES (?, ?, ?, ?, "
                                           "'actif', 0, '2026-12-01T09:15:00', '2026-12-01T09:15:00', 'pending')"),
                            {id, synctest::Env::kInstance, QStringLiteral("B%1").arg(-id), QString::fromUtf8(name)});
        }

        // The back end was restarted: it answers 401 to everything the run
        // asks and refuses the refresh.
        routes->revokeToken();
        for (const QString &pattern : {QStringLiteral("/{}"), QStringLiteral("/{}/{}"), QStringLiteral("/{}/{}/{}")})
            env.backend.on("*", pattern, ScriptedAnswer::json(401, QJsonObject{{"message", "Unauthenticated."}}));
        env.backend.clearRequests();

        JwtSyncSession syncSession([&session]() { return &session; });
        SyncService::Options syncOptions = env.options();
        syncOptions.session = &syncSession;
        syncOptions.context.session = [&session]() -> TokenSource * { return &session; };
        SyncService service(syncOptions);
        const SyncOutcome stopped = QCoro::waitFor(service.syncNow());

        QVERIFY(stopped.ran);
        QVERIFY(!stopped.completed);
        QVERIFY(stopped.sessionEnded);
        QVERIFY(!stopped.message.isEmpty());
        QCOMPARE(service.status(), QStringLiteral("cancelled"));
        const QList<RecordedRequest> seen = env.backend.requests();
        QCOMPARE(env.backend.count("POST", "/auth/refresh"), 1);
        int refreshAt = -1;
        for (int i = 0; i < seen.size(); ++i)
            if (seen.at(i).route == QLatin1String("/auth/refresh"))
                refreshAt = i;
        // After the refused refresh only the session's own sign-out.
        for (int i = refreshAt + 1; i < seen.size(); ++i)
            QVERIFY2(seen.at(i).route == QLatin1String("/auth/logout"), qPrintable(seen.at(i).path));
        QVERIFY(!session.isLoggedIn());
        QCOMPARE(navigations, QStringList{"/login"});
        QCOMPARE(session.signInNotice(),
                 QStringLiteral("Votre session a expiré. Reconnectez-vous pour envoyer les 2 modifications en attente."));
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM banques WHERE id < 0 AND sync_status = 'pending'").toInt(), 2);
        verifyIdentity(seen, storage.value("jwt_device_id").toLatin1());

        // The back end is itself again; the same user signs in.
        env.backend.clearRoutes();
        routes = std::make_unique<testsupport::SessionRoutes>(env.backend);
        routes->state().user.insert("instance_id", synctest::Env::kInstance);
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance, 5);
        school.install();
        env.backend.clearRequests();
        QSignalSpy finished(&service, &SyncService::runFinished);
        QVERIFY(QCoro::waitFor(session.login(credentials)).value("success").toBool());
        if (finished.isEmpty())
            QVERIFY(finished.wait(120000));
        QCOMPARE(service.status(), QStringLiteral("completed"));
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM banques WHERE id < 0").toInt(), 0);
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM banques WHERE nom_banque IN ('Banque du Kaloum', "
                                    "'Banque de Boké') AND sync_status = 'synced'").toInt(), 2);
        verifyIdentity(env.backend.requests(), storage.value("jwt_device_id").toLatin1());
    }
};

TAVELO_TEST(LostSessionTest)
#include "lost_session_test.moc"
