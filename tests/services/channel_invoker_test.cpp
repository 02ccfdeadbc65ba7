// A plug-in call with a time-out whose answer comes at the moment the
// time-out fires: the caller gets the answer or nothing, once, and no late
// delivery reaches a wait that has ended (the sanitizer build sees any).
#include "tests/support/test_registry.h"

#include "app/services/channels/channel_invoker.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTest>
#include <QTimer>

using app::ChannelInvoker;
using engine::MethodCall;
using engine::MethodChannel;
using engine::MethodResult;
using engine::Messenger;

class ChannelInvokerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answerAtTheTimeOut_data()
    {
        QTest::addColumn<int>("answerMs");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("answer as the time-out fires") << 30 << 30;
        QTest::newRow("answer just before") << 29 << 30;
        QTest::newRow("answer just after") << 31 << 30;
        QTest::newRow("answer long before") << 0 << 5000;
        QTest::newRow("no answer in time") << 400 << 30;
    }
    void answerAtTheTimeOut()
    {
        QFETCH(int, answerMs);
        QFETCH(int, timeoutMs);
        Messenger messenger;
        MethodChannel channel(&messenger, QStringLiteral("c"));
        int sent = 0;
        channel.setMethodCallHandler([answerMs, &sent](const MethodCall &, const MethodResult &r) {
            QTimer::singleShot(answerMs, [r, &sent]() {
                r.success(7);
                ++sent;
            });
        });
        QObject owner;
        int answered = 0;
        for (int round = 0; round < 20; ++round) {
            const auto response = QCoro::waitFor(ChannelInvoker::invoke(
                &owner, &messenger, QStringLiteral("c"), QStringLiteral("m"), {}, std::chrono::milliseconds(timeoutMs)));
            if (response) {
                QVERIFY(response->isSuccess());
                QCOMPARE(response->value().toInt(), 7);
                ++answered;
            }
            // The answer has gone out, and whatever it queued for this call
            // is delivered now.
            QTRY_COMPARE(sent, round + 1);
            QCoreApplication::processEvents();
        }
        // Timers fire in the order they are due, however late (coarse ones
        // up to 5 % early); the answer's starts after the time-out's.
        if (answerMs == 0)
            QCOMPARE(answered, 20);
        if (answerMs > timeoutMs * 2)
            QCOMPARE(answered, 0);
    }
};

TAVELO_TEST(ChannelInvokerTest)
#include "channel_invoker_test.moc"
