// The payment provider's proxy client against the fake back end with the
// real session and connectivity services: the bodies it sends, what each
// answer comes to, the offline gate, the one refresh after a 401, the
// transaction id kept to one path segment, and answers that are not JSON.
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/services/djomy/djomy_payment_api_service.h"
#include "app/utils/djomy_provider_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::ScriptedAnswer;

namespace {

// Checks what the payment service puts on the wire and what it makes of each answer, read back as
// a map of success, message, data and errors. A test builds this environment, which signs in and
// then registers and starts the service, scripts an answer for a route, waits for the call and
// looks at the recorded requests. Routes have to be scripted before the call that uses them.
// Counting the requests under /djomy tells a call refused on the device from one the back end
// refused.
struct DjomyServiceEnv {
    DjomyServiceEnv()
    {
        // Signing in comes before the service is built and started, since its requests are
        // expected to carry the session's bearer token.
        f.signIn({QStringLiteral("afficher_api_externe")});
        service = ServiceRegistry::instance().put<DjomyPaymentApiService>(
            std::make_unique<DjomyPaymentApiService>(f.restContext()));
        QCoro::waitFor(service->onInit());
    }

    // Counts by path prefix, so traffic on other routes, such as a token refresh, does not blur
    // the result.
    int djomyRequests() const
    {
        int n = 0;
        for (const auto &r : f.backend.requests())
            n += r.route.startsWith(QStringLiteral("/djomy")) ? 1 : 0;
        return n;
    }

    FeatureFixture f;
    // Not owned: the registry took the unique_ptr, so this pointer is good until the registry is
    // cleared.
    DjomyPaymentApiService *service = nullptr;
};

// Leaves the country code unset, so the "GN" that directPaymentBody expects does not come from
// this helper. The payment method is set on purpose for both kinds of payment: the gateway test
// needs it there to show that it is dropped.
DjomyPaymentRequest djomySamplePayment()
{
    DjomyPaymentRequest request;
    request.apiExterneId = 5;
    request.paymentMethod = QStringLiteral("OM");
    request.amount = 15000;
    request.payerNumber = QStringLiteral("00224622000111");
    return request;
}

// QJsonObject hands out its keys sorted by name, so parsing alone loses the order in which they
// were written. The keys are sorted again by the place of each in the raw bytes.
QStringList djomyKeysOf(const QByteArray &body)
{
    // The order as written on the wire.
    QStringList keys;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    for (const QString &key : object.keys())
        keys << key;
    // Searching for the name with its quotes and colon, such as "amount":, keeps a value with the
    // same text from matching. It relies on there being no blank before the colon, and on no
    // nested object using the same key earlier in the body.
    std::sort(keys.begin(), keys.end(),
              [&body](const QString &a, const QString &b) { return body.indexOf(('"' + a + "\":").toUtf8()) < body.indexOf(('"' + b + "\":").toUtf8()); });
    return keys;
}

} // namespace

class DjomyPaymentApiServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ServiceRegistry::instance().clear(); }

    // No /djomy route is scripted, as no request should get that far. The request count at the end
    // is what places the gate before the network.
    void offlineSendsNothing()
    {
        DjomyServiceEnv env;
        env.f.goOffline();
        QList<QVariantMap> results;
        results << QCoro::waitFor(env.service->getConfig())
                << QCoro::waitFor(env.service->createDirectPayment(djomySamplePayment()))
                << QCoro::waitFor(env.service->createGatewayPayment(djomySamplePayment()))
                << QCoro::waitFor(env.service->verifyPayment(5, QStringLiteral("TX1")))
                << QCoro::waitFor(env.service->confirmOtp(5, QStringLiteral("1234"), QStringLiteral("TX1")))
                << QCoro::waitFor(env.service->testAuth(5)) << QCoro::waitFor(env.service->getPayments(5));
        for (const QVariantMap &result : results) {
            QCOMPARE(result.value("success").toBool(), false);
            // A missing success key would read as false too, so this text is what shows that the
            // answer came from the offline gate.
            QCOMPARE(result.value("message").toString(), QStringLiteral("Connexion requise"));
        }
        QCOMPARE(env.djomyRequests(), 0);
    }

    // The answer is a 201, which counts as success for a payment, while answers_data shows that
    // the configuration call turns a 201 down.
    void directPaymentBody()
    {
        DjomyServiceEnv env;
        env.f.backend.on("POST", "/djomy/payments/direct",
                         ScriptedAnswer::json(201, Envelope().success(true).message("Paiement initié").data(
                                                       QJsonObject{{"transaction_id", "TX1"}, {"status", "PENDING"}})));
        const QVariantMap result = QCoro::waitFor(env.service->createDirectPayment(djomySamplePayment()));
        QVERIFY(result.value("success").toBool());
        QCOMPARE(result.value("message").toString(), QStringLiteral("Paiement initié"));
        QCOMPARE(result.value("data").toMap().value("transaction_id").toString(), QStringLiteral("TX1"));
        const auto sent = env.f.backend.requestsTo("POST", "/djomy/payments/direct");
        QCOMPARE(sent.size(), 1);
        // Compares the order and the exact set of keys, so an extra field fails as well as a
        // missing one.
        QCOMPARE(djomyKeysOf(sent[0].body),
                 (QStringList{"api_externe_id", "payment_method", "amount", "payer_number", "country_code"}));
        const QJsonObject body = sent[0].json().toObject();
        // The sample payment does not set a country, yet the body has to name one.
        QCOMPARE(body.value("country_code").toString(), QStringLiteral("GN"));
        QCOMPARE(body.value("amount").toDouble(), 15000.0);
        QCOMPARE(body.value("api_externe_id").toInteger(), 5);
        QVERIFY(sent[0].header("authorization").startsWith("Bearer "));
    }

    void gatewayPaymentBody_data()
    {
        QTest::addColumn<QStringList>("methods");
        QTest::newRow("no list") << QStringList();
        QTest::newRow("one method") << QStringList{QStringLiteral("CARD")};
    }
    void gatewayPaymentBody()
    {
        QFETCH(QStringList, methods);
        DjomyServiceEnv env;
        env.f.backend.on("POST", "/djomy/payments/gateway",
                         ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                                       {"redirect_url", "https://pay.example/x"}})));
        // Starts from the sample with "OM" as its payment method, so the check below that the key
        // is absent means something.
        DjomyPaymentRequest request = djomySamplePayment();
        request.allowedPaymentMethods = methods;
        request.description = QStringLiteral("Essai");
        const QVariantMap result = QCoro::waitFor(env.service->createGatewayPayment(request));
        QVERIFY(result.value("success").toBool());
        // The scripted answer has no message, and the result must then lack the key and not hold
        // an empty text.
        QVERIFY(!result.contains("message"));
        const auto sent = env.f.backend.requestsTo("POST", "/djomy/payments/gateway");
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent[0].json().toObject();
        QVERIFY(!body.contains("payment_method"));
        // Both addresses come from the settings and not from the request. The check on the path's
        // ending is made on the settings themselves, since a wrong value shared by service and
        // settings would pass the two comparisons.
        QCOMPARE(body.value("return_url").toString(), DjomyProviderSettings::returnUrl());
        QCOMPARE(body.value("cancel_url").toString(), DjomyProviderSettings::cancelUrl());
        QVERIFY(DjomyProviderSettings::returnUrl().endsWith("/djomy/return"));
        // The empty list leaves the key out altogether; with one method, "CARD", the key is there
        // and holds it.
        QCOMPARE(body.contains("allowed_payment_methods"), !methods.isEmpty());
        if (!methods.isEmpty())
            QCOMPARE(body.value("allowed_payment_methods").toArray().toVariantList().first().toString(), methods.first());
    }

    void answers_data()
    {
        // One of "config", "test" or "payments"; answers() treats anything but the first two as
        // the payments list.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("hasErrors");
        // Carries no message, so the rows that use it show the default text of the operation
        // called: one for the test, another for the payments list.
        const QByteArray refused = QJsonDocument(Envelope().success(false).toJson()).toJson();
        // Its data is an object. That suits the configuration, but the payments list needs an
        // array, so the same bytes count as malformed there.
        const QByteArray accepted = QJsonDocument(Envelope().success(true).data(QJsonObject{{"a", 1}}).toJson()).toJson();
        const QByteArray invalid = QJsonDocument(Envelope().success(false).message("Numéro invalide").errors(
                                                     QJsonObject{{"payer_number", QJsonArray{"invalide"}}}).toJson())
                                       .toJson();
        // The body says success, but the status is not the one this call accepts, so the default
        // error text is given.
        QTest::newRow("config 201 not accepted") << "config" << 201 << accepted << false
                                                 << "Erreur de configuration Djomy" << false;
        // The null message means that the text is not compared for this row.
        QTest::newRow("config 200") << "config" << 200 << accepted << true << QString() << false;
        QTest::newRow("refused, default") << "test" << 200 << refused << false << "Échec du test Djomy" << false;
        QTest::newRow("422 with errors") << "test" << 422 << invalid << false << "Numéro invalide" << true;
        // With no body to read a message from, the text speaks of the connection and differs from
        // the default for a refusal with status 200.
        QTest::newRow("500 without body") << "test" << 500 << QByteArray() << false
                                          << "Erreur de connexion à l'API Djomy" << false;
        QTest::newRow("200 not JSON") << "test" << 200 << QByteArray("<html>oops</html>") << false
                                      << DjomyPaymentApiService::kMalformedAnswer << false;
        QTest::newRow("payments data not a list")
            << "payments" << 200 << accepted << false << DjomyPaymentApiService::kMalformedAnswer << false;
        QTest::newRow("payments refused") << "payments" << 200 << refused << false << "Erreur lors du chargement" << false;
    }
    void answers()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        DjomyServiceEnv env;
        // Only the HTML body starts with "<"; the empty one goes out as JSON too.
        const QByteArray type = body.startsWith('<') ? QByteArray("text/html") : QByteArray("application/json");
        const ScriptedAnswer answer = ScriptedAnswer::raw(status, body, type);
        QVariantMap result;
        if (operation == "config") {
            env.f.backend.on("GET", "/djomy/config", answer);
            result = QCoro::waitFor(env.service->getConfig());
        } else if (operation == "test") {
            env.f.backend.on("POST", "/djomy/auth/test", answer);
            result = QCoro::waitFor(env.service->testAuth(3));
        } else {
            env.f.backend.on("GET", "/djomy/payments", answer);
            result = QCoro::waitFor(env.service->getPayments(3));
        }
        QTEST(result.value("success").toBool(), "success");
        QFETCH(QString, message);
        // Tests for null and not for empty: a row that expected an empty text would still be
        // compared.
        if (!message.isNull())
            QCOMPARE(result.value("message").toString(), message);
        QTEST(result.contains("errors"), "hasErrors");
        // The HTTP status stays inside the service, even for the 422 and the 500.
        QVERIFY(!result.contains("status_code"));
    }

    void paymentsPage()
    {
        DjomyServiceEnv env;
        Envelope page = Envelope().success(true).data(QJsonArray{QJsonObject{{"transaction_id", "T1"}}});
        QJsonObject body = page.toJson();
        // Added to the finished JSON beside data, because the service must pass it on under the
        // same name.
        body.insert("meta", QJsonObject{{"total", 1}});
        env.f.backend.on("GET", "/djomy/payments", ScriptedAnswer::json(200, body));
        const QVariantMap result = QCoro::waitFor(env.service->getPayments(9));
        QVERIFY(result.value("success").toBool());
        QCOMPARE(result.value("data").toList().size(), 1);
        QCOMPARE(result.value("meta").toMap().value("total").toInt(), 1);
        const auto sent = env.f.backend.requestsTo("GET", "/djomy/payments");
        // The call gives neither page nor size, so 1 and 15 are the service's own defaults.
        QCOMPARE(sent[0].query.queryItemValue("page"), QStringLiteral("1"));
        QCOMPARE(sent[0].query.queryItemValue("per_page"), QStringLiteral("15"));
        QCOMPARE(sent[0].query.queryItemValue("api_externe_id"), QStringLiteral("9"));
        // Without an id the filter is left out of the query and not sent as an empty value. last()
        // picks this second request, as both went to the same route.
        QCoro::waitFor(env.service->getPayments());
        QVERIFY(!env.f.backend.requestsTo("GET", "/djomy/payments").last().query.hasQueryItem("api_externe_id"));
    }

    void unauthorisedRefreshesOnceAndReplays()
    {
        DjomyServiceEnv env;
        env.f.backend.on("GET", "/djomy/config",
                         ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"webhook_url", "w"}})));
        // Covers the first request only: that one meets the 401, the token is refreshed, and the
        // replay finds the 200 scripted above. This makes two requests and one refresh.
        env.f.routes->unauthorisedOnce("GET", "/djomy/config");
        const QVariantMap result = QCoro::waitFor(env.service->getConfig());
        QVERIFY(result.value("success").toBool());
        QCOMPARE(env.f.backend.count("GET", "/djomy/config"), 2);
        QCOMPARE(env.f.backend.count("POST", "/auth/refresh"), 1);

        // A second 401 on the replay is the failure; no further refresh.
        env.f.backend.clearRequests();
        // This route answers 401 each time, so a new token does not help. The counts were reset
        // just before, so the two posts are the first try and its replay.
        env.f.backend.on("POST", "/djomy/auth/test",
                         ScriptedAnswer::json(401, QJsonObject{{"message", "Non authentifié"}}));
        const QVariantMap refused = QCoro::waitFor(env.service->testAuth(1));
        QCOMPARE(refused.value("success").toBool(), false);
        QCOMPARE(refused.value("message").toString(), QStringLiteral("Non authentifié"));
        QCOMPARE(env.f.backend.count("POST", "/djomy/auth/test"), 2);
        QCOMPARE(env.f.backend.count("POST", "/auth/refresh"), 1);
    }

    void transactionIdIsOneSegment_data()
    {
        // The id becomes part of a path. A slash would add a segment, and a question mark or a
        // hash would end the path early, so such ids must be stopped before a request is built.
        QTest::addColumn<QString>("transaction");
        QTest::addColumn<bool>("sent");
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("query") << "a?b" << false;
        QTest::newRow("fragment") << "a#b" << false;
        QTest::newRow("dot dot") << ".." << false;
        // Two dots are refused wherever they stand, not just when they are the whole segment.
        QTest::newRow("dot dot inside") << "x..y" << false;
        // An empty id would leave an empty segment between two slashes.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("plain") << "TX-42" << true;
        // Blanks and accents can be percent-encoded without changing the shape of the path, so
        // they go through.
        QTest::newRow("space and accent") << "TX 42 é" << true;
    }
    void transactionIdIsOneSegment()
    {
        QFETCH(QString, transaction);
        QFETCH(bool, sent);
        DjomyServiceEnv env;
        const ScriptedAnswer ok = ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"status", "SUCCESS"}}));
        // Both routes are scripted for the refused ids as well: a request that slipped out would
        // be answered with success and fail the row.
        env.f.backend.on("GET", "/djomy/payments/{}/verify", ok);
        env.f.backend.on("POST", "/djomy/payments/{}/confirm-otp", ok);
        const QVariantMap verified = QCoro::waitFor(env.service->verifyPayment(5, transaction));
        const QVariantMap confirmed = QCoro::waitFor(env.service->confirmOtp(5, QStringLiteral("1234"), transaction));
        QCOMPARE(verified.value("success").toBool(), sent);
        QCOMPARE(confirmed.value("success").toBool(), sent);
        // One request to verify and one to confirm, or none at all.
        QCOMPARE(env.djomyRequests(), sent ? 2 : 0);
        if (!sent) {
            QCOMPARE(verified.value("message").toString(), DjomyPaymentApiService::kBadTransaction);
            // Nothing was recorded for a refused id, so the lookups below would have no request to
            // read.
            return;
        }
        const auto verify = env.f.backend.requestsTo("GET", "/djomy/payments/{}/verify");
        QCOMPARE(verify.size(), 1);
        // The recorded route is in decoded form: "TX 42 é" is found between the slashes just as it
        // was given.
        QCOMPARE(verify[0].route, "/djomy/payments/" + transaction + "/verify");
        QCOMPARE(verify[0].query.queryItemValue("api_externe_id"), QStringLiteral("5"));
        const QJsonObject otpBody = env.f.backend.requestsTo("POST", "/djomy/payments/{}/confirm-otp")[0].json().toObject();
        QCOMPARE(otpBody.value("otp").toString(), QStringLiteral("1234"));
    }

    void registeredOnDemandOnce()
    {
        // Starts from an empty registry, with no fixture or session, so the first call has to
        // create the service. The equal addresses show that the second call found that one and did
        // not replace it.
        ServiceRegistry::instance().clear();
        QVERIFY(!ServiceRegistry::instance().isRegistered<DjomyPaymentApiService>());
        DjomyPaymentApiService &first = DjomyPaymentApiService::ensureRegistered();
        DjomyPaymentApiService &second = DjomyPaymentApiService::ensureRegistered();
        QCOMPARE(&first, &second);
    }
};

TAVELO_TEST(DjomyPaymentApiServiceTest)
#include "djomy_payment_api_service_test.moc"
