// The shared HTTP layer against the fake back end: one transport for every
// client, headers, accepted statuses, time-outs and dropped connections, the
// network-failure test, the user messages, multipart bodies, the proxy choice
// and the trust roots.
#include "tests/support/fake_backend.h"
#include "tests/support/test_registry.h"

#include "tests/support/fake_connectivity_plugin.h"

#include "app/services/api/api_service.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/http/environment_proxy_factory.h"
#include "app/services/http/http_client.h"
#include "app/services/http/http_transport.h"
#include "app/services/rest/rest_service_base.h"
#include "app/utils/app_info.h"
#include "app/widgets/network_image_cache.h"
#include "app/services/http/http_error_formatter.h"
#include "app/services/http/ordered_json_object.h"
#include "app/services/http/trust_roots.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxyQuery>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTest>

using namespace app;
using testsupport::Envelope;
using testsupport::FakeBackend;
using testsupport::FakeConnectivityPlugin;
using testsupport::ScriptedAnswer;

// Sends requests through HttpClient, and through the services that share its transport, then
// checks both the HttpResult handed back and what the fake back end recorded. init() starts a new
// back end for each test function and data row, so scripted routes and request counts never carry
// over. A test scripts its routes, builds a client on the back end's base address with short
// time-outs, and waits for the coroutine. The transport's manager, its device id source, the image
// cache and the TLS defaults are shared by the whole process, so the tests that change them reset
// them or cope with what is already there. The metatype declarations let policies and errors be
// columns of the data tables.
Q_DECLARE_METATYPE(app::AcceptPolicy)
Q_DECLARE_METATYPE(app::HttpError)

namespace {

// Puts the same limit on connecting, sending and receiving, so that whichever phase stalls, the
// test ends quickly. The rest comes from the JSON defaults.
HttpClientOptions fastOptions(const QString &baseUrl, int timeoutMs = 400)
{
    HttpClientOptions o = HttpClientOptions::json(baseUrl);
    o.connectTimeout = std::chrono::milliseconds(timeoutMs);
    o.receiveTimeout = std::chrono::milliseconds(timeoutMs);
    o.sendTimeout = std::chrono::milliseconds(timeoutMs);
    return o;
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port. Closing the server at once leaves a number that was
    // valid a moment ago, and a connection to it is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Builds an error without any exchange. Status 0 leaves the response empty, which means that no
// answer came; a positive status attaches a response with that status and body.
HttpError errorWith(HttpError::Kind kind, int status = 0, const QJsonValue &body = QJsonValue::Undefined,
                    const QString &message = {}, const QString &underlying = {})
{
    HttpError e;
    e.kind = kind;
    e.message = message;
    e.underlying = underlying;
    if (status > 0) {
        HttpResponse r;
        r.status = status;
        r.data = body;
        e.response = r;
    }
    return e;
}

} // namespace

class HttpClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        QVERIFY(m_backend->start());
    }
    void cleanup() { m_backend.reset(); }

    void sendsDefaultHeadersBodyAndQuery()
    {
        m_backend->on(QStringLiteral("POST"), QStringLiteral("/eleves"),
                      ScriptedAnswer::json(201, Envelope().success(true).data(QJsonObject{{"id", 4}})));
        HttpClient client(fastOptions(m_backend->apiBaseUrl()));
        // The body goes in with the request and the query is added separately, so the route is
        // still recorded as /eleves and instance_id is read from the query.
        HttpRequest request = HttpRequest::post(QStringLiteral("/eleves"), QJsonObject{{"nom", "Bah"}});
        request.query.addQueryItem(QStringLiteral("instance_id"), QStringLiteral("12"));
        const HttpResult result = QCoro::waitFor(client.send(request));

        QVERIFY(result.ok());
        QCOMPARE(result.response().status, 201);
        // object() is the whole envelope; the created record sits one level down, under "data".
        QCOMPARE(result.response().object().value("data").toObject().value("id").toInt(), 4);
        const auto seen = m_backend->requestsTo(QStringLiteral("POST"), QStringLiteral("/eleves"));
        QCOMPARE(seen.size(), 1);
        // The request sets no header itself, so these come from the client's options and the
        // transport.
        QCOMPARE(seen.first().header("accept"), QByteArray("application/json"));
        QCOMPARE(seen.first().header("content-type"), QByteArray("application/json"));
        QCOMPARE(seen.first().header("user-agent"), "Tavelo/" + AppInfo::version().toUtf8());
        QCOMPARE(seen.first().query.queryItemValue(QStringLiteral("instance_id")), QStringLiteral("12"));
        QCOMPARE(seen.first().json().toObject().value("nom").toString(), QStringLiteral("Bah"));
    }

    void acceptPolicyDecidesWhatIsAnAnswer_data()
    {
        // The rows fall on both sides of each limit: 422 is an answer below 500 while 503 is not,
        // and 503 becomes one below 600.
        QTest::addColumn<AcceptPolicy>("policy");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("answer");
        QTest::newRow("2xx only, 200") << AcceptPolicy::Only2xx << 200 << true;
        QTest::newRow("2xx only, 401") << AcceptPolicy::Only2xx << 401 << false;
        QTest::newRow("2xx only, 500") << AcceptPolicy::Only2xx << 500 << false;
        QTest::newRow("below 500, 422") << AcceptPolicy::Below500 << 422 << true;
        QTest::newRow("below 500, 503") << AcceptPolicy::Below500 << 503 << false;
        QTest::newRow("below 600, 503") << AcceptPolicy::Below600 << 503 << true;
    }
    void acceptPolicyDecidesWhatIsAnAnswer()
    {
        QFETCH(AcceptPolicy, policy);
        QFETCH(int, status);
        QFETCH(bool, answer);
        m_backend->on(QStringLiteral("GET"), QStringLiteral("/x"),
                      ScriptedAnswer::json(status, Envelope().success(status < 300).message(QStringLiteral("m"))));
        HttpClientOptions options = fastOptions(m_backend->apiBaseUrl());
        options.accept = policy;
        HttpClient client(options);
        const HttpResult result = QCoro::waitFor(client.send(HttpRequest::get(QStringLiteral("/x"))));
        QCOMPARE(result.ok(), answer);
        if (!answer) {
            // A status the policy rejects is still a server's reply: the error keeps the status
            // and the body, so the caller can read the message, and it must not pass for a network
            // failure.
            QCOMPARE(result.error().kind, HttpError::Kind::BadResponse);
            QVERIFY(result.error().response.has_value());
            QCOMPARE(result.error().status(), status);
            QCOMPARE(result.error().response->object().value("message").toString(), QStringLiteral("m"));
            QVERIFY(!isNetworkError(result.error()));
        }
        // Per request, the policy can be widened.
        const HttpResult widened = QCoro::waitFor(
            client.send(HttpRequest::get(QStringLiteral("/x")).withAccept(AcceptPolicy::Below600)));
        // Same client and same route as before: the policy set on the request wins over the
        // client's, so even the 401 and 500 rows succeed here.
        QVERIFY(widened.ok());
    }

    void transportFailuresAreNetworkErrors_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<HttpError::Kind>("kind");
        // The connection opens and the request gets through, so the limit that runs out is the one
        // on receiving, not the one on connecting.
        QTest::newRow("slow answer") << "slow" << HttpError::Kind::ReceiveTimeout;
        QTest::newRow("dropped connection") << "dropped" << HttpError::Kind::ConnectionError;
        QTest::newRow("nothing listening") << "refused" << HttpError::Kind::ConnectionError;
    }
    void transportFailuresAreNetworkErrors()
    {
        QFETCH(QString, scenario);
        QFETCH(HttpError::Kind, kind);
        // Only the refused scenario replaces this address; the other two reach the running back
        // end.
        QString base = m_backend->apiBaseUrl();
        if (scenario == QLatin1String("slow"))
            m_backend->on(QStringLiteral("GET"), QStringLiteral("/x"),
                          ScriptedAnswer::json(200, Envelope().success(true)).withDelay(15000));
        else if (scenario == QLatin1String("dropped"))
            m_backend->on(QStringLiteral("GET"), QStringLiteral("/x"), ScriptedAnswer::dropped());
        else
            base = QStringLiteral("http://127.0.0.1:%1/api").arg(closedPort());

        HttpClient client(fastOptions(base, 300));
        QElapsedTimer clock;
        clock.start();
        const HttpResult result = QCoro::waitFor(client.send(HttpRequest::get(QStringLiteral("/x"))));
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind, kind);
        // No response may be attached, since callers tell a silent server from one that refused by
        // its absence.
        QVERIFY(!result.error().response.has_value());
        QVERIFY(isNetworkError(result.error()));
        // Far below the slow answer's delay: a loaded machine stretches the
        // 300 ms time-out, not to seconds.
        QVERIFY2(clock.elapsed() < 10000, "the time-out did not cut the wait short");
        // A failed request must leave the client's count as well, or it would be taken as still
        // running.
        QCOMPARE(client.inFlightCount(), 0);
    }

    // A write whose connection closes before any answer may have been
    // applied: the transport never sends it again, on a fresh connection or
    // on one kept alive from an earlier exchange. Its caller is told that no
    // answer came.
    void writesLeaveOnceWhenTheConnectionDrops_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("reused");
        QTest::addColumn<bool>("multipart");
        // Four methods, each on a fresh and on a kept-alive connection, make eight rows; the
        // multipart row below is the ninth.
        for (const QByteArray method : {QByteArray("POST"), QByteArray("PUT"), QByteArray("PATCH"), QByteArray("DELETE")})
            for (const bool reused : {false, true})
                QTest::newRow((method + (reused ? " kept-alive" : " fresh")).constData()) << method << reused << false;
        QTest::newRow("POST multipart kept-alive") << QByteArray("POST") << true << true;
    }
    void writesLeaveOnceWhenTheConnectionDrops()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, reused);
        QFETCH(bool, multipart);
        const QString verb = QString::fromLatin1(method);
        // This route serves twice: it opens connections before the write, and it flushes the
        // client after it.
        m_backend->on(QStringLiteral("GET"), QStringLiteral("/warm"), ScriptedAnswer::json(200, Envelope().success(true)));
        m_backend->on(verb, QStringLiteral("/classes"), ScriptedAnswer::dropped());
        HttpClient client(fastOptions(m_backend->apiBaseUrl()));
        if (reused) {
            // Several exchanges, so that the write goes on a connection Qt keeps.
            for (int i = 0; i < 3; ++i)
                QVERIFY(QCoro::waitFor(client.send(HttpRequest::get(QStringLiteral("/warm")))).ok());
        }
        // Built by hand rather than through a factory such as HttpRequest::post, because the
        // method changes with the row.
        HttpRequest request;
        request.method = method;
        request.path = QStringLiteral("/classes");
        // The body varies with the row: two form parts, a small JSON object, or nothing for
        // DELETE.
        if (multipart)
            request.withMultipart({MultipartPart::field(QStringLiteral("nom"), QStringLiteral("6e A")),
                                   MultipartPart::file(QStringLiteral("fichier"), QStringLiteral("a.pdf"), "PDF")});
        else if (method != "DELETE")
            request.withJson(QJsonObject{{"nom", "6e A"}});
        const HttpResult result = QCoro::waitFor(client.send(request));
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind, HttpError::Kind::ConnectionError);
        QVERIFY(!result.error().response.has_value());
        QVERIFY(isNetworkError(result.error()));
        // A replay comes before the failure is reported; one more exchange
        // on the same client settles anything still queued.
        QVERIFY(QCoro::waitFor(client.send(HttpRequest::get(QStringLiteral("/warm")))).ok());
        // A replay would be recorded as a second request. The error alone would not reveal it,
        // because a resent write is dropped as well and ends in the same ConnectionError.
        QCOMPARE(m_backend->count(verb, QStringLiteral("/classes")), 1);
        // Checks that the one request arrived with its body complete: both form parts, or the name
        // in the JSON.
        const testsupport::RecordedRequest sent = m_backend->requestsTo(verb, QStringLiteral("/classes")).first();
        if (multipart)
            QCOMPARE(sent.formParts().size(), 2);
        else if (method != "DELETE")
            QCOMPARE(sent.json().toObject().value("nom").toString(), QStringLiteral("6e A"));
    }

    void networkErrorClassification_data()
    {
        QTest::addColumn<HttpError>("error");
        QTest::addColumn<bool>("network");
        using K = HttpError::Kind;
        // Kinds that mean the exchange itself failed count as network errors with no help from the
        // text.
        QTest::newRow("connection error") << errorWith(K::ConnectionError) << true;
        QTest::newRow("send time-out") << errorWith(K::SendTimeout) << true;
        QTest::newRow("bad certificate") << errorWith(K::BadCertificate) << true;
        // For an unclassified error the response decides: without one the server was not reached,
        // and with one, as in the next row, it was.
        QTest::newRow("unclassified without answer") << errorWith(K::Unknown, 0, {}, "whatever") << true;
        QTest::newRow("unclassified with answer") << errorWith(K::Unknown, 500) << false;
        QTest::newRow("bad response 404") << errorWith(K::BadResponse, 404) << false;
        // The text can overrule the kind. A 502 has a response and would be an ordinary bad
        // answer, but "timed out" in its message turns it into a network error.
        QTest::newRow("502 timed out") << errorWith(K::BadResponse, 502, {}, "upstream timed out") << true;
        // A plain cancellation is no network failure. The next row has the same kind and differs
        // only in its underlying text, so that field must be searched as well as the message.
        QTest::newRow("cancelled") << errorWith(K::Cancelled) << false;
        QTest::newRow("refused in underlying text")
            << errorWith(K::Cancelled, 0, {}, {}, "Connection refused by peer") << true;
        QTest::newRow("errno") << errorWith(K::BadResponse, 500, {}, "OS Error: errno = 104") << true;
    }
    void networkErrorClassification()
    {
        QFETCH(HttpError, error);
        QFETCH(bool, network);
        QCOMPARE(isNetworkError(error), network);
    }

    // The message shown for each kind of failure, against real failures.
    void userMessageTable_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("expected");
        // The expected texts are taken from the application's own French table, so rewording one
        // there does not break the test.
        QTest::newRow("time-out") << "slow" << HttpErrorFormatter::frenchText("error_network_timeout");
        QTest::newRow("unreachable") << "refused" << HttpErrorFormatter::frenchText("error_network_unreachable");
        // A message from the server is shown as it is and takes precedence over the table's text.
        QTest::newRow("4xx with message") << "422" << QStringLiteral("Le champ email est requis.");
        // This answer is plain text, not JSON, so it holds no message. It gets the generic text,
        // while the 503 below gets the one for server errors.
        QTest::newRow("4xx without message") << "404" << HttpErrorFormatter::frenchText("error_connection_generic");
        QTest::newRow("5xx without message") << "503" << HttpErrorFormatter::frenchText("error_server");
        QTest::newRow("5xx with message") << "500m" << QStringLiteral("Base indisponible");
    }
    void userMessageTable()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, expected);
        QString base = m_backend->apiBaseUrl();
        // The scenarios share this route and differ in the answer scripted for it, except the
        // refused one, which changes the base address instead.
        const QString route = QStringLiteral("/x");
        if (scenario == QLatin1String("slow"))
            m_backend->on("GET", route, ScriptedAnswer::json(200, Envelope().success(true)).withDelay(15000));
        else if (scenario == QLatin1String("refused"))
            base = QStringLiteral("http://127.0.0.1:%1/api").arg(closedPort());
        else if (scenario == QLatin1String("422"))
            m_backend->on("GET", route,
                          ScriptedAnswer::json(422, Envelope().success(false).message("Le champ email est requis.")));
        else if (scenario == QLatin1String("404"))
            m_backend->on("GET", route, ScriptedAnswer::raw(404, "Not Found"));
        else if (scenario == QLatin1String("503"))
            m_backend->on("GET", route, ScriptedAnswer::json(503, QJsonObject{{"success", false}}));
        else
            m_backend->on("GET", route, ScriptedAnswer::json(500, Envelope().success(false).message("Base indisponible")));

        HttpClient client(fastOptions(base, 300));
        const HttpResult result = QCoro::waitFor(client.send(HttpRequest::get(route)));
        QVERIFY(!result.ok());
        // The French table is passed in as the translator, so the result does not depend on the
        // language in use.
        QCOMPARE(HttpErrorFormatter::format(result.error(), base, &HttpErrorFormatter::frenchText), expected);
        // Without a translator the application's tables answer, never with a bare key.
        QVERIFY(!HttpErrorFormatter::format(result.error(), base).startsWith(QLatin1String("error_")));
        // A translation table, when given, supplies the texts.
        if (!result.error().response || !result.error().response->object().contains("message")) {
            // Returns the key with a mark in front, which shows that the text was looked up
            // through the given function. Failures carrying a server message are left out, because
            // that message is shown without any lookup.
            const auto english = [](const QString &key) { return QStringLiteral("EN:") + key; };
            QVERIFY(HttpErrorFormatter::format(result.error(), base, english).startsWith("EN:error_"));
        }
    }

    void everyClientUsesTheOneTransport()
    {
        // Declared ahead of the ConnectivityService below, so it is destroyed after it.
        FakeConnectivityPlugin plugin;
        const QByteArray agent = "Tavelo/" + AppInfo::version().toUtf8();
        QNetworkAccessManager *shared = HttpTransport::sharedManager();
        HttpClient first(fastOptions(m_backend->apiBaseUrl()));
        // A different time-out must not lead to a second manager: limits belong to the client,
        // connections to the shared transport.
        HttpClient second(fastOptions(m_backend->apiBaseUrl(), 900));
        QCOMPARE(first.network(), shared);
        QCOMPARE(second.network(), shared);
        // The one manager routes through the environment's proxies.
        QVERIFY(dynamic_cast<EnvironmentProxyFactory *>(shared->proxyFactory()));
        // A remote host is needed here, since a loopback address is never proxied and would give
        // the same answer whatever the factory. Nothing is sent to it; only the proxy choice is
        // computed.
        const QNetworkProxyQuery remote(QUrl(QStringLiteral("http://school.example/api/eleves")));
        QCOMPARE(shared->proxyFactory()->queryProxy(remote), EnvironmentProxyFactory().queryProxy(remote));

        // The installation's id, as the session service installs it.
        QObject identityOwner;
        // The source is a coroutine, so the transport has to wait for the id before a request can
        // carry it. The owner object given here is the one that withdraws the source at the end.
        HttpTransport::setDeviceIdSource(&identityOwner, []() -> QCoro::Task<QString> {
            co_return QStringLiteral("3f2c8a4e-1b7d-4c1e-9a55-2e0f6b9d7c11");
        });

        // A 401 is enough for the connectivity probe further down: it asks whether the server
        // answers, not whether anyone is signed in.
        m_backend->on(QStringLiteral("GET"), QStringLiteral("/auth/me"), ScriptedAnswer::json(401, QJsonObject{}));
        m_backend->on(QStringLiteral("GET"), QStringLiteral("/x"), ScriptedAnswer::json(200, Envelope().success(true)));
        m_backend->on(QStringLiteral("POST"), QStringLiteral("/auth/forgot-password"),
                      ScriptedAnswer::json(200, Envelope().success(true)));
        // The image is missing on purpose: only the headers of the request matter, not what comes
        // back.
        m_backend->on(QStringLiteral("GET"), QStringLiteral("/logo.png"), ScriptedAnswer::raw(404, "none"));

        QVERIFY(QCoro::waitFor(first.send(HttpRequest::get(QStringLiteral("/x")))).ok());
        QVERIFY(QCoro::waitFor(second.send(HttpRequest::get(QStringLiteral("/x"), QUrlQuery("b=1")))).ok());
        RestContext context;
        context.baseUrl = m_backend->apiBaseUrl();
        RestServiceBase rest(QStringLiteral("Rest"), RestPolicy{}, context);
        // No route is scripted for this DELETE and its result is ignored. The path and the id
        // combine into /x/1, which is the request counted below.
        QCoro::waitFor(rest.remove(QStringLiteral("/x"), 1, QStringLiteral("la suppression")));
        ApiService::Options apiOptions;
        apiOptions.baseUrl = m_backend->apiBaseUrl();
        apiOptions.navigateReplacingAll = [](const QString &) {};
        ApiService api(apiOptions);
        // The service is initialised to the end before its first request.
        QCoro::waitFor(api.onInit());
        QCOMPARE(QCoro::waitFor(api.post(QStringLiteral("/auth/forgot-password"), QJsonObject{})).status, 200);
        ConnectivityService::Options probeOptions;
        probeOptions.baseUrl = m_backend->apiBaseUrl();
        ConnectivityService connectivity(probeOptions);
        QVERIFY(QCoro::waitFor(connectivity.probeApiServer(std::chrono::milliseconds(2000))));
        NetworkImageCache::instance().setBaseUrl(m_backend->apiBaseUrl());
        QCoro::waitFor(NetworkImageCache::instance().fetch(QUrl(m_backend->apiBaseUrl() + QStringLiteral("/logo.png")),
                                                           {}, {}, 2000));
        // The image cache is a single instance for the whole process, so its base address is
        // cleared before this test's back end goes away.
        NetworkImageCache::instance().setBaseUrl({});

        // These counts come first so that the loop below cannot pass on an empty or partial list:
        // they account for one request from each kind of client and two from HttpClient.
        QCOMPARE(m_backend->count("GET", "/x"), 2);
        QCOMPARE(m_backend->count("DELETE", "/x/1"), 1);
        QCOMPARE(m_backend->count("POST", "/auth/forgot-password"), 1);
        QCOMPARE(m_backend->count("GET", "/auth/me"), 1);
        QCOMPARE(m_backend->count("GET", "/logo.png"), 1);
        // Goes over everything recorded, whichever service sent it, since the three headers belong
        // to the transport and not to a particular client.
        for (const auto &request : m_backend->requests()) {
            QCOMPARE(request.header("user-agent"), agent);
            QCOMPARE(request.header("x-device-id"), QByteArray("3f2c8a4e-1b7d-4c1e-9a55-2e0f6b9d7c11"));
            QCOMPARE(request.header("x-client-platform"), QByteArray("windows"));
        }
        // The source is registered for the whole process while its owner is a local variable, so
        // it is withdrawn before that owner is destroyed.
        HttpTransport::clearDeviceIdSource(&identityOwner);
    }

    // At exit the shared manager goes before the services that still hold
    // clients: their unanswered replies went with it.
    void clientOutlivingTheSharedManagerGoesCleanly()
    {
        m_backend->on(QStringLiteral("GET"), QStringLiteral("/slow"),
                      ScriptedAnswer::json(200, Envelope().success(true)).withDelay(60000));
        // With 60 seconds on both the answer and the time-outs, neither can end the exchange
        // during the test; the reply is still open when the manager is deleted.
        auto client = std::make_unique<HttpClient>(fastOptions(m_backend->apiBaseUrl(), 60000));
        // A QCoro task starts running at once, without being awaited. It is kept in a variable and
        // never waited for, as its answer will not come.
        QCoro::Task<HttpResult> unanswered = client->send(HttpRequest::get(QStringLiteral("/slow")));
        // The request must have reached the back end before the manager goes, otherwise there
        // would be no open reply to lose.
        QTRY_COMPARE_WITH_TIMEOUT(m_backend->count("GET", "/slow"), 1, 10000);
        QCOMPARE(client->inFlightCount(), 1);
        // Destroys the manager with one request in flight. The client is destroyed next, and its
        // destructor must not touch replies that no longer exist.
        delete HttpTransport::sharedManager();
        client.reset();

        // Later clients get a new manager.
        m_backend->on(QStringLiteral("GET"), QStringLiteral("/x"), ScriptedAnswer::json(200, Envelope().success(true)));
        // The manager is created again on demand, so a client built after the deletion works like
        // any other.
        HttpClient next(fastOptions(m_backend->apiBaseUrl(), 5000));
        QVERIFY(QCoro::waitFor(next.send(HttpRequest::get(QStringLiteral("/x")))).ok());
    }

    void perRequestTimeoutOverridesTheClient_data()
    {
        QTest::addColumn<int>("clientMs");
        QTest::addColumn<int>("requestMs"); // 0: none
        QTest::addColumn<bool>("answered");
        // The answer comes after 700 ms.
        QTest::newRow("client waits, request does not") << 5000 << 200 << false;
        QTest::newRow("client does not wait, request does") << 200 << 5000 << true;
        QTest::newRow("client alone") << 200 << 0 << false;
    }
    void perRequestTimeoutOverridesTheClient()
    {
        QFETCH(int, clientMs);
        QFETCH(int, requestMs);
        QFETCH(bool, answered);
        m_backend->on(QStringLiteral("GET"), QStringLiteral("/slow"),
                      ScriptedAnswer::json(200, Envelope().success(true)).withDelay(700));
        HttpClient client(fastOptions(m_backend->apiBaseUrl(), clientMs));
        HttpRequest request = HttpRequest::get(QStringLiteral("/slow"));
        // Zero leaves the request without a limit of its own, and the client's 200 ms then
        // applies.
        if (requestMs > 0)
            request.withTimeout(std::chrono::milliseconds(requestMs));
        const HttpResult result = QCoro::waitFor(client.send(request));
        QCOMPARE(result.ok(), answered);
        if (!answered)
            QVERIFY(result.error().isTimeout());
    }

    void multipartSendsBaseFileNames_data()
    {
        // Only the last part of a path may leave the machine, so that folder and user names are
        // not disclosed to the server.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("plain") << QStringLiteral("moi.png") << QByteArray("moi.png");
        QTest::newRow("unix folders") << QStringLiteral("/home/awa/Photos/moi.png") << QByteArray("moi.png");
        // A backslash separates folders on every platform, not only on Windows, and the accented
        // name goes out as plain UTF-8.
        QTest::newRow("windows folders") << QStringLiteral("C:\\Users\\awa\\reçu mars.pdf") << QString("reçu mars.pdf").toUtf8();
        QTest::newRow("climbing") << QStringLiteral("../../etc/passwd") << QByteArray("passwd");
        // A bare quote would end the filename value early inside the part's header, so it becomes
        // an underscore.
        QTest::newRow("quote") << QStringLiteral("a\"b.png") << QByteArray("a_b.png");
        // Nothing follows the last slash, so the name would be empty; a fixed name is sent in its
        // place.
        QTest::newRow("folder only") << QStringLiteral("/tmp/") << QByteArray("fichier");
    }
    void multipartSendsBaseFileNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, sent);
        m_backend->on(QStringLiteral("POST"), QStringLiteral("/auth/me/photo"),
                      ScriptedAnswer::json(200, Envelope().success(true)));
        HttpClient client(fastOptions(m_backend->apiBaseUrl()));
        HttpRequest request = HttpRequest::post(QStringLiteral("/auth/me/photo"));
        request.withMultipart({MultipartPart::field(QStringLiteral("note"), QStringLiteral("été")),
                               MultipartPart::file(QStringLiteral("photo"), fileName, "PNGDATA", "image/png")});
        QVERIFY(QCoro::waitFor(client.send(request)).ok());
        const auto seen = m_backend->requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/me/photo"));
        QCOMPARE(seen.size(), 1);
        const QByteArray type = seen.first().header("content-type");
        QVERIFY2(type.startsWith("multipart/form-data; boundary="), type.constData());
        // The 9 is the length of "boundary=". The value may be quoted in the header but is never
        // quoted in the body, hence the stripping below.
        QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
        if (boundary.startsWith('"'))
            boundary = boundary.mid(1, boundary.size() - 2);
        const QByteArray &body = seen.first().body;
        // The body must open with a delimiter line and, as the next check wants, end with the
        // closing one, which has two more dashes after the boundary.
        QVERIFY(body.startsWith("--" + boundary + "\r\n"));
        QVERIFY(body.trimmed().endsWith("--" + boundary + "--"));
        // The blank line comes directly after the name, so a text field carries no further header
        // of its own, and its value is UTF-8.
        QVERIFY(body.contains("name=\"note\"\r\n\r\n" + QString("été").toUtf8() + "\r\n"));
        QVERIFY2(body.contains("name=\"photo\"; filename=\"" + sent + "\""), body.constData());
        QVERIFY(body.contains("PNGDATA"));
    }

    void proxyFromEnvironment_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("expected"); // "" for no proxy, else host:port
        // The two variables differ in letter case and in form: one value has a scheme in front and
        // the other is a bare host and port. Both must be understood.
        const QStringList both{"https_proxy=http://proxy.lan:3128", "HTTP_PROXY=proxy.lan:8080"};
        QTest::newRow("https uses https_proxy") << "https://api.tavelo.app/api" << both << "proxy.lan:3128";
        QTest::newRow("http uses upper-case variable") << "http://api.tavelo.app/api" << both << "proxy.lan:8080";
        QTest::newRow("nothing set") << "https://api.tavelo.app/api" << QStringList() << "";
        // Both variables are set and would apply to http, yet a loopback address goes direct
        // without any no_proxy entry.
        QTest::newRow("loopback never proxied") << "http://127.0.0.1:8080/api" << both << "";
        // The leading dot makes the entry a suffix: api.tavelo.app ends in .tavelo.app and goes
        // direct, although https_proxy is set.
        QTest::newRow("no_proxy suffix")
            << "https://api.tavelo.app/api" << (QStringList(both) << "no_proxy=localhost,.tavelo.app") << "";
        // The exclusion is read in upper case as well, but example.org does not cover the host, so
        // the https proxy still applies.
        QTest::newRow("no_proxy other domain")
            << "https://api.tavelo.app/api" << (QStringList(both) << "NO_PROXY=example.org") << "proxy.lan:3128";
        // With no variable for the scheme itself, ALL_PROXY serves, and its host and port are
        // taken from the SOCKS address.
        QTest::newRow("socks from all_proxy")
            << "https://api.tavelo.app/api" << QStringList{"ALL_PROXY=socks5://gw:1080"} << "gw:1080";
    }
    void proxyFromEnvironment()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, environment);
        QFETCH(QString, expected);
        QHash<QString, QString> env;
        for (const QString &entry : environment)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        // The variables are passed in rather than read from the process, so the result does not
        // depend on the machine running the test.
        EnvironmentProxyFactory factory(env);
        const QList<QNetworkProxy> proxies = factory.queryProxy(QNetworkProxyQuery(QUrl(url)));
        // A direct connection is a list with one NoProxy entry, not an empty list, so first() is
        // valid in both branches.
        QCOMPARE(proxies.size(), 1);
        if (expected.isEmpty()) {
            QCOMPARE(proxies.first().type(), QNetworkProxy::NoProxy);
        } else {
            QVERIFY(proxies.first().type() != QNetworkProxy::NoProxy);
            QCOMPARE(QStringLiteral("%1:%2").arg(proxies.first().hostName()).arg(proxies.first().port()), expected);
        }
    }

    void trustRootsExtendTheProcessConfiguration()
    {
        const QString assets = QStringLiteral(TAVELO_BIN_DIR) + QStringLiteral("/data/assets");
        if (!QFile::exists(assets + QStringLiteral("/certs/isrgrootx1.pem")))
            QSKIP("the CA roots were not copied into this build");
        // The extension is recorded for the whole process and an earlier test may have triggered
        // it, so it is reset before the first check.
        TrustRoots::resetForTests();
        const int before = QSslConfiguration::defaultConfiguration().caCertificates().size();
        // A folder without the files changes nothing.
        TrustRoots::loadExtraRootCertificatesImpl(QDir::tempPath() + QStringLiteral("/no-such-assets"));
        QVERIFY(!TrustRoots::isExtended());
        // The system already trusts these roots: the configuration still counts as extended.
        TrustRoots::loadExtraRootCertificatesImpl(assets);
        QVERIFY(TrustRoots::isExtended());
        const auto roots = QSslConfiguration::defaultConfiguration().caCertificates();
        // Not strictly greater, because roots that are already in the list need not make it
        // longer.
        QVERIFY(roots.size() >= before);
        bool found = false;
        // Searches by common name, since the order of the certificates in the list is not fixed.
        for (const QSslCertificate &c : roots)
            found = found || c.subjectInfo(QSslCertificate::CommonName).contains(QStringLiteral("ISRG Root X2"));
        QVERIFY(found);
    }

    void orderedJsonKeepsInsertionOrder()
    {
        OrderedJsonObject o;
        // QJsonObject would sort its keys and put email first. The order used here is not
        // alphabetical, so a sorted result would fail, and the null value must be written out
        // rather than dropped.
        o.insert("password", "p").insert("email", "a@b").insert("instance_id", 12).insert("photo", QJsonValue());
        QCOMPARE(o.toJson(), QByteArray("{\"password\":\"p\",\"email\":\"a@b\",\"instance_id\":12,\"photo\":null}"));
        // The text is assembled in insertion order, so it is parsed again to check that it is
        // valid JSON.
        QVERIFY(QJsonDocument::fromJson(o.toJson()).isObject());
    }

private:
    // Replaced by init() before each row and released by cleanup() after it, so a test may use it
    // without checking for null.
    std::unique_ptr<FakeBackend> m_backend;
};

// Registers the class with the test runner. The moc output is included below because a Q_OBJECT
// class declared in a .cpp file needs its meta-object code in the same translation unit.
TAVELO_TEST(HttpClientTest)
#include "http_client_test.moc"
