#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTest>
#include <QTimer>

using app::RegistryOptions;
using app::ServiceRegistry;

namespace {

// Kept outside the service so that the counts can still be read after the registry has destroyed
// it.
struct Counters {
    int created = 0;
    int destroyed = 0;
    int started = 0;
};

// Holds a reference to its Counters and writes to it in the destructor, so the Counters must
// outlive the registry entry.
struct PlainService {
    explicit PlainService(Counters &c, int value = 0)
        : counters(c)
        , value(value)
    {
        ++counters.created;
    }
    ~PlainService() { ++counters.destroyed; }
    void onInit() { ++counters.started; }
    Counters &counters;
    int value;
};

// A service whose start is a coroutine: the registry starts it, never waits.
struct AsyncService {
    bool finished = false;
    // Finishes 20 ms after the event loop gets to run, long enough to tell a started service from
    // a finished one.
    QCoro::Task<> onInit()
    {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(20);
        co_await timer;
        finished = true;
    }
};

// Has no onInit(), to show that the registry also accepts types without a start step.
struct NoStartHook {
    int value = 3;
};

} // namespace

class ServiceRegistryTest : public QObject {
    Q_OBJECT
private:
    ServiceRegistry &registry = ServiceRegistry::instance();

private Q_SLOTS:
    void init() { registry.clear(); }
    void cleanup() { registry.clear(); }

    void firstRegistrationWinsAndStartsOnce()
    {
        // Static: the registry may outlive this function's frame until cleanup.
        static Counters c;
        // A static keeps its values between runs of the function, so the counts are set back to
        // zero.
        c = Counters{};
        PlainService *first = registry.put(std::make_unique<PlainService>(c, 1));
        PlainService *again = registry.put(std::make_unique<PlainService>(c, 2));
        QCOMPARE(first, again);
        QCOMPARE(registry.find<PlainService>()->value, 1);
        // The caller builds both objects before put() sees them, so 2 are created; the refused one
        // is destroyed at once and never started.
        QCOMPARE(c.created, 2);
        QCOMPARE(c.destroyed, 1); // the second instance was discarded
        QCOMPARE(c.started, 1);
    }

    void coroutineStartIsNotAwaited()
    {
        AsyncService *s = registry.put(std::make_unique<AsyncService>());
        // No event loop has run since put(), so the flag must still be false; QTRY_VERIFY then
        // runs the loop until the timer fires.
        QVERIFY(!s->finished);
        QTRY_VERIFY(s->finished);
    }

    void missingTypeFailsLookUp()
    {
        QVERIFY(!registry.isRegistered<NoStartHook>());
        QVERIFY(!registry.findOrNull<NoStartHook>());
        // An absent service can be met in two ways: findOrNull() gives null, while find() throws.
        QVERIFY_THROWS_EXCEPTION(app::ServiceNotFound, registry.find<NoStartHook>());
        registry.put(std::make_unique<NoStartHook>());
        QCOMPARE(registry.find<NoStartHook>()->value, 3);
    }

    void lazyFactoryRunsAtFirstLookUp()
    {
        // Static: the registry may outlive this function's frame until cleanup.
        static Counters c;
        c = Counters{};
        int factoryCalls = 0;
        registry.lazyPut<PlainService>([&]() {
            ++factoryCalls;
            return std::make_unique<PlainService>(c, 9);
        });
        // A lazy entry counts as registered before its object exists. Only the first find() runs
        // the factory and the start step; the second returns the same object.
        QVERIFY(registry.isRegistered<PlainService>());
        QCOMPARE(factoryCalls, 0);
        QCOMPARE(registry.find<PlainService>()->value, 9);
        QCOMPARE(registry.find<PlainService>()->value, 9);
        QCOMPARE(factoryCalls, 1);
        QCOMPARE(c.started, 1);
    }

    void tagsKeepEntriesApart()
    {
        // Static: the registry may outlive this function's frame until cleanup.
        static Counters c;
        c = Counters{};
        registry.put(std::make_unique<PlainService>(c, 1));
        // The first option makes the entry permanent; the tag gives it a place beside the untagged
        // one of the same type.
        registry.put(std::make_unique<PlainService>(c, 2), RegistryOptions{true, QStringLiteral("config_app")});
        QCOMPARE(registry.find<PlainService>()->value, 1);
        QCOMPARE(registry.find<PlainService>(QStringLiteral("config_app"))->value, 2);
        QVERIFY(registry.remove<PlainService>(QStringLiteral("config_app")));
        QVERIFY(!registry.isRegistered<PlainService>(QStringLiteral("config_app")));
        QVERIFY(registry.isRegistered<PlainService>());
    }

    // Only entries marked as not permanent belong to the current scope. Removing "route:2" touches
    // nothing; removing "route:1" drops "screen" and "lazy" and leaves the untagged entry.
    void routeEntriesLeaveWithTheirRoute()
    {
        static Counters permanent, scoped, lazy;
        permanent = scoped = lazy = Counters{};
        registry.setCurrentScope(QStringLiteral("route:1"));
        registry.put(std::make_unique<PlainService>(permanent, 1));
        registry.put(std::make_unique<PlainService>(scoped, 2), RegistryOptions{false, QStringLiteral("screen")});
        registry.lazyPut<PlainService>([&]() { return std::make_unique<PlainService>(lazy); },
                                       RegistryOptions{false, QStringLiteral("lazy")});
        registry.setCurrentScope(QString());

        registry.removeScope(QStringLiteral("route:2"));
        QVERIFY(registry.isRegistered<PlainService>(QStringLiteral("screen")));

        registry.removeScope(QStringLiteral("route:1"));
        QVERIFY(registry.isRegistered<PlainService>());
        QVERIFY(!registry.isRegistered<PlainService>(QStringLiteral("screen")));
        QVERIFY(!registry.isRegistered<PlainService>(QStringLiteral("lazy")));
        QCOMPARE(scoped.destroyed, 1);
        // Dropping a lazy entry that was never looked up must not run its factory.
        QCOMPARE(lazy.created, 0);
        QCOMPARE(permanent.destroyed, 0);
    }

    void asyncFactoryRegistersWhatItMade()
    {
        auto working = []() -> QCoro::Task<std::unique_ptr<NoStartHook>> { co_return std::make_unique<NoStartHook>(); };
        // waitFor() runs the event loop until the coroutine ends, so the entry can be checked
        // right after.
        QVERIFY(QCoro::waitFor(registry.putAsync<NoStartHook>(working)));
        QVERIFY(registry.isRegistered<NoStartHook>());
    }
};

TAVELO_TEST(ServiceRegistryTest)
#include "service_registry_test.moc"
