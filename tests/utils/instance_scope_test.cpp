// Establishment, class and group scopes of the signed-in user.
#include "app/data/instance_scope.h"
#include "tests/support/test_registry.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <stdexcept>

using namespace app;

namespace {

// Stands in for the signed-in session with values the tests set directly. The fail switch makes
// all three calls throw, to show what the scope functions do when the session cannot be read.
class FakeSession : public ScopeSession
{
public:
    std::optional<qint64> instanceId;
    // No value means the user is not restricted, while an empty list means nothing is allowed. The
    // same holds for groupes.
    std::optional<QList<qint64>> classes;
    std::optional<QList<qint64>> groupes;
    bool fail = false;

    std::optional<qint64> signedInUserInstanceId() const override
    {
        if (fail)
            throw std::runtime_error("session en panne");
        return instanceId;
    }
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override
    {
        // This is a coroutine, so the exception is kept in the task and comes out where the task
        // is awaited, not at the call.
        if (fail)
            throw std::runtime_error("table illisible");
        co_return classes;
    }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override
    {
        if (fail)
            throw std::runtime_error("table illisible");
        co_return groupes;
    }
};

Classe classe(const char *id, const char *instance)
{
    Classe c;
    c.id = QString::fromUtf8(id);
    c.instanceId = instance ? std::optional<QString>(QString::fromUtf8(instance)) : std::nullopt;
    return c;
}

// Lets a plain test slot wait for a coroutine: waitFor() runs an event loop until the task is done
// and hands back its result.
template<typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

QStringList ids(const QList<Classe> &classes)
{
    QStringList out;
    for (const Classe &c : classes)
        out << c.id.value_or(QString());
    return out;
}

} // namespace

class InstanceScopeTest : public QObject
{
    Q_OBJECT

private:
    FakeSession m_session;
    // Covers the odd cases: an establishment with blanks around it, one that is not a number, none
    // at all, a class id that is not a number, and a class of establishment 7.
    const QList<Classe> m_classes{classe("1", " 12 "), classe("2", "12a"), classe("3", nullptr), classe("x", "12"),
                                  classe("5", "7")};

private slots:
    // Runs after each test, even a failed one, so the global session pointer does not carry over
    // to the next test.
    void cleanup() { setScopeSession(nullptr); }

    void signedOut()
    {
        QVERIFY(!currentUserInstanceId());
        QVERIFY(!hasScopedInstance());
        // Without a session the two filters differ: the establishment filter keeps nothing, the
        // user filter keeps everything.
        QVERIFY(filterClassesForCurrentInstance(m_classes).isEmpty());
        QCOMPARE(run(filterClassesForScopedUser(m_classes)).size(), m_classes.size());
        QCOMPARE(*resolveInstanceId(7), 7);
    }

    void currentEstablishment()
    {
        m_session.instanceId = 12;
        setScopeSession(&m_session);
        QCOMPARE(*currentUserInstanceId(), 12);
        // Blanks around the establishment are ignored but 12a is not read as 12. Class x stays, as
        // its own id plays no part here.
        QCOMPARE(ids(filterClassesForCurrentInstance(m_classes)), (QStringList{"1", "x"}));
        QCOMPARE(ids(filterClassesForCurrentInstance(m_classes, 7)), QStringList{"5"});
        QVERIFY(belongsToInstance(QStringLiteral(" 12 "), 12));
        QVERIFY(!belongsToInstance(std::nullopt, 12));
        const std::function<std::optional<QString>(const Classe &)> instanceOf = [](const Classe &c) {
            return c.instanceId;
        };
        QCOMPARE(filterByInstance(m_classes, instanceOf, 7).size(), 1);
    }

    void restrictedUser()
    {
        m_session.classes = QList<qint64>{1, 5};
        m_session.groupes = std::nullopt;
        setScopeSession(&m_session);
        // The user filter goes by class id alone: class 5 is kept although it belongs to
        // establishment 7.
        QCOMPARE(ids(run(filterClassesForScopedUser(m_classes))), (QStringList{"1", "5"}));
        const QList<GroupeInfo> groupes{GroupeInfo{1, QStringLiteral("A")}, GroupeInfo{std::nullopt, QStringLiteral("B")}};
        // Without a restriction even the group that has no id is kept; once a list applies, below,
        // it drops out because it cannot be in it.
        QCOMPARE(run(filterGroupeInfosForScopedUser(groupes)).size(), 2);

        m_session.classes = QList<qint64>{};
        m_session.groupes = QList<qint64>{1};
        QVERIFY(run(filterClassesForScopedUser(m_classes)).isEmpty());
        const QList<GroupeInfo> kept = run(filterGroupeInfosForScopedUser(groupes));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(*kept.first().nom, QStringLiteral("A"));
    }

    void failingSessionMeansNoRestriction()
    {
        m_session.fail = true;
        setScopeSession(&m_session);
        QVERIFY(!currentUserInstanceId());
        // Must be declared before the call that logs it, with the exact text; the test also fails
        // if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "⚠️ Périmètre de classes indisponible - table illisible");
        QCOMPARE(run(filterClassesForScopedUser(m_classes)).size(), m_classes.size());
        QTest::ignoreMessage(QtWarningMsg, "⚠️ Périmètre de groupes indisponible - table illisible");
        QVERIFY(!run(currentUserScopedGroupeIds()));
        // The session object is shared by all tests of the class, so the switch is put back.
        m_session.fail = false;
    }
};

TAVELO_TEST(InstanceScopeTest)
#include "instance_scope_test.moc"
