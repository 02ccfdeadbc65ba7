// The conventions every feature client shares, on a small feature service
// against the fake back end, with the real session service as token source.
#include "tests/support/fake_backend.h"
#include "tests/support/test_helpers.h"
#include "tests/support/fake_connectivity_plugin.h"
#include "tests/support/fake_secure_storage.h"
#include "tests/support/session_routes.h"
#include "tests/support/test_registry.h"

#include "app/services/connectivity/connectivity_service.h"
#include "app/services/http/http_client.h"
#include "app/services/rest/api_envelope.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/rest/retry_after.h"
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

using testsupport::unreachableBase;

namespace {

// A feature service as the feature subsystems write them.
class ElevesApiService : public RestServiceBase {
public:
    using RestServiceBase::RestServiceBase;
    using RestServiceBase::send;

    // Runs the usual path of a feature call: build the query, send, then turn either the transport
    // error or the envelope into the same kind of map. The tests read "success", "message" and
    // "status_code" from that map, whichever branch produced it.
    QCoro::Task<QVariantMap> fetchEleves(int page)
    {
        // The inputs are untidy on purpose. The empty "cycle" must be left out of the query, and
        // the search text " ba " must arrive as "ba".
        const QVariantMap filters{{QStringLiteral("classe_id"), 3}, {QStringLiteral("cycle"), QString()}};
        const HttpResult result = co_await send(
            HttpRequest::get(QStringLiteral("/eleves"), listQuery(page, 20, QStringLiteral(" ba "), filters)));
        if (!result.ok())
            co_return mapError(result.error(), QStringLiteral("la récupération des élèves"));
        co_return resultFromEnvelope(ApiEnvelope::fromResponse(result.response()), QStringLiteral("Élèves chargés"));
    }
};

// The smallest record a typed call can read.
struct Row {
    qint64 id = 0;
    QString nom;
    // Missing or mistyped fields do not fail: QJsonValue then gives 0 for the id and an empty
    // string for the name.
    static Row fromJson(const QJsonObject &json)
    {
        return {json.value(QStringLiteral("id")).toInteger(), json.value(QStringLiteral("nom")).toString()};
    }
};

} // namespace

class RestServiceBaseTest : public QObject {
    Q_OBJECT

private:
    // Builds what a service needs to reach the back end. Session and connectivity are passed as
    // functions, so the service asks for them when it needs them and does not hold a copy. With no
    // session or connectivity the function stays unset, which is how a case says that none is
    // registered. An empty base means the fake back end. A connectivity object passed in must
    // outlive the service.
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
        // The valid token is read when a request arrives, not when the route is registered, so a
        // refresh or a revocation during the test changes the outcome at once. The pagination of
        // 41 records at 20 per page gives a last page of 3.
        m_backend->on("GET", "/eleves", [this](const testsupport::RecordedRequest &r) {
            if (r.header("authorization") != "Bearer " + m_routes->validToken().toLatin1())
                return ScriptedAnswer::json(401, QJsonObject{{"message", "Unauthenticated."}});
            return ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{QJsonObject{{"id", 1}}}).pagination(1, 20, 41));
        });
    }

private Q_SLOTS:
    // The back end comes first because the routes register themselves on it and the session needs
    // its address. The stored token is issued by those same routes, so the session begins with one
    // that the back end accepts.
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
        // Taken down in the reverse order of init(): the session goes before the storage and back
        // end it works with, and the routes go before the back end they refer to.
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
        // Without a session the header is left out altogether, and the 401 that follows goes
        // straight to the caller.
        QVERIFY(m_backend->requests().last().header("authorization").isEmpty());
        // No session, no refresh.
        QCOMPARE(m_backend->count("POST", "/auth/refresh"), 0);

        ElevesApiService with(QStringLiteral("ElevesApi"), RestPolicy{}, context(true));
        const QVariantMap ok = QCoro::waitFor(with.fetchEleves(2));
        QVERIFY(ok.value("success").toBool());
        // 41 records at 20 per page fill two pages and start a third.
        QCOMPARE(ok.value("pagination").toMap().value("last_page").toInt(), 3);
        const auto sent = m_backend->requests().last();
        QCOMPARE(sent.header("authorization"), "Bearer " + m_routes->validToken().toLatin1());
        // Feature clients carry the installation's identity as the session's own requests do.
        QCOMPARE(sent.header("x-client-platform"), QByteArray("windows"));
        // QUuid::fromString() gives a null id for text it cannot parse, so this checks that the
        // header holds a well-formed identifier without fixing its value.
        QVERIFY(!QUuid::fromString(QString::fromLatin1(sent.header("x-device-id"))).isNull());
        QCOMPARE(sent.query.queryItemValue("page"), QStringLiteral("2"));
        QCOMPARE(sent.query.queryItemValue("per_page"), QStringLiteral("20"));
        QCOMPARE(sent.query.queryItemValue("search"), QStringLiteral("ba"));
        QCOMPARE(sent.query.queryItemValue("classe_id"), QStringLiteral("3"));
        // An empty filter is dropped, not sent as "cycle=", which a server could read as a search
        // for an empty value.
        QVERIFY(!sent.query.hasQueryItem("cycle"));
    }

    void deviceHeadersOnEveryFeatureClient()
    {
        guardEleves();
        // The two services differ in name and in having a session, so equal headers below show
        // that the device identity depends on neither.
        ElevesApiService users(QStringLiteral("UserApi"), RestPolicy{}, context(true));
        ElevesApiService anonymous(QStringLiteral("ElevesApi"), RestPolicy{}, context(false));
        QVERIFY(QCoro::waitFor(users.fetchEleves(1)).value("success").toBool());
        // The result is ignored because this call is refused with 401. Its request is recorded all
        // the same, and its headers are what counts.
        QCoro::waitFor(anonymous.fetchEleves(1));
        const auto calls = m_backend->requestsTo("GET", "/eleves");
        QCOMPARE(calls.size(), 2);
        const QByteArray deviceId = calls.first().header("x-device-id");
        QVERIFY(!QUuid::fromString(QString::fromLatin1(deviceId)).isNull());
        for (const auto &sent : calls) {
            QCOMPARE(sent.header("x-client-platform"), QByteArray("windows"));
            QCOMPARE(sent.header("x-device-id"), deviceId);
        }
    }

    void unauthorisedIsRefreshedAndReplayedOnce()
    {
        guardEleves();
        // Kept before the call because the refresh replaces the valid token, and the first request
        // has to be compared with the old one.
        const QString oldToken = m_routes->validToken();
        ElevesApiService service(QStringLiteral("ElevesApi"), RestPolicy{}, context(true));
        // The back end answers 401 once, as for a token that expired meanwhile.
        m_backend->enqueue("GET", "/eleves", ScriptedAnswer::json(401, QJsonObject{{"message", "expired"}}));
        // The queued 401 is used up by the first request. The replay then reaches the handler of
        // guardEleves(), which accepts only the token that the refresh has just issued.
        const QVariantMap result = QCoro::waitFor(service.fetchEleves(1));
        QVERIFY(result.value("success").toBool());
        QCOMPARE(m_backend->count("POST", "/auth/refresh"), 1);
        const auto calls = m_backend->requestsTo("GET", "/eleves");
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(0).header("authorization"), "Bearer " + oldToken.toLatin1());
        QCOMPARE(calls.at(1).header("authorization"), "Bearer " + m_routes->validToken().toLatin1());
        QVERIFY(oldToken != m_routes->validToken());
        // The new token must also be written to storage, otherwise a restart would begin with the
        // replaced one.
        QCOMPARE(m_storage->value("jwt_token"), m_routes->validToken());

        // A replay answered 401 again is passed on, never refreshed twice.
        m_backend->enqueue("GET", "/eleves", ScriptedAnswer::json(401, QJsonObject{}));
        m_backend->enqueue("GET", "/eleves", ScriptedAnswer::json(401, QJsonObject{}));
        // Both queued answers are used here, one by the request and one by its replay. The counts
        // below are running totals: one refresh and two requests from the first call, and the same
        // again from this one.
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
        // From here the back end refuses the token that the session still holds, so both requests
        // below begin with a 401.
        m_routes->revokeToken();
        // The back end still honours a refresh with the stored token.
        const QString stored = m_storage->value("jwt_token");
        // Replaces the normal refresh route by one that accepts only the originally stored token.
        // The delay of 150 ms leaves time for the second 401 to arrive while the first refresh is
        // still running, which is the case under test.
        m_backend->on("POST", "/auth/refresh", [this, stored](const testsupport::RecordedRequest &r) {
            if (r.header("authorization") != "Bearer " + stored.toLatin1())
                return ScriptedAnswer::json(401, QJsonObject{});
            return ScriptedAnswer::json(200, QJsonObject{{"access_token", m_routes->issueToken()}}).withDelay(150);
        });
        // A QCoro task starts running when it is called, so both requests are under way before the
        // first wait. Waiting for one before calling the other would remove the overlap.
        auto first = service.fetchEleves(1);
        auto second = service.fetchEleves(2);
        const QVariantMap a = QCoro::waitFor(first);
        const QVariantMap b = QCoro::waitFor(second);
        QVERIFY(a.value("success").toBool());
        QVERIFY(b.value("success").toBool());
        QCOMPARE(m_backend->count("POST", "/auth/refresh"), 1);
        // Two refused requests and two replays make four, while the refresh above is counted once.
        QCOMPARE(m_backend->count("GET", "/eleves"), 4);
    }

    void below500PolicyHandsTheUnauthorisedAnswerToTheMethod()
    {
        guardEleves();
        RestPolicy policy;
        // With this policy a status under 500 is an answer and not an error, so the 401 comes back
        // as a successful result. The refresh is tied to the error path and does not start,
        // although a session is available.
        policy.accept = AcceptPolicy::Below500;
        ElevesApiService service(QStringLiteral("ElevesApi"), policy, context(true));
        m_routes->revokeToken();
        // Calls send() directly, which the service class makes public, because the raw result is
        // wanted here and not the map built by fetchEleves().
        const HttpResult result = QCoro::waitFor(service.send(HttpRequest::get(QStringLiteral("/eleves"))));
        QVERIFY(result.ok());
        QCOMPARE(result.response().status, 401);
        QCOMPARE(m_backend->count("POST", "/auth/refresh"), 0);
    }

    // The request's own choice wins over the policy in both directions, and the policy decides
    // only when the request says nothing. The four rows cover both policies, each with and without
    // an opposite choice.
    void replayAfter401IsChosenPerRequest_data()
    {
        QTest::addColumn<bool>("policyRefreshes");
        QTest::addColumn<int>("requestChoice"); // -1: none, 0: no, 1: yes
        QTest::addColumn<bool>("replayed");
        QTest::newRow("policy yes") << true << -1 << true;
        QTest::newRow("policy yes, request no") << true << 0 << false;
        QTest::newRow("policy no") << false << -1 << false;
        QTest::newRow("policy no, request yes") << false << 1 << true;
    }
    void replayAfter401IsChosenPerRequest()
    {
        QFETCH(bool, policyRefreshes);
        QFETCH(int, requestChoice);
        QFETCH(bool, replayed);
        guardEleves();
        RestPolicy policy;
        policy.refreshOn401 = policyRefreshes;
        ElevesApiService service(QStringLiteral("ElevesApi"), policy, context(true));
        m_backend->enqueue("GET", "/eleves", ScriptedAnswer::json(401, QJsonObject{{"message", "expired"}}));
        HttpRequest request = HttpRequest::get(QStringLiteral("/eleves"));
        // With -1 the request is left untouched, which differs from setting it to false: only an
        // untouched request falls back on the policy.
        if (requestChoice >= 0)
            request.withRefreshOn401(requestChoice == 1);
        const HttpResult result = QCoro::waitFor(service.send(request));
        // The queued 401 is an error under the default acceptance rule, so the result is good
        // exactly when a refresh and a replay took place.
        QCOMPARE(result.ok(), replayed);
        QCOMPARE(m_backend->count("POST", "/auth/refresh"), replayed ? 1 : 0);
        QCOMPARE(m_backend->count("GET", "/eleves"), replayed ? 2 : 1);
    }

    void typedCallsReadRecordsAndFailures()
    {
        // Page 2 with 2 records per page and 5 in total, which makes the last page 3.
        m_backend->on("GET", "/classes", ScriptedAnswer::json(200, Envelope().success(true)
            .data(QJsonArray{QJsonObject{{"id", 1}, {"nom", "6e A"}}, QJsonObject{{"id", 2}, {"nom", "6e B"}}})
            .pagination(2, 2, 5)));
        m_backend->on("GET", "/classes/7", ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"id", 7}, {"nom", "CM2"}})));
        m_backend->on("POST", "/classes", ScriptedAnswer::json(201, Envelope().success(true).data(QJsonObject{{"id", 8}, {"nom", "CE1"}})));
        m_backend->on("PUT", "/classes/8", ScriptedAnswer::raw(422, R"({"success":false,"errors":{"nom":["Nom déjà pris"]}})", "application/json"));
        m_backend->on("DELETE", "/classes/8", ScriptedAnswer::json(200, Envelope().success(false).message(QStringLiteral("Classe utilisée"))));
        // The base class is used directly, since the typed calls need no feature subclass, only a
        // path and a record type with fromJson().
        RestServiceBase service(QStringLiteral("ClassesApi"), RestPolicy{}, context(false));

        // The last argument names the action in French. It is there for the failure text and plays
        // no part when the call succeeds.
        const auto page = QCoro::waitFor(service.list<Row>(QStringLiteral("/classes"), RestServiceBase::listQuery(2, 2), QStringLiteral("le chargement")));
        QVERIFY(page.ok());
        QCOMPARE(page.value->items.size(), 2);
        QCOMPARE(page.value->items.at(1).nom, QStringLiteral("6e B"));
        QCOMPARE(page.value->page, 2);
        QCOMPARE(page.value->perPage, 2);
        QCOMPARE(page.value->total, qint64(5));
        QCOMPARE(page.value->lastPage, 3);
        // The id is appended to the path, so "/classes" and 7 ask for "/classes/7". The update and
        // the removal below reach "/classes/8" in the same way.
        QCOMPARE(QCoro::waitFor(service.get<Row>(QStringLiteral("/classes"), 7, QStringLiteral("le chargement"))).value->nom, QStringLiteral("CM2"));
        const auto created = QCoro::waitFor(service.create<Row>(QStringLiteral("/classes"), QJsonObject{{"nom", "CE1"}}, QStringLiteral("la création")));
        QCOMPARE(created.value->id, qint64(8));
        QCOMPARE(m_backend->requestsTo("POST", "/classes").first().json().toObject().value("nom").toString(), QStringLiteral("CE1"));
        const auto refused = QCoro::waitFor(service.update<Row>(QStringLiteral("/classes"), 8, QJsonObject{{"nom", "6e A"}}, QStringLiteral("la mise à jour")));
        QVERIFY(!refused.ok());
        // A refused status fills both parts of the outcome: the error keeps the status for code,
        // and the failure map holds the text to show, here taken from the field errors.
        QCOMPARE(refused.error->status(), 422);
        QCOMPARE(refused.failure.value("message").toString(), QStringLiteral("Nom déjà pris"));
        // An answer that says it failed is a failure, though its status is 200.
        const auto kept = QCoro::waitFor(service.remove(QStringLiteral("/classes"), 8, QStringLiteral("la suppression")));
        QVERIFY(!kept.ok());
        // The request itself went well, so there is no transport error. Callers must test ok() and
        // not the error, or they would take this refusal for a success.
        QVERIFY(!kept.error);
        QCOMPARE(kept.failure.value("message").toString(), QStringLiteral("Classe utilisée"));
    }

    // Guards the paged read against a server that misreports its position. The read ends at the
    // announced last page, at the cap, or as soon as the reported page is not higher than the one
    // before.
    void pagedReadStopsWhenThePageDoesNotGrow_data()
    {
        QTest::addColumn<QString>("answers"); // "honest", "stuck" (always 1), "behind" (the page asked less one)
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("requests");
        QTest::newRow("honest, all pages") << "honest" << 4 << 1000 << 4;
        // The server announces 99 pages, but the cap of 5 ends the read after the fifth request,
        // and the result still counts as good.
        QTest::newRow("honest, at the cap") << "honest" << 99 << 5 << 5;
        // The first answer says page 1, and the answer to page 2 says page 1 again. It has not
        // grown, so the read stops after two requests instead of 99.
        QTest::newRow("always page 1 of 99") << "stuck" << 99 << 1000 << 2;
        // Page 1 is reported as max(1, 0) = 1 and page 2 as 2 - 1 = 1, so this also stops at the
        // second request.
        QTest::newRow("always one behind") << "behind" << 99 << 1000 << 2;
        QTest::newRow("single page") << "honest" << 1 << 1000 << 1;
    }
    void pagedReadStopsWhenThePageDoesNotGrow()
    {
        QFETCH(QString, answers);
        QFETCH(int, lastPage);
        QFETCH(int, cap);
        QFETCH(int, requests);
        m_backend->on("GET", "/eleves", [answers, lastPage](const testsupport::RecordedRequest &r) {
            const int asked = r.query.queryItemValue(QStringLiteral("page")).toInt();
            int current = asked;
            if (answers == QLatin1String("stuck"))
                current = 1;
            else if (answers == QLatin1String("behind"))
                current = std::max(1, asked - 1);
            // One record per page keeps the figures consistent, since the total then equals the
            // number of pages, and it lets the records be counted as requests below.
            const QJsonObject pagination{{"current_page", current}, {"last_page", lastPage}, {"per_page", 1}, {"total", lastPage}};
            return ScriptedAnswer::json(200, QJsonObject{{"success", true},
                                                         {"data", QJsonArray{QJsonObject{{"id", asked}}}},
                                                         {"pagination", pagination}});
        });
        RestServiceBase service(QStringLiteral("ElevesApi"), RestPolicy{}, context(false));
        // The query passed in carries only the filter. The paged read adds the page number itself
        // and has to keep the filter on each page.
        const auto all = QCoro::waitFor(service.listAll<Row>(QStringLiteral("/eleves"), QUrlQuery(QStringLiteral("classe_id=3")), 1,
                                                             QStringLiteral("le chargement"), cap));
        QVERIFY(all.ok());
        QCOMPARE(m_backend->count("GET", "/eleves"), requests);
        // Each answer holds one record, and the one that ends the read is kept as well, so records
        // and requests are equal in number.
        QCOMPARE(all.value->size(), requests);
        const auto asked = m_backend->requestsTo("GET", "/eleves");
        for (int i = 0; i < asked.size(); ++i) {
            QCOMPARE(asked.at(i).query.queryItemValue("page").toInt(), i + 1);
            QCOMPARE(asked.at(i).query.queryItemValue("classe_id"), QStringLiteral("3"));
        }
    }

    // The wait always ends up between 0 and 300 seconds, or is absent when neither source can be
    // read. It can come from the header, as seconds or as a date, or from the body.
    void retryAfterIsCapped_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("seconds"); // -1: none
        QTest::newRow("header seconds") << QByteArray("30") << QByteArray("{}") << 30;
        QTest::newRow("header huge") << QByteArray("99999999999") << QByteArray("{}") << 300;
        QTest::newRow("header negative") << QByteArray("-5") << QByteArray("{}") << 0;
        // A fraction is rounded up, so 1.2 gives 2 and the caller does not try again too early.
        QTest::newRow("header fraction") << QByteArray("1.2") << QByteArray("{}") << 2;
        // The test's clock stands at 07:28:00 on that day, so 07:30:00 is 120 seconds ahead. The
        // date a year later is cut to 300, and the one a day earlier becomes 0.
        QTest::newRow("header date, 2 min") << QByteArray("Wed, 21 Oct 2026 07:30:00 GMT") << QByteArray("{}") << 120;
        QTest::newRow("header date, next year") << QByteArray("Thu, 21 Oct 2027 07:28:00 GMT") << QByteArray("{}") << 300;
        QTest::newRow("header date, past") << QByteArray("Tue, 20 Oct 2026 07:28:00 GMT") << QByteArray("{}") << 0;
        // The body asks for 60, but a readable header takes precedence.
        QTest::newRow("header wins") << QByteArray("10") << QByteArray(R"({"retry_after":60})") << 10;
        QTest::newRow("body number") << QByteArray() << QByteArray(R"({"retry_after":60})") << 60;
        // This number is far beyond the range of an int, so it has to be limited before it is
        // converted: converting first would be undefined behaviour.
        QTest::newRow("body huge") << QByteArray() << QByteArray(R"({"retry_after":1e300})") << 300;
        QTest::newRow("body negative") << QByteArray() << QByteArray(R"({"retry_after":-1})") << 0;
        QTest::newRow("body text") << QByteArray() << QByteArray(R"({"retry_after":"45"})") << 45;
        // Text that is neither a number nor a date gives no wait at all, which is not the same as
        // a wait of 0.
        QTest::newRow("unreadable") << QByteArray("soon") << QByteArray(R"({"retry_after":"later"})") << -1;
        QTest::newRow("none") << QByteArray() << QByteArray("{}") << -1;
    }
    void retryAfterIsCapped()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, body);
        QFETCH(int, seconds);
        HttpResponse response;
        response.status = 429;
        if (!header.isEmpty())
            response.headers.append({"Retry-After", header});
        response.body = body;
        response.data = QJsonDocument::fromJson(body).object();
        // The time is passed in and not read from the clock, so the date rows give the same result
        // on any day.
        const QDateTime now(QDate(2026, 10, 21), QTime(7, 28), Qt::UTC);
        const std::optional<int> wait = RetryAfter::seconds(response, now);
        QCOMPARE(wait.value_or(-1), seconds);

        // What a screen is shown goes through the same cap (dates depend on the clock).
        if (header.startsWith("W") || header.startsWith("T"))
            return;
        // The second half sends the same header and body over HTTP, to check that the map given to
        // a screen holds the value computed by RetryAfter and not the raw one.
        ScriptedAnswer answer = ScriptedAnswer::raw(429, body, "application/json");
        if (!header.isEmpty())
            answer.withHeader("Retry-After", header);
        m_backend->on("GET", "/eleves", answer);
        ElevesApiService service(QStringLiteral("ElevesApi"), RestPolicy{}, context(false));
        const QVariant shown = QCoro::waitFor(service.fetchEleves(1)).value("retry_after");
        // A missing key gives an invalid QVariant. It is turned into -1 here because toInt() alone
        // would give 0, which is a legitimate wait.
        QCOMPARE(shown.isValid() ? shown.toInt() : -1, seconds);
    }

    void onlineGate_data()
    {
        QTest::addColumn<int>("gate");
        QTest::addColumn<bool>("withConnectivity");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("online");
        // The gate travels through the data table as an int, a type that Qt Test handles without
        // registration, and is cast back in the test.
        const int usable = int(RestPolicy::OnlineGate::RemoteApiUsable);
        const int orUnknown = int(RestPolicy::OnlineGate::RemoteApiUsableOrUnknown);
        const int network = int(RestPolicy::OnlineGate::NetworkFlag);
        // With no connectivity service the common gate answers offline, while the "or unknown"
        // gate further down takes the same absence as online.
        QTest::newRow("common, none registered") << usable << false << true << false;
        QTest::newRow("common, reachable") << usable << true << true << true;
        QTest::newRow("common, unreachable") << usable << true << false << false;
        QTest::newRow("or-unknown, none registered") << orUnknown << false << true << true;
        // This gate looks at the device's network alone, so a server marked unreachable does not
        // make it offline.
        QTest::newRow("network flag, unreachable") << network << true << false << true;
    }
    void onlineGate()
    {
        QFETCH(int, gate);
        QFETCH(bool, withConnectivity);
        QFETCH(bool, reachable);
        QFETCH(bool, online);
        // Declared before the connectivity service, so it is destroyed after it.
        FakeConnectivityPlugin plugin;
        // An answer of 401 still proves that the server is there: the row "common, reachable"
        // expects to be online with nothing better than this.
        m_backend->on("GET", "/auth/me", ScriptedAnswer::json(401, QJsonObject{}));
        ConnectivityService::Options o;
        o.baseUrl = m_backend->apiBaseUrl();
        ConnectivityService connectivity(o);
        QCoro::waitFor(connectivity.onInit());
        // Marked after start-up, so the state the row asks for is the last one set before
        // isOnline() is read.
        if (!reachable)
            connectivity.markServerUnreachable();
        RestPolicy policy;
        policy.onlineGate = RestPolicy::OnlineGate(gate);
        ElevesApiService service(QStringLiteral("ElevesApi"), policy,
                                 context(true, withConnectivity ? &connectivity : nullptr));
        QCOMPARE(service.isOnline(), online);
    }

    // Two services share one connectivity object. The first reports a failed connection and the
    // second a good answer, so the flag is seen to move in both directions.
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
        // Keeps the test short if the unreachable address does not refuse the connection at once.
        policy.connectTimeout = std::chrono::milliseconds(300);
        ElevesApiService down(QStringLiteral("PresenceApi"), policy, context(true, &connectivity, unreachableBase()));
        const QVariantMap failed = QCoro::waitFor(down.fetchEleves(1));
        // No answer came back, so the text speaks of the connection and not of a server error,
        // followed by the action passed to mapError().
        QCOMPARE(failed.value("message").toString(), QStringLiteral("Erreur de connexion lors de la récupération des élèves"));
        QVERIFY(!connectivity.isServerReachable());
        guardEleves();
        ElevesApiService up(QStringLiteral("PresenceApi"), policy, context(true, &connectivity));
        QVERIFY(QCoro::waitFor(up.fetchEleves(1)).value("success").toBool());
        // Nothing in the test resets the flag in between: the successful answer alone has lifted
        // the unreachable mark.
        QVERIFY(connectivity.isServerReachable());
    }

    void errorMapping_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QString>("message");
        // The first field as written is "telephone", but QJsonObject sorts its keys and would give
        // "email" first. The order therefore has to be taken from the raw body, and a change that
        // reads only the parsed object fails here.
        QTest::newRow("422 first field as written")
            << 422 << QByteArray(R"({"success":false,"message":"Données invalides","errors":{"telephone":["Numéro invalide"],"email":["Email déjà pris","Trop long"]}})")
            << QByteArray() << QStringLiteral("Numéro invalide");
        QTest::newRow("422 without errors") << 422 << QByteArray(R"({"success":false})") << QByteArray()
                                            << QStringLiteral("Erreur de validation");
        // The server's English text is replaced by a fixed message, and the wait is passed on
        // separately as "retry_after".
        QTest::newRow("429") << 429 << QByteArray(R"({"message":"Too Many Attempts."})") << QByteArray("30")
                             << QStringLiteral("Trop de requêtes. Veuillez patienter quelques instants.");
        // The error code adds something that the message does not say, so it is appended on a line
        // of its own.
        QTest::newRow("400 message and error code")
            << 400 << QByteArray(R"({"success":false,"message":"Classe pleine","error":"classe_full"})") << QByteArray()
            << QStringLiteral("Classe pleine\nclasse_full");
        // Here the message already contains the code, and appending it would show "forbidden"
        // twice.
        QTest::newRow("403 error already in message")
            << 403 << QByteArray(R"({"message":"Refus: forbidden","error":"forbidden"})") << QByteArray()
            << QStringLiteral("Refus: forbidden");
        // The body is not JSON, so there is no message to take and the text is built from the
        // action: "Erreur lors de " and "la récupération des élèves".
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
        // Only the first field's message is shown, but the full list stays available: "email"
        // keeps both of its texts although "telephone" supplied the message.
        if (body.contains("errors"))
            QCOMPARE(result.value("errors").toMap().value("email").toList().size(), 2);
    }

    // Some answers carry their page figures under "meta" and not "pagination", and both must end
    // up in the same place. The current page is given as the text "2", so numbers written as
    // strings have to be read too.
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
        // By default a 201 does not count as success even though the body says so. Passing true
        // accepts it, which a call that creates a record needs.
        QVERIFY(!ApiEnvelope::fromResponse(response).succeeded());
        QVERIFY(ApiEnvelope::fromResponse(response).succeeded(true));
    }

private:
    // Declared in the order in which init() fills them, so if cleanup() did not run, the members
    // would still be destroyed in the same order it uses: session first, back end last.
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<SessionRoutes> m_routes;
    std::unique_ptr<FakeSecureStorage> m_storage;
    std::unique_ptr<JwtApiService> m_session;
};

TAVELO_TEST(RestServiceBaseTest)
#include "rest_service_base_test.moc"
