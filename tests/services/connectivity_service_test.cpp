// The connectivity service with a fake connectivity plug-in and the fake
// back end as the probe's target.
#include "tests/support/fake_backend.h"
#include "tests/support/test_helpers.h"
#include "tests/support/fake_connectivity_plugin.h"
#include "tests/support/test_registry.h"

#include "app/services/connectivity/connectivity_service.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace app;
using testsupport::Envelope;
using testsupport::FakeBackend;
using testsupport::FakeConnectivityPlugin;
using testsupport::ScriptedAnswer;

using testsupport::unreachableBase;

namespace {

} // namespace

// Each test scripts the answer to GET /auth/me, builds a service on the fake back end's address
// and reads two separate facts: whether the platform reports a network, and whether the back end
// answers. canUseRemoteApi needs both. The fake plug-in is created before the service, so that the
// platform's state is in place when onInit checks it.
class ConnectivityServiceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ConnectivityService> makeService(const QString &baseUrl)
    {
        ConnectivityService::Options options;
        options.baseUrl = baseUrl;
        // Short enough to keep the tests quick, and well below the 2000 ms that the silent back
        // end takes to answer.
        options.probeTimeout = std::chrono::milliseconds(400);
        options.readyProbeTimeout = std::chrono::milliseconds(400);
        return std::make_unique<ConnectivityService>(options);
    }

private Q_SLOTS:
    void init()
    {
        // A new back end for each data row, so the request counts start at zero and no scripted
        // answer is carried over.
        m_backend = std::make_unique<FakeBackend>();
        QVERIFY(m_backend->start());
    }
    void cleanup() { m_backend.reset(); }

    // Any answer, whatever its status, means the back end is there.
    void probeAnswerMarksReachable_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("401 without token") << 401;
        QTest::newRow("500") << 500;
        QTest::newRow("200") << 200;
    }
    void probeAnswerMarksReachable()
    {
        QFETCH(int, status);
        FakeConnectivityPlugin plugin;
        m_backend->on("GET", "/auth/me", ScriptedAnswer::json(status, Envelope().success(false)));
        auto service = makeService(m_backend->apiBaseUrl());
        // The flag is lowered first, so that finding it raised afterwards is the probe's doing and
        // not the starting value.
        service->markServerUnreachable();
        QVERIFY(QCoro::waitFor(service->probeApiServer()));
        QVERIFY(service->isServerReachable());
        const auto probes = m_backend->requestsTo("GET", "/auth/me");
        QCOMPARE(probes.size(), 1);
        QCOMPARE(probes.first().header("accept"), QByteArray("application/json"));
        // The probe carries no token, which is why a 401 is an ordinary answer to it and still
        // proves that the back end is there.
        QVERIFY(probes.first().header("authorization").isEmpty());
    }

    void startHookChecksProbesAndListens()
    {
        // With several transports reported, "none" is passed over and the connection type becomes
        // "ethernet".
        FakeConnectivityPlugin plugin({QStringLiteral("none"), QStringLiteral("ethernet")});
        m_backend->on("GET", "/auth/me", ScriptedAnswer::json(401, Envelope().success(false)));
        auto service = makeService(m_backend->apiBaseUrl());
        // A new service counts as not connected until onInit has made the platform check.
        QVERIFY(!service->isConnected());
        QCOMPARE(QCoro::waitFor(service->onInit()), service.get());
        QVERIFY(service->isConnected());
        QCOMPARE(service->connectionType(), QStringLiteral("ethernet"));
        QVERIFY(service->canUseRemoteApi());
        QCOMPARE(m_backend->count("GET", "/auth/me"), 1);

        // A report of "none" only: still connected, and a probe goes out.
        plugin.report({QStringLiteral("none")});
        // The report starts the probe in the background, so the count is retried until it goes
        // from 1 to 2.
        QTRY_COMPARE(m_backend->count("GET", "/auth/me"), 2);
        QVERIFY(service->isConnected());
        QCOMPARE(service->connectionType(), QStringLiteral("none"));

        // After the stop hook, reports are no longer heard.
        service->onClose();
        plugin.report({QStringLiteral("wifi")});
        // Gives a probe that should not happen 100 ms to reach the back end before the count is
        // read.
        QTest::qWait(100);
        QCOMPARE(m_backend->count("GET", "/auth/me"), 2);
    }

    void silentOrAbsentBackEndIsUnreachable_data()
    {
        QTest::addColumn<bool>("slow");
        QTest::newRow("no answer within the time-out") << true;
        QTest::newRow("nothing listening") << false;
    }
    void silentOrAbsentBackEndIsUnreachable()
    {
        QFETCH(bool, slow);
        FakeConnectivityPlugin plugin;
        m_backend->on("GET", "/auth/me", ScriptedAnswer::json(200, Envelope().success(true)).withDelay(2000));
        // On the slow row the probe gives up after 400 ms; on the other the connection itself
        // fails. Both have to end in the same state.
        auto service = makeService(slow ? m_backend->apiBaseUrl() : unreachableBase());
        QCoro::waitFor(service->onInit());
        QVERIFY(service->isConnected());
        QVERIFY(!service->isServerReachable());
        QVERIFY(!service->canUseRemoteApi());
    }

    void marksChangeTheFlagOncePerTransition()
    {
        auto service = makeService(m_backend->apiBaseUrl());
        QSignalSpy spy(service.get(), &ConnectivityService::isServerReachableChanged);
        // The first call already emits, so a new service starts out as reachable. The repeated
        // call changes nothing and stays silent, which leaves one signal for two calls.
        service->markServerUnreachable();
        service->markServerUnreachable();
        QCOMPARE(spy.size(), 1);
        service->markServerReachable();
        service->markServerReachable();
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).first().toBool(), true);
    }

    void failingPlatformCheckCountsAsConnected()
    {
        FakeConnectivityPlugin plugin;
        plugin.failCheck = true;
        // The probe is answered, so a false canUseRemoteApi could come only from the failed
        // platform check.
        m_backend->on("GET", "/auth/me", ScriptedAnswer::json(401, QJsonObject()));
        auto service = makeService(m_backend->apiBaseUrl());
        QCoro::waitFor(service->onInit());
        QVERIFY(service->isConnected());
        QVERIFY(service->canUseRemoteApi());
    }

    void ensureRemoteReady_data()
    {
        QTest::addColumn<bool>("markedReachable");
        QTest::addColumn<bool>("backEndUp");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("reachableAfter");
        QTest::newRow("reachable, up") << true << true << true << true;
        // The flag alone does not decide: marked unreachable, the service probes again and raises
        // the flag when the back end answers.
        QTest::newRow("unreachable, back again") << false << true << true << true;
        // A failed probe never marks the back end reachable.
        QTest::newRow("unreachable, still down") << false << false << false << false;
    }
    void ensureRemoteReady()
    {
        QFETCH(bool, markedReachable);
        QFETCH(bool, backEndUp);
        QFETCH(bool, ok);
        QFETCH(bool, reachableAfter);
        FakeConnectivityPlugin plugin;
        m_backend->on("GET", "/auth/me", ScriptedAnswer::json(401, QJsonObject()));
        auto service = makeService(backEndUp ? m_backend->apiBaseUrl() : unreachableBase());
        QCoro::waitFor(service->onInit());
        // onInit has probed and set the flag itself, so the row's starting state has to be forced
        // after it.
        if (markedReachable)
            service->markServerReachable();
        else
            service->markServerUnreachable();
        const RemoteReadiness ready = QCoro::waitFor(service->ensureRemoteReady());
        QCOMPARE(ready.ok, ok);
        // The message is empty exactly when the service is ready.
        QCOMPARE(ready.message.isEmpty(), ok);
        if (!ok)
            QCOMPARE(ready.message, QStringLiteral("Connexion Internet requise pour synchroniser."));
        QCOMPARE(service->isServerReachable(), reachableAfter);
        // One check comes from onInit and at least one more from ensureRemoteReady, which
        // therefore does not rely on the earlier result.
        QVERIFY(plugin.checks >= 2);
    }

private:
    std::unique_ptr<FakeBackend> m_backend;
};

TAVELO_TEST(ConnectivityServiceTest)
#include "connectivity_service_test.moc"
