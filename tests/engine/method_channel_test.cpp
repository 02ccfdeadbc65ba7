/*
 * Tests calls and events that pass through a Messenger between the two sides of a named channel.
 * invokeMethod reaches the method call handler and returns a MethodResponse by callback or
 * awaitable task; sendEvent reaches the event handler. Delivery needs a running event loop, so the
 * tests wait with QTRY macros or QCoro::waitFor. Each has its own Messenger, so channel names can
 * repeat between tests.
 */
#include "tests/support/test_registry.h"

#include "engine/method_channel.h"

#include <QCoroTask>
#include <QTest>
#include <QTimer>

using engine::MethodCall;
using engine::MethodChannel;
using engine::MethodResponse;
using engine::MethodResult;
using engine::Messenger;

class MethodChannelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unknownChannelIsNotImplemented()
    {
        Messenger messenger;
        MethodChannel channel(&messenger, QStringLiteral("nobody"));
        // With no handler set, the task must still finish; otherwise waitFor would never return.
        QVERIFY(QCoro::waitFor(channel.invokeMethod(QStringLiteral("x"))).isNotImplemented());
    }

    void deliveryIsAsynchronous()
    {
        Messenger messenger;
        MethodChannel channel(&messenger, QStringLiteral("c"));
        bool called = false;
        channel.setMethodCallHandler([&](const MethodCall &, const MethodResult &r) {
            called = true;
            r.success(1);
        });
        MethodResponse response;
        channel.invokeMethod(QStringLiteral("m"), {}, [&](const MethodResponse &r) { response = r; });
        // The event loop has not run since the call, so a handler already called here would mean
        // delivery inside invokeMethod.
        QVERIFY(!called);
        QTRY_VERIFY(response.isSuccess());
        QCOMPARE(response.value().toInt(), 1);
    }

    void laterAnswerReachesTheCaller()
    {
        Messenger messenger;
        MethodChannel channel(&messenger, QStringLiteral("c"));
        channel.setMethodCallHandler([](const MethodCall &call, const MethodResult &r) {
            const QString name = call.argument(QStringLiteral("name")).toString();
            // The result is captured by value because the handler returns 30 ms before the answer
            // is given, when its reference parameter is no longer valid.
            QTimer::singleShot(30, [r, name]() { r.success(QStringLiteral("bonjour ") + name); });
        });
        const MethodResponse response = QCoro::waitFor(
            channel.invokeMethod(QStringLiteral("greet"), QVariantMap{{QStringLiteral("name"), QStringLiteral("Awa")}}));
        QCOMPARE(response.value().toString(), QStringLiteral("bonjour Awa"));
    }

    void onlyTheFirstAnswerCounts()
    {
        Messenger messenger;
        MethodChannel channel(&messenger, QStringLiteral("c"));
        channel.setMethodCallHandler([](const MethodCall &, const MethodResult &r) {
            // Two answers to one call: the error comes first and must win, and the success must be
            // dropped without a trace.
            r.error(QStringLiteral("E1"), QStringLiteral("first"), 7);
            r.success(2);
        });
        int replies = 0;
        MethodResponse last;
        channel.invokeMethod(QStringLiteral("m"), {}, [&](const MethodResponse &r) {
            ++replies;
            last = r;
        });
        QTRY_COMPARE(replies, 1);
        // Gives a second reply time to arrive; without this pause a count of 1 could just be
        // early.
        QTest::qWait(20);
        QCOMPARE(replies, 1);
        QVERIFY(last.isError());
        QCOMPARE(last.errorCode(), QStringLiteral("E1"));
        QCOMPARE(last.errorMessage(), QStringLiteral("first"));
        QCOMPARE(last.errorDetails().toInt(), 7);
    }

    void eventsReachTheApplicationSide()
    {
        Messenger messenger;
        MethodChannel channel(&messenger, QStringLiteral("events"));
        QStringList seen;
        channel.setEventHandler([&](const MethodCall &call, const MethodResult &) {
            seen << call.method + QLatin1Char(':') + call.arguments.toString();
        });
        channel.sendEvent(QStringLiteral("changed"), QStringLiteral("wifi"));
        QTRY_COMPARE(seen, QStringList{QStringLiteral("changed:wifi")});

        // A removed handler no longer receives anything; the two sides are apart.
        channel.setEventHandler({});
        channel.sendEvent(QStringLiteral("changed"), QStringLiteral("none"));
        // Waiting here also runs the event loop, so the event sent just before has its chance to
        // arrive before the count is checked.
        QVERIFY(QCoro::waitFor(channel.invokeMethod(QStringLiteral("changed"))).isNotImplemented());
        QCOMPARE(seen.size(), 1);
    }

    void messengerGoneAnswersWithError()
    {
        auto *messenger = new Messenger();
        MethodChannel channel(messenger, QStringLiteral("c"));
        // The channel outlives its Messenger, so both the call below and the channel's own
        // destructor have to cope with its absence. The caller gets an error, not the "not
        // implemented" of a missing handler.
        delete messenger;
        const MethodResponse r = QCoro::waitFor(channel.invokeMethod(QStringLiteral("m")));
        QVERIFY(r.isError());
    }
};

TAVELO_TEST(MethodChannelTest)
#include "method_channel_test.moc"
