// Where the session's credentials and the addresses of the back end's data
// may go: the origin rule itself, then the HTTP client against two fake back
// ends on 127.0.0.1 (the back end and another origin).
#include "tests/support/fake_backend.h"
#include "tests/support/test_registry.h"

#include "app/services/http/backend_origin.h"
#include "app/services/http/http_client.h"

#include <QCoroTask>
#include <QTest>

using namespace app;
using testsupport::FakeBackend;
using testsupport::ScriptedAnswer;

namespace {

// Attaches a token and a cookie to every request, as the session's
// interceptors do.
class CredentialsInterceptor : public HttpInterceptor {
public:
    // Finishes without suspending. The request is changed in place through the reference, so the
    // headers are set on the very object the client goes on to send.
    QCoro::Task<void> onRequest(HttpRequest &request) override
    {
        request.setHeader("Authorization", "Bearer secret-token");
        request.setHeader("Cookie", "session=abc");
        co_return;
    }
};

// Builds an empty-bodied answer whose Location may be a full address or a bare path, which the
// client resolves against the address it asked for. The default 302 suits the GET tests; the
// method test passes its own status.
ScriptedAnswer redirectTo(const QString &location, int status = 302)
{
    return ScriptedAnswer::raw(status, {}).withHeader("Location", location.toUtf8());
}

} // namespace

// The first test calls the origin rule directly with pairs of addresses. The others drive a real
// HttpClient and count what the fake servers received, so a request that should not have left
// shows up as a wrong count. Servers and client are local to each test, which keeps the counts
// independent.
class BackendOriginTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The two expected flags are separate decisions. Credentials need the same scheme, host and
    // port as the base, and also https or a loopback host. Following is wider: https to another
    // host is accepted, and so is plain http when it stays on the base's own origin.
    void originRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<bool>("follow");
        const QString https = QStringLiteral("https://api.ecole.gn/api");
        QTest::newRow("same origin https") << "https://api.ecole.gn/storage/a.png" << https << true << true;
        // 443 is the default port of https, so writing it out must compare equal to leaving it
        // out.
        QTest::newRow("explicit default port") << "https://api.ecole.gn:443/x" << https << true << true;
        QTest::newRow("host case") << "https://API.Ecole.gn/x" << https << true << true;
        QTest::newRow("other host https") << "https://cdn.ecole.gn/a.png" << https << false << true;
        QTest::newRow("other port") << "https://api.ecole.gn:8443/x" << https << false << true;
        // What stands before the "@" is user info; the host is evil.gn. It counts as another https
        // host: followed, but without credentials.
        QTest::newRow("user info trick") << "https://api.ecole.gn@evil.gn/x" << https << false << true;
        QTest::newRow("plain http to the https host") << "http://api.ecole.gn/x" << https << false << false;
        QTest::newRow("plain http elsewhere") << "http://evil.gn/x" << https << false << false;
        // Same origin, yet not encrypted and not loopback: the request may go, the credentials may
        // not.
        QTest::newRow("plain http back end, same origin")
            << "http://api.ecole.gn/x" << "http://api.ecole.gn/api" << false << true;
        QTest::newRow("loopback back end") << "http://127.0.0.1:8000/x" << "http://127.0.0.1:8000/api" << true << true;
        QTest::newRow("localhost back end") << "http://localhost:8000/x" << "http://localhost:8000/api" << true << true;
        QTest::newRow("ipv6 loopback back end") << "http://[::1]:8000/x" << "http://[::1]:8000/api" << true << true;
        // Loopback lifts the need for https only on the base's own origin. Port 9000 against 8000
        // is another origin, and being plain http it is not followed either.
        QTest::newRow("loopback other port") << "http://127.0.0.1:9000/x" << "http://127.0.0.1:8000/api" << false
                                             << false;
        // Hosts are compared as written, not by the machine they resolve to.
        QTest::newRow("localhost is another origin than 127.0.0.1")
            << "http://localhost:8000/x" << "http://127.0.0.1:8000/api" << false << false;
        QTest::newRow("file") << "file:///etc/passwd" << https << false << false;
        QTest::newRow("file on the host") << "file://api.ecole.gn/etc/passwd" << https << false << false;
        QTest::newRow("ftp") << "ftp://api.ecole.gn/x" << https << false << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << https << false << false;
        // With no scheme or host there is no origin to compare, so a relative address has to be
        // resolved against the base before it is put to the rule.
        QTest::newRow("relative") << "/storage/a.png" << https << false << false;
        QTest::newRow("https without host") << "https:///x" << https << false << false;
    }
    void originRule()
    {
        QFETCH(QString, url);
        QFETCH(QString, base);
        QFETCH(bool, credentials);
        QFETCH(bool, follow);
        QCOMPARE(BackendOrigin::mayCarryCredentials(QUrl(url), QUrl(base)), credentials);
        QCOMPARE(BackendOrigin::mayFollow(QUrl(url), QUrl(base)), follow);
    }

    // Which of the two servers receives what, for requests and redirects.
    void clientSendsCredentialsOnlyToTheOrigin_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("redirect"); // "", "origin", "other"
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("originRequests");
        QTest::addColumn<int>("otherRequests");
        QTest::newRow("relative path") << "/data" << "" << true << 1 << 0;
        QTest::newRow("absolute on the origin") << "ORIGIN/data" << "" << true << 1 << 0;
        // Zero requests on both sides: the client refuses before anything is sent, not after
        // looking at an answer.
        QTest::newRow("absolute on another origin") << "OTHER/data" << "" << false << 0 << 0;
        // Two requests on the origin, /moved and then /data.
        QTest::newRow("redirect within the origin") << "/moved" << "origin" << true << 2 << 0;
        // The origin sees /moved once, and the other server is never contacted.
        QTest::newRow("redirect to another origin") << "/moved" << "other" << false << 1 << 0;
    }
    void clientSendsCredentialsOnlyToTheOrigin()
    {
        QFETCH(QString, path);
        QFETCH(QString, redirect);
        QFETCH(bool, succeeds);
        QFETCH(int, originRequests);
        QFETCH(int, otherRequests);
        FakeBackend origin;
        FakeBackend other;
        QVERIFY(origin.start());
        QVERIFY(other.start());
        origin.on("GET", "/data", ScriptedAnswer::raw(200, "ok"));
        other.on("GET", "/data", ScriptedAnswer::raw(200, "ok"));
        // A bare Location path starts at the server's root, so it needs the /api prefix that the
        // routes registered here leave out.
        const QString target = redirect == QLatin1String("other") ? other.apiBaseUrl() + "/data" : "/api/data";
        origin.on("GET", "/moved", redirectTo(target));
        // The ports are known only once the servers run, so the rows carry placeholders that are
        // filled in here.
        path.replace(QLatin1String("ORIGIN"), origin.apiBaseUrl()).replace(QLatin1String("OTHER"), other.apiBaseUrl());

        HttpClient client(HttpClientOptions::json(origin.apiBaseUrl()));
        client.addInterceptor(std::make_unique<CredentialsInterceptor>());
        const HttpResult result = QCoro::waitFor(client.send(HttpRequest::get(path)));
        QCOMPARE(result.ok(), succeeds);
        // A refused address is reported as Cancelled, which tells it from an HTTP status sent by a
        // server.
        if (!succeeds)
            QCOMPARE(result.error().kind, HttpError::Kind::Cancelled);
        QCOMPARE(origin.requests().size(), originRequests);
        QCOMPARE(other.requests().size(), otherRequests);
        // Covers the request made after a redirect too: within the origin, the second hop must
        // carry both headers again.
        for (const auto &request : origin.requests()) {
            QCOMPARE(request.header("authorization"), QByteArray("Bearer secret-token"));
            QCOMPARE(request.header("cookie"), QByteArray("session=abc"));
        }
    }

    // A redirect followed as a GET drops the body; 307 keeps method and body.
    void redirectKeepsOrDropsTheMethod_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("body");
        QTest::newRow("303 becomes GET") << 303 << "GET" << "";
        QTest::newRow("302 after POST becomes GET") << 302 << "GET" << "";
        QTest::newRow("307 keeps POST") << 307 << "POST" << "{\"a\":1}";
    }
    void redirectKeepsOrDropsTheMethod()
    {
        QFETCH(int, status);
        QFETCH(QString, method);
        QFETCH(QString, body);
        FakeBackend origin;
        QVERIFY(origin.start());
        origin.on("POST", "/form", redirectTo("/api/done", status));
        // Any method is accepted here, so a redirect followed with the wrong one is still recorded
        // and fails on the method comparison below.
        origin.on("*", "/done", ScriptedAnswer::raw(200, "ok"));
        HttpClient client(HttpClientOptions::json(origin.apiBaseUrl()));
        const HttpResult result =
            QCoro::waitFor(client.send(HttpRequest::post("/form").withJsonBytes("{\"a\":1}")));
        QVERIFY(result.ok());
        const auto done = origin.requestsTo("*", "/done");
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().method, method);
        QCOMPARE(QString::fromUtf8(done.first().body), body);
    }

    void endlessRedirectsStop()
    {
        FakeBackend origin;
        QVERIFY(origin.start());
        // The route redirects to itself, so nothing but the client's own limit can end the
        // exchange.
        origin.on("GET", "/loop", redirectTo("/api/loop"));
        HttpClient client(HttpClientOptions::json(origin.apiBaseUrl()));
        const HttpResult result = QCoro::waitFor(client.send(HttpRequest::get("/loop")));
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind, HttpError::Kind::Cancelled);
        // The first request plus ten followed redirects; the eleventh redirect is not followed.
        QCOMPARE(origin.requests().size(), 11);
    }
};

TAVELO_TEST(BackendOriginTest)
#include "backend_origin_test.moc"
