// The conventions every feature client shares, on a small feature service
// against the fake back end, with the real session service as token source.
#include "tests/support/fake_backend.h"
#include "tests/support/fake_connectivity_plugin.h"
#include "tests/support/fake_secure_storage.h"
#include "tests/support/session_routes.h"
#include "tests/support/test_registry.h"

#include "app/services/connectivity/connectivity_service.h"
#include "app/services/http/http_client.h"
#include "app/services/rest/api_envelope.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/session/jwt_api_service.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <QTcpServer>
#include <QTest>

using namespace app;
using testsupport::Envelope;
using testsupport::FakeBackend;
using testsupport::FakeConnectivityPlugin;
using testsupport::FakeSecureStorage;
using testsupport::ScriptedAnswer;
using testsupport::SessionRoutes;

namespace {

// A feature service as the feature subsystems write them.
class ElevesApiService : public RestServiceBase {
public:
    using RestServiceBase::RestServiceBase;
    using RestServiceBase::send;

    QCoro::Task<QVariantMap> fetchEleves(int page)
    {
        const QVariantMap filters{{QStringLiteral("classe_id"), 3}, {QStringLiteral("cycle"), QString()}};
        const HttpResult result = co_await send(
            HttpRequest::get(QStringLiteral("/eleves"), listQuery(page, 20, QStringLiteral(" ba "), filters)));
        if (!result.ok())
            co_return mapError(result.error(), QStringLiteral("la récupération des élèves"));
        co_return resultFromEnvelope(ApiEnvelope::fromResponse(result.response()), QStringLiteral("Élèves chargés"));
    }
};

QString unreachableBase()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1/api").arg(port);
}

} // namespace

class RestServiceBaseTest : public QObject {
    Q_OBJECT

private:
    RestContext context(bool withSession, ConnectivityService *connectivity = nullptr, QString base = {})
    {
        RestContext c;
        c.baseUrl = base.isEmpty() ? m_backend->apiBaseUrl() : base;
        if (withSession)
            c.session = [this]() -> TokenSource * { return m_session.get(); };
        if (connectivity)
            c.connectivity = [connectivity]() { return connectivity; };
        return c;
    }

    // "/eleves" needs the back end's current token.
    void guardEleves()
    {
        m_backend->on("GET", "/eleves", [this](const testsupport::RecordedRequest &r) {
            if (r.header("authorization") != "Bearer " + m_routes->validToken().toLatin1())
                return ScriptedAnswer::json(401, QJsonObject{{"message", "Unauthenticated."}});
            return ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{QJsonObject{{"id", 1}}}).pagination(1, 20, 41));
        });
    }

private Q_SLOTS:
    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        QVERIFY(m_backend->start());
        m_routes = std::make_unique<SessionRoutes>(*m_backend);
        m_storage = std::make_unique<FakeSecureStorage>();
        m_storage->values.insert("jwt_token", m_routes->issueToken());
        JwtApiService::Options options;
        options.baseUrl = m_backend->apiBaseUrl();
        options.observeLifecycle = false;
        m_session = std::make_unique<JwtApiService>(options);
    }
    void cleanup()
    {
        m_session.reset();
        m_storage.reset();
        m_routes.reset();
        m_backend.reset();
    }

    void bearerOnlyWithASession()
    {
        guardEleves();
        ElevesApiService without(QStringLiteral("ElevesApi"), RestPolicy{}, context(false));
        const QVariantMap refused = QCoro::waitFor(without.fetchEleves(1));
        QCOMPARE(refused.value("success").toBool(), false);
        QVERIFY(m_backend->requests().last().header("authorization").isEmpty());
        // No session, no refresh.
        QCOMPARE(m_backend->count("POST", "/auth/refresh"), 0);

        ElevesApiService with(QStringLiteral("ElevesApi"), RestPolicy{}, context(true));
        const QVariantMap ok = QCoro::waitFor(with.fetchEleves(2));
        QVERIFY(ok.value("success").toBool());
        QCOMPARE(ok.value("pagination").toMap().value("last_page").toInt(), 3);
        const auto sent = m_backend->requests().last();
        QCOMPARE(sent.header("authorization"), "Bearer " + m_routes->validToken().toLatin1());
        // Feature clients do not carry the device headers unless they ask for them.
        QVERIFY(sent.header("x-device-id").isEmpty());
        QCOMPARE(sent.query.queryItemValue("page"), QStringLiteral("2"));
        QCOMPARE(sent.query.queryItemValue("per_page"), QStringLiteral("20"));
        QCOMPARE(sent.query.queryItemValue("search"), QStringLiteral("ba"));
        QCOMPARE(sent.query.queryItemValue("classe_id"), QStringLiteral("3"));
        QVERIFY(!sent.query.hasQueryItem("cycle"));
    }

    void deviceHeadersWhenThePolicyAsks()
    {
        guardEleves();
        RestPolicy policy;
        policy.sendDeviceHeaders = true;
        ElevesApiService users(QStringLiteral("UserApi"), policy, context(true));
        QVERIFY(QCoro::waitFor(users.fetchEleves(1)).value("success").toBool());
        const auto sent = m_backend->requests().last();
        QCOMPARE(sent.header("x-client-platform"), QByteArray("windows"));
        QVERIFY(!QUuid::fromString(QString::fromLatin1(sent.header("x-device-id"))).isNull());
    }

    void unauthorisedIsRefreshedAndReplayedOnce()
    {
        guardEleves();
        const QString oldToken = m_routes->validToken();
        ElevesApiService service(QStringLiteral("ElevesApi"), RestPolicy{}, context(true));
        // The back end answers 401 once, as for a token that expired meanwhile.
        m_backend->enqueue("GET", "/eleves", ScriptedAnswer::json(401, QJsonObject{{"message", "expired"}}));
        const QVariantMap result = QCoro::waitFor(service.fetchEleves(1));
        QVERIFY(result.value("success").toBool());
        QCOMPARE(m_backend->count("POST", "/auth/refresh"), 1);
        const auto calls = m_backend->requestsTo("GET", "/eleves");
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(0).header("authorization"), "Bearer " + oldToken.toLatin1());
        QCOMPARE(calls.at(1).header("authorization"), "Bearer " + m_routes->validToken().toLatin1());
        QVERIFY(oldToken != m_routes->validToken());
        QCOMPARE(m_storage->value("jwt_token"), m_routes->validToken());

        // A replay answered 401 again is passed on, never refreshed twice.
        m_backend->enqueue("GET", "/eleves", ScriptedAnswer::json(401, QJsonObject{}));
        m_backend->enqueue("GET", "/eleves", ScriptedAnswer::json(401, QJsonObject{}));
        const QVariantMap refused = QCoro::waitFor(service.fetchEleves(1));
        QCOMPARE(refused.value("success").toBool(), false);
        QCOMPARE(refused.value("status_code").toInt(), 401);
        QCOMPARE(m_backend->count("POST", "/auth/refresh"), 2);
        QCOMPARE(m_backend->count("GET", "/eleves"), 4);
    }

    void concurrentUnauthorisedShareOneRefresh()
    {
        guardEleves();
        ElevesApiService service(QStringLiteral("ElevesApi"), RestPolicy{}, context(true));
        m_routes->revokeToken();
        // The back end still honours a refresh with the stored token.
        const QString stored = m_storage->value("jwt_token");
        m_backend->on("POST", "/auth/refresh", [this, stored](const testsupport::RecordedRequest &r) {
            if (r.header("authorization") != "Bearer " + stored.toLatin1())
                return ScriptedAnswer::json(401, QJsonObject{});
            return ScriptedAnswer::json(200, QJsonObject{{"access_token", m_routes->issueToken()}}).withDelay(150);
        });
        auto first = service.fetchEleves(1);
        auto second = service.fetchEleves(2);
        const QVariantMap a = QCoro::waitFor(first);
        const QVariantMap b = QCoro::waitFor(second);
        QVERIFY(a.value("success").toBool());
        QVERIFY(b.value("success").toBool());
        QCOMPARE(m_backend->count("POST", "/auth/refresh"), 1);
        QCOMPARE(m_backend->count("GET", "/eleves"), 4);
    }

    void below500PolicyHandsTheUnauthorisedAnswerToTheMethod()
    {
        guardEleves();
        RestPolicy policy;
        policy.accept = AcceptPolicy::Below500;
        ElevesApiService service(QStringLiteral("ElevesApi"), policy, context(true));
        m_routes->revokeToken();
        const HttpResult result = QCoro::waitFor(service.send(HttpRequest::get(QStringLiteral("/eleves"))));
        QVERIFY(result.ok());
        QCOMPARE(result.response().status, 401);
        QCOMPARE(m_backend->count("POST", "/auth/refresh"), 0);
    }

    void onlineGate_data()
    {
        QTest::addColumn<int>("gate");
        QTest::addColumn<bool>("withConnectivity");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("online");
        const int usable = int(RestPolicy::OnlineGate::RemoteApiUsable);
        const int orUnknown = int(RestPolicy::OnlineGate::RemoteApiUsableOrUnknown);
        const int network = int(RestPolicy::OnlineGate::NetworkFlag);
        QTest::newRow("common, none registered") << usable << false << true << false;
        QTest::newRow("common, reachable") << usable << true << true << true;
        QTest::newRow("common, unreachable") << usable << true << false << false;
        QTest::newRow("or-unknown, none registered") << orUnknown << false << true << true;
        QTest::newRow("network flag, unreachable") << network << true << false << true;
    }
    void onlineGate()
    {
        QFETCH(int, gate);
        QFETCH(bool, withConnectivity);
        QFETCH(bool, reachable);
        QFETCH(bool, online);
        FakeConnectivityPlugin plugin;
        m_backend->on("GET", "/auth/me", ScriptedAnswer::json(401, QJsonObject{}));
        ConnectivityService::Options o;
        o.baseUrl = m_backend->apiBaseUrl();
        ConnectivityService connectivity(o);
        QCoro::waitFor(connectivity.onInit());
        if (!reachable)
            connectivity.markServerUnreachable();
        RestPolicy policy;
        policy.onlineGate = RestPolicy::OnlineGate(gate);
        ElevesApiService service(QStringLiteral("ElevesApi"), policy,
                                 context(true, withConnectivity ? &connectivity : nullptr));
        QCOMPARE(service.isOnline(), online);
    }

    void reportsWhatItSeesToConnectivity()
    {
        FakeConnectivityPlugin plugin;
        m_backend->on("GET", "/auth/me", ScriptedAnswer::json(401, QJsonObject{}));
        ConnectivityService::Options o;
        o.baseUrl = m_backend->apiBaseUrl();
        ConnectivityService connectivity(o);
        QCoro::waitFor(connectivity.onInit());
        RestPolicy policy;
        policy.reachability = RestPolicy::Reachability::AnswersAndFailures;
        policy.connectTimeout = std::chrono::milliseconds(300);
        ElevesApiService down(QStringLiteral("PresenceApi"), policy, context(true, &connectivity, unreachableBase()));
        const QVariantMap failed = QCoro::waitFor(down.fetchEleves(1));
        QCOMPARE(failed.value("message").toString(), QStringLiteral("Erreur de connexion lors de la récupération des élèves"));
        QVERIFY(!connectivity.isServerReachable());
        guardEleves();
        ElevesApiService up(QStringLiteral("PresenceApi"), policy, context(true, &connectivity));
        QVERIFY(QCoro::waitFor(up.fetchEleves(1)).value("success").toBool());
        QVERIFY(connectivity.isServerReachable());
    }

    void errorMapping_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QString>("message");
        QTest::newRow("422 first field as written")
            << 422 << QByteArray(R"({"success":false,"message":"Données invalides","errors":{"telephone":["Numéro invalide"],"email":["Email déjà pris","Trop long"]}})")
            << QByteArray() << QStringLiteral("Numéro invalide");
        QTest::newRow("422 without errors") << 422 << QByteArray(R"({"success":false})") << QByteArray()
                                            << QStringLiteral("Erreur de validation");
        QTest::newRow("429") << 429 << QByteArray(R"({"message":"Too Many Attempts."})") << QByteArray("30")
                             << QStringLiteral("Trop de requêtes. Veuillez patienter quelques instants.");
        QTest::newRow("400 message and error code")
            << 400 << QByteArray(R"({"success":false,"message":"Classe pleine","error":"classe_full"})") << QByteArray()
            << QStringLiteral("Classe pleine\nclasse_full");
        QTest::newRow("403 error already in message")
            << 403 << QByteArray(R"({"message":"Refus: forbidden","error":"forbidden"})") << QByteArray()
            << QStringLiteral("Refus: forbidden");
        QTest::newRow("500 without message") << 500 << QByteArray("oops") << QByteArray()
                                             << QStringLiteral("Erreur lors de la récupération des élèves");
    }
    void errorMapping()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QString, message);
        ScriptedAnswer answer = ScriptedAnswer::raw(status, body, "application/json");
        if (!retryAfter.isEmpty())
            answer.withHeader("Retry-After", retryAfter);
        m_backend->on("GET", "/eleves", answer);
        ElevesApiService service(QStringLiteral("ElevesApi"), RestPolicy{}, context(false));
        const QVariantMap result = QCoro::waitFor(service.fetchEleves(1));
        QCOMPARE(result.value("success").toBool(), false);
        QCOMPARE(result.value("message").toString(), message);
        QCOMPARE(result.value("status_code").toInt(), status);
        if (status == 429)
            QCOMPARE(result.value("retry_after").toInt(), 30);
        if (body.contains("errors"))
            QCOMPARE(result.value("errors").toMap().value("email").toList().size(), 2);
    }

    void envelopeReadsMetaAsPagination()
    {
        const QByteArray raw = R"({"success":true,"data":[],"meta":{"current_page":"2","last_page":4,"per_page":15,"total":52}})";
        HttpResponse response;
        response.status = 200;
        response.body = raw;
        response.data = QJsonDocument::fromJson(raw).object();
        const ApiEnvelope envelope = ApiEnvelope::fromResponse(response);
        QVERIFY(envelope.succeeded());
        QCOMPARE(envelope.pagination()->currentPage, 2);
        QCOMPARE(envelope.pagination()->total, 52);
        response.status = 201;
        QVERIFY(!ApiEnvelope::fromResponse(response).succeeded());
        QVERIFY(ApiEnvelope::fromResponse(response).succeeded(true));
    }

private:
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<SessionRoutes> m_routes;
    std::unique_ptr<FakeSecureStorage> m_storage;
    std::unique_ptr<JwtApiService> m_session;
};

TAVELO_TEST(RestServiceBaseTest)
#include "rest_service_base_test.moc"
