/*
 * Checks the scripted HTTP backend over real loopback connections. Apart from the pagination test,
 * which only builds JSON, each test starts its own FakeBackend, scripts answers by verb and route,
 * sends requests through its own QNetworkAccessManager and compares the replies, and in some tests
 * the request log, with what was scripted. The helper send() turns Qt's asynchronous reply into a
 * plain Reply value by running a local event loop until the reply finishes, so the tests read as
 * straight sequences.
 */
#include "tests/support/fake_backend.h"
#include "tests/support/test_registry.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using testsupport::Envelope;
using testsupport::FakeBackend;
using testsupport::ScriptedAnswer;

namespace {

struct Reply {
    // Stays 0 when no HTTP status arrived, because toInt() on an invalid attribute gives 0; the
    // dropped-connection test relies on that.
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // The name is lowered here and send() stores the keys lowered, so lookups ignore case as HTTP
    // requires.
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QHash<QByteArray, QByteArray> headers;
};

Reply send(QNetworkAccessManager &nam, const QByteArray &verb, const QUrl &url, const QByteArray &body = {},
           const QList<QPair<QByteArray, QByteArray>> &headers = {})
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // Applied after the default content type, so a caller passing its own Content-Type replaces
    // the JSON one.
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    QNetworkReply *reply = nam.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    // Connected before the loop starts; the reply finishes through event processing, so the signal
    // cannot slip by before exec().
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.error = reply->error();
    for (const auto &h : reply->rawHeaderPairs())
        out.headers.insert(h.first.toLower(), h.second);
    // Status, body, error and headers are copied out above, so nothing in the returned value
    // depends on the reply object.
    reply->deleteLater();
    return out;
}

} // namespace

class FakeBackendTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scriptedAnswersAndRequestLog()
    {
        FakeBackend backend;
        QVERIFY(backend.start());
        QVERIFY(backend.apiBaseUrl().startsWith(QStringLiteral("http://127.0.0.1:")));
        // The {} in the route stands for one path segment, here the 7 of /eleves/7, and the query
        // string plays no part in the match.
        backend.on(QStringLiteral("GET"), QStringLiteral("/eleves/{}"),
                   ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"id", 7}})));
        QNetworkAccessManager nam;
        const Reply r = send(nam, "GET", QUrl(backend.apiBaseUrl() + QStringLiteral("/eleves/7?page=2")), {},
                             {{"X-Device-Id", "dev-1"}});
        QCOMPARE(r.status, 200);
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        QCOMPARE(body.value("success").toBool(), true);
        QCOMPARE(body.value("data").toObject().value("id").toInt(), 7);

        // Counting takes the route pattern, while the log below keeps the concrete address that
        // was asked for.
        QCOMPARE(backend.count(QStringLiteral("GET"), QStringLiteral("/eleves/{}")), 1);
        const auto logged = backend.requests().first();
        // path keeps the /api prefix that comes from the base URL, route has it removed, and the
        // query is held apart from both.
        QCOMPARE(logged.path, QStringLiteral("/api/eleves/7"));
        QCOMPARE(logged.route, QStringLiteral("/eleves/7"));
        QCOMPARE(logged.query.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(logged.header("x-device-id"), QByteArray("dev-1"));
    }

    void queuedAnswersComeFirstThenStanding()
    {
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.on(QStringLiteral("POST"), QStringLiteral("/login"), ScriptedAnswer::json(200, Envelope().success(true)));
        // Registered after the standing answer yet served first, and used up by one request: the
        // first login gets 401, the second falls back to 200.
        backend.enqueue(QStringLiteral("POST"), QStringLiteral("/login"),
                        ScriptedAnswer::json(401, Envelope().success(false).message(QStringLiteral("Expiré"))));
        QNetworkAccessManager nam;
        const QUrl url(backend.apiBaseUrl() + QStringLiteral("/login"));
        const Reply first = send(nam, "POST", url, R"({"email":"a@b.c"})");
        const Reply second = send(nam, "POST", url, "{}");
        QCOMPARE(first.status, 401);
        QCOMPARE(second.status, 200);
        QCOMPARE(backend.requestsTo(QStringLiteral("POST"), QStringLiteral("/login")).first().json().toObject()
                     .value("email").toString(),
                 QStringLiteral("a@b.c"));
    }

    void unknownRouteIs404AndRawBodiesPass()
    {
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.on(QStringLiteral("GET"), QStringLiteral("/raw"),
                   ScriptedAnswer::raw(503, "<html>down</html>", "text/html").withHeader("Retry-After", "12"));
        QNetworkAccessManager nam;
        // A route nobody scripted answers 404 straight away, so a mistyped path shows up as a
        // status.
        const Reply missing = send(nam, "GET", QUrl(backend.apiBaseUrl() + QStringLiteral("/nothing")));
        QCOMPARE(missing.status, 404);
        const Reply raw = send(nam, "GET", QUrl(backend.apiBaseUrl() + QStringLiteral("/raw")));
        QCOMPARE(raw.status, 503);
        QCOMPARE(raw.body, QByteArray("<html>down</html>"));
        QCOMPARE(raw.header("retry-after"), QByteArray("12"));
    }

    void delayedAndDroppedAnswers()
    {
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.on(QStringLiteral("GET"), QStringLiteral("/slow"),
                   ScriptedAnswer::json(200, Envelope().success(true)).withDelay(300));
        backend.on(QStringLiteral("GET"), QStringLiteral("/drop"), ScriptedAnswer::dropped());
        QNetworkAccessManager nam;
        QElapsedTimer timer;
        timer.start();
        const Reply slow = send(nam, "GET", QUrl(backend.apiBaseUrl() + QStringLiteral("/slow")));
        // The bound sits 50 ms under the scripted 300 ms delay to leave room for timer
        // granularity.
        QVERIFY(timer.elapsed() >= 250);
        QCOMPARE(slow.status, 200);
        const Reply dropped = send(nam, "GET", QUrl(backend.apiBaseUrl() + QStringLiteral("/drop")));
        // A dropped connection must show as a network error with no HTTP status, which sets it
        // apart from a scripted error answer such as the 503 above.
        QVERIFY(dropped.error != QNetworkReply::NoError);
        QCOMPARE(dropped.status, 0);
    }

    void envelopePagination()
    {
        // Arguments are the current page, the page size and the total: 45 rows by 20 make pages of
        // 20, 20 and 5, hence a last page of 3.
        const QJsonObject page = Envelope().success(true).pagination(2, 20, 45).toJson();
        const QJsonObject p = page.value("pagination").toObject();
        QCOMPARE(p.value("current_page").toInt(), 2);
        QCOMPARE(p.value("last_page").toInt(), 3);
        QCOMPARE(p.value("total").toInt(), 45);
        const QJsonObject bad = Envelope().success(false).errors(QJsonObject{{"email", QJsonArray{"Requis"}}}).toJson();
        QCOMPARE(bad.value("errors").toObject().value("email").toArray().first().toString(), QStringLiteral("Requis"));
    }
};

// Registration happens while statics are initialised, before main runs. The moc include that
// follows is needed because the Q_OBJECT class is declared in a .cpp file.
TAVELO_TEST(FakeBackendTest)
#include "fake_backend_test.moc"
