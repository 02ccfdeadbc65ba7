/*
 * Checks how permission keys become on/off flags after a refresh. A session is signed in against a
 * fake back end holding a chosen set of rights, then moved into the process-wide ServiceRegistry,
 * where the code under test finds it. Results are read back from QProperty targets or from the
 * PermissionFlags returned. Order matters: rights are scripted before sign-in, and the registry is
 * cleared after each case so that the case without a session really has none.
 */
#include "tests/services/session_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/services/permissions/parametres_permissions_refresh.h"
#include "app/services/permissions/permission_service.h"

#include <QProperty>

#include <stdexcept>

using namespace app;

namespace {

using Flags = QList<bool>;

// Targets holding `before`, refreshed for `keys`; the values after.
Flags refreshed(const QStringList &keys, const Flags &before)
{
    // The targets are raw pointers, so this vector keeps the properties alive. When it grows it
    // moves only the unique_ptrs, and the addresses already handed out stay valid.
    std::vector<std::unique_ptr<QProperty<bool>>> owned;
    QList<QProperty<bool> *> targets;
    for (bool value : before) {
        owned.push_back(std::make_unique<QProperty<bool>>(value));
        targets << owned.back().get();
    }
    QCoro::waitFor(refreshJwtPermissionFlags(keys, targets));
    Flags after;
    for (const auto *target : targets)
        after << target->value();
    return after;
}

} // namespace

class PermissionFlagsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ServiceRegistry::instance().clear(); }

    void grantsWhatTheSessionHolds_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<bool>("fullAccess");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<Flags>("before");
        QTest::addColumn<Flags>("after");
        const QStringList classe{"afficher_classe", "créer_classe", "modifier_classe", "supprimer_classe"};
        // Flags match keys by position: the two held keys turn on, and the last two, shown before,
        // are switched off.
        QTest::newRow("create but not delete") << QStringList{"afficher_classe", "créer_classe"} << false << classe
                                               << Flags{false, false, true, true} << Flags{true, true, false, false};
        // Full access grants even a key that is not listed as held, but the blank key in the
        // middle still goes from true to false.
        QTest::newRow("full access") << QStringList{} << true << QStringList{"afficher_classe", "", "supprimer_x"}
                                     << Flags{false, true, false} << Flags{true, false, true};
        // An empty list without full access counts as not knowing, not as a refusal, so the old
        // flags survive.
        QTest::newRow("knows nothing: shown rights stay") << QStringList{} << false << classe
                                                          << Flags{true, false, true, false}
                                                          << Flags{true, false, true, false};
        QTest::newRow("exact comparison") << QStringList{"Afficher_classe"} << false << QStringList{"afficher_classe"}
                                          << Flags{true} << Flags{false};
    }
    void grantsWhatTheSessionHolds()
    {
        QFETCH(QStringList, held);
        QFETCH(bool, fullAccess);
        sessiontest::SessionFixture f;
        f.routes->state().permissions = held;
        f.routes->state().fullAccess = fullAccess;
        f.connect();
        f.start();
        QCOMPARE(f.signIn().value("success").toBool(), true);
        // This empties the fixture's session pointer, so f.session must not be used after this
        // line.
        ServiceRegistry::instance().put<JwtApiService>(std::move(f.session));
        QFETCH(QStringList, keys);
        QFETCH(Flags, before);
        QTEST(refreshed(keys, before), "after");
        // The refresh asked the back end.
        QVERIFY(f.backend.count(QStringLiteral("GET"), QStringLiteral("/auth/me/permissions")) >= 1);
    }

    void withoutSessionEveryRightIsWithdrawn()
    {
        QCOMPARE(refreshed({"afficher_classe", "créer_classe"}, {true, true}), (Flags{false, false}));
        QCOMPARE(PermissionService().flagsOf(QStringLiteral("classe")), PermissionFlags{});
    }

    void lengthsMustMatch()
    {
        // Alternating values make a partial write visible: granting all or withdrawing all before
        // the length check would change some of them.
        QProperty<bool> a(true), b(false), c(true), d(false);
        bool thrown = false;
        try {
            // Both the call and the wait sit inside the try, so the exception is caught whichever
            // of them raises it.
            auto task = refreshJwtPermissionFlags({"x", "y", "z"}, {&a, &b, &c, &d});
            QCoro::waitFor(std::move(task));
        } catch (const std::invalid_argument &e) {
            thrown = QString::fromUtf8(e.what()) == QStringLiteral("keys et targets doivent avoir la même longueur");
        }
        QVERIFY(thrown);
        QCOMPARE((Flags{a.value(), b.value(), c.value(), d.value()}), (Flags{true, false, true, false}));
    }

    void serviceFlagsOfAResource()
    {
        sessiontest::SessionFixture f;
        f.routes->state().permissions = {"afficher_groupe", "modifier_groupe"};
        f.connect();
        f.start();
        QCOMPARE(f.signIn().value("success").toBool(), true);
        ServiceRegistry::instance().put<JwtApiService>(std::move(f.session));
        PermissionService service;
        const PermissionFlags flags = QCoro::waitFor(service.refreshFlags(QStringLiteral("groupe"), {}));
        // The flags follow the order of keysOf() below, so holding the first and third keys gives
        // true, false, true, false.
        QCOMPARE(flags, (PermissionFlags{true, false, true, false}));
        QVERIFY(flags.exportData());
        QVERIFY(!service.has(QString()));
        QCOMPARE(PermissionFlags::keysOf(QStringLiteral("groupe")),
                 (QStringList{"afficher_groupe", "créer_groupe", "modifier_groupe", "supprimer_groupe"}));
    }
};

TAVELO_TEST(PermissionFlagsTest)
#include "permission_flags_test.moc"
