/*
 * Runs the start-up sequence with scripted steps that throw where a test asks, and a presenter
 * that collects the widgets instead of showing them. One test goes through the phases to the root
 * widget although a service and the service initializer fail, then compares the whole log. The
 * other makes the provider phase fail, gets the error screen and presses its restart button. Both
 * work on the shared service registry and one list of shown widgets, which are emptied before each
 * test.
 */
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/startup/bootstrap_app.h"
#include "app/startup/startup_sequence.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using app::ServiceRegistry;
using app::ServiceRow;
using app::StartupSequence;
using app::StartupSteps;

namespace {

// Three separate empty types, because the registry is asked by type what it holds.
struct ServiceA {};
struct ServiceB {};
struct ServiceC {};

// Makes a row whose run registers a T, or throws when fail is set. Only a guarded row gets
// isRegistered, the question that lets a second start skip it. The captures are copies, as the row
// runs after this function has returned.
template<class T>
ServiceRow row(const QString &name, bool guarded, bool silent = false, bool fail = false)
{
    ServiceRow r;
    r.typeName = name;
    if (guarded)
        r.isRegistered = []() { return ServiceRegistry::instance().isRegistered<T>(); };
    r.silent = silent;
    r.run = [fail, name]() -> QCoro::Task<> {
        if (fail)
            throw std::runtime_error("constructor failed");
        ServiceRegistry::instance().put(std::make_unique<T>());
        co_return;
    };
    return r;
}

// The object name is how the tests recognise the root among the shown widgets.
QWidget *root()
{
    auto *w = new QLabel(QStringLiteral("root"));
    w->setObjectName(QStringLiteral("testRoot"));
    return w;
}

} // namespace

class StartupSequenceTest : public QObject {
    Q_OBJECT
private:
    // Widgets in the order they were presented. They are kept alive here until the next init()
    // deletes them.
    QList<QWidget *> shown;
    StartupSequence::Presenter presenter()
    {
        return [this](QWidget *w) { shown << w; };
    }

private Q_SLOTS:
    void init()
    {
        ServiceRegistry::instance().clear();
        qDeleteAll(shown);
        shown.clear();
    }
    void cleanup() { ServiceRegistry::instance().clear(); }

    void phasesRunInOrderAndAFailingServiceIsSkipped()
    {
        QStringList order;
        StartupSteps steps;
        steps.initializeBase = [&]() -> QCoro::Task<> {
            order << QStringLiteral("base");
            co_return;
        };
        // The row that throws sits in the middle: ServiceC being registered shows that the phase
        // goes on after a failure.
        steps.serviceRows = []() {
            return std::vector<ServiceRow>{row<ServiceA>(QStringLiteral("ServiceA"), false),
                                           row<ServiceB>(QStringLiteral("ServiceB"), true, false, true),
                                           row<ServiceC>(QStringLiteral("ServiceC"), true)};
        };
        steps.providersAndRepositories = [&]() -> QCoro::Task<> {
            order << QStringLiteral("providers");
            co_return;
        };
        // The co_return is not reached, but it makes the lambda a coroutine, so the exception
        // comes out where the task is awaited and not at the call.
        steps.serviceInitializer = []() -> QCoro::Task<> {
            throw std::runtime_error("no default app instance");
            co_return;
        };
        steps.makeRoot = &root;
        StartupSequence sequence(presenter(), steps);
        QCoro::waitFor(sequence.run());

        QCOMPARE(shown.size(), 2);
        QVERIFY(qobject_cast<app::BootstrapApp *>(shown.first()));
        QCOMPARE(shown.last()->objectName(), QStringLiteral("testRoot"));
        QCOMPARE(order, (QStringList{"base", "providers"}));
        QVERIFY(ServiceRegistry::instance().isRegistered<ServiceA>());
        QVERIFY(!ServiceRegistry::instance().isRegistered<ServiceB>());
        QVERIFY(ServiceRegistry::instance().isRegistered<ServiceC>());

        const QStringList expected{
            QStringLiteral("🚀 Démarrage de l'application Tavelo..."),
            QStringLiteral("📦 Phase 1: Initialisation de base..."),
            QStringLiteral("✅ Phase 1 terminée"),
            QStringLiteral("⚙️ Phase 2: Initialisation des services..."),
            QStringLiteral("✅ ServiceA initialisé"),
            QStringLiteral("⚠️ ServiceB non disponible: constructor failed"),
            QStringLiteral("✅ ServiceC initialisé"),
            QStringLiteral("✅ Phase 2 terminée"),
            QStringLiteral("🔧 Phase 3: Initialisation des providers et repositories..."),
            QStringLiteral("✅ Phase 3 terminée"),
            QStringLiteral("✅ Application Tavelo démarrée avec succès")};
        // The whole list is compared, so an extra line fails too: the initializer's exception
        // neither stops the start nor leaves a line.
        QCOMPARE(sequence.logLines(), expected);
    }

    void phaseErrorShowsErrorScreenAndRestartRecovers()
    {
        int providerRuns = 0;
        int aRuns = 0;
        StartupSteps steps;
        steps.serviceRows = [&]() {
            ServiceRow a = row<ServiceA>(QStringLiteral("ServiceA"), true);
            // Copied before the member is overwritten; a wrapper that called a.run would call
            // itself.
            auto run = a.run;
            a.run = [&aRuns, run]() -> QCoro::Task<> {
                ++aRuns;
                co_await run();
            };
            ServiceRow silent = row<ServiceB>(QStringLiteral("ServiceB"), true, true);
            return std::vector<ServiceRow>{a, silent};
        };
        steps.providersAndRepositories = [&]() -> QCoro::Task<> {
            // Fails on the first start only, so the restart can get through.
            if (++providerRuns == 1)
                throw std::runtime_error("provider failed");
            co_return;
        };
        steps.makeRoot = &root;
        StartupSequence sequence(presenter(), steps);
        QCoro::waitFor(sequence.run());

        auto *error = qobject_cast<app::ErrorApp *>(shown.last());
        QVERIFY(error);
        QCOMPARE(error->findChild<QLabel *>(QStringLiteral("startupErrorText"))->text(),
                 QStringLiteral("Erreur de démarrage"));
        // The one exception is logged twice, by its phase and by the start as a whole.
        QVERIFY(sequence.logLines().contains(QStringLiteral("❌ Erreur en Phase 3: provider failed")));
        QVERIFY(sequence.logLines().contains(QStringLiteral("❌ Erreur critique lors du démarrage: provider failed")));

        // "Redémarrer": the start-up screen again, then the root; the guarded
        // service is not made twice.
        const int before = shown.size();
        QTest::mouseClick(error->findChild<QPushButton *>(QStringLiteral("startupRestartButton")), Qt::LeftButton);
        // The restart may end after the click has returned, so the count is waited for.
        QTRY_COMPARE(shown.size(), before + 2);
        QVERIFY(qobject_cast<app::BootstrapApp *>(shown.at(before)));
        QCOMPARE(shown.last()->objectName(), QStringLiteral("testRoot"));
        // The registry still holds ServiceA from the first start, so its guard answers true and
        // the counter stays at 1.
        QCOMPARE(aRuns, 1);
        QVERIFY(sequence.logLines().contains(QStringLiteral("ℹ️ ServiceA déjà enregistré")));
        // ServiceB is guarded and already there too, but its row is silent, so skipping it writes
        // no line.
        QVERIFY(!sequence.logLines().contains(QStringLiteral("ℹ️ ServiceB déjà enregistré")));
    }
};

TAVELO_TEST(StartupSequenceTest)
#include "startup_sequence_test.moc"
