// The role-name rules the users service and the users screens share.
#include "tests/support/test_registry.h"

#include "app/services/users/user_role_names.h"

#include <QTest>

using namespace app;

namespace {

// Pins down how UserRoleNames reads role names: keeping a user under a filter, classifying a
// label, and answering for candidate, platform and reserved names. Two of the tests are table
// driven: QtTest runs the slot ending in _data first, then the slot of the same name once per row.
// In the filter test each row is turned into a User, and into either the sample role list or an
// empty one, before the call. In both tables "-" stands for an absent value.
User userWith(std::optional<qint64> roleId, std::optional<UserRole> role, std::optional<QString> label)
{
    User user;
    user.roleId = roleId;
    user.role = role;
    user.roleLabel = std::move(label);
    return user;
}

QList<QVariantMap> sampleRoles()
{
    // The ids come as number, numeric text and plain text on purpose. "Teacher assistant" holds
    // the word teacher, but its id "x" cannot equal a user's role id, so no user is kept through
    // it.
    return {{{"id", 2}, {"nom", "Enseignant titulaire"}},
            {{"id", "3"}, {"nom", "Parent"}},
            {{"id", 4}, {"nom", "Comptable"}},
            {{"id", "x"}, {"nom", "Teacher assistant"}}};
}

} // namespace

class UserRoleNamesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A role filter keeps a user through the role list (its role id), else
    // through its own classified role or label.
    void roleFilters_data()
    {
        // Role id 0: none; role and label "-": none.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("withRoles");
        QTest::addColumn<qint64>("roleId");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("kept");
        // The user has no role and no label, so only role id 2, "Enseignant titulaire", can keep
        // it.
        QTest::newRow("id of a role whose name holds the filter") << "enseignant" << true << qint64(2) << "-" << "-" << true;
        // "Teacher" does not contain "enseignant": the two names have to be treated as
        // equivalents.
        QTest::newRow("label in the other language") << "enseignant" << true << qint64(0) << "-" << "Teacher" << true;
        QTest::newRow("label containing teacher") << "enseignant" << true << qint64(0) << "-" << "Head teacher" << true;
        // Role id 9 is not in the sample list, so the user's own role decides.
        QTest::newRow("classified role equivalent") << "teacher" << true << qint64(9) << "teacher" << "-" << true;
        QTest::newRow("role id of another role") << "enseignant" << true << qint64(4) << "-" << "Comptable" << false;
        QTest::newRow("role id given as text in the list") << "parent" << true << qint64(3) << "-" << "-" << true;
        // An empty list switches the filter off: an accountant passes the filter "parent".
        QTest::newRow("no role list keeps everyone") << "parent" << false << qint64(4) << "-" << "Comptable" << true;
        // No sample role name holds "surveillant", so the label alone separates this row from the
        // next.
        QTest::newRow("list without a match, label decides")
            << "surveillant" << true << qint64(4) << "-" << "Surveillant général" << true;
        QTest::newRow("list without a match, nothing matches")
            << "surveillant" << true << qint64(4) << "-" << "Comptable" << false;
    }
    void roleFilters()
    {
        QFETCH(QString, filter);
        QFETCH(bool, withRoles);
        QFETCH(qint64, roleId);
        QFETCH(QString, role);
        QFETCH(QString, label);
        QFETCH(bool, kept);
        const QList<QVariantMap> roles = withRoles ? sampleRoles() : QList<QVariantMap>();
        // Only the text "teacher" becomes a role here; a row with another role name would silently
        // run without one until this mapping is extended.
        const User user = userWith(roleId ? std::optional<qint64>(roleId) : std::nullopt,
                                   role == QLatin1String("teacher") ? std::optional<UserRole>(UserRole::teacher)
                                                                    : std::nullopt,
                                   label == QLatin1String("-") ? std::nullopt : std::optional<QString>(label));
        QCOMPARE(UserRoleNames::userMatchesFilter(user, filter, roles), kept);
    }

    // The classification of a label: exact names, then the words it holds;
    // "admin" inside a label only for the list reading.
    void classification_data()
    {
        QTest::addColumn<QString>("label");
        // "store" is the result of classify() with its default second argument, "list" the result
        // with true.
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("list");
        QTest::newRow("exact admin") << " Administrateur " << "admin" << "admin";
        // Not an exact name, so the default reading gives nothing, while the list reading finds
        // "admin" inside.
        QTest::newRow("two words") << "super admin" << "-" << "admin";
        QTest::newRow("adjoint") << "Administrateur adjoint" << "-" << "admin";
        QTest::newRow("teacher inside") << "Professeur enseignant" << "teacher" << "teacher";
        QTest::newRow("parent inside") << "Parent d'élève" << "parent" << "parent";
        QTest::newRow("student") << "Élève" << "student" << "student";
        // Neither reading gives this name a role, although isReservedRoleName() knows it.
        QTest::newRow("founder") << "fondateur" << "-" << "-";
        QTest::newRow("empty") << "  " << "-" << "-";
    }
    void classification()
    {
        QFETCH(QString, label);
        QFETCH(QString, store);
        QFETCH(QString, list);
        const auto name = [](std::optional<UserRole> r) { return r ? userRoleName(*r) : QStringLiteral("-"); };
        QCOMPARE(name(UserRoleNames::classify(label)), store);
        QCOMPARE(name(UserRoleNames::classify(label, true)), list);
    }

    // The names a local filter looks for, and who works across
    // establishments.
    void candidatesAndPlatformLabels()
    {
        // QStringList equality depends on order, so the order of the candidates is checked too.
        QCOMPARE(UserRoleNames::localCandidates(QStringLiteral(" Admin ")),
                 (QStringList{"admin", "administrateur", "superadmin", "super admin"}));
        QCOMPARE(UserRoleNames::localCandidates(QStringLiteral("Teacher")), (QStringList{"teacher", "enseignant"}));
        QCOMPARE(UserRoleNames::localCandidates(QStringLiteral("parent")), QStringList{"parent"});
        QVERIFY(UserRoleNames::isPlatformStaffLabel(QStringLiteral(" BRINDEL ")));
        QVERIFY(!UserRoleNames::isPlatformStaffLabel(QStringLiteral("superadmin")));
        QVERIFY(!UserRoleNames::isPlatformStaffLabel(std::nullopt));
        // "superadmin" passes here but fails the staff check above; "brindel" passes both.
        for (const char *label : {"brindel", " Super Admin ", "superadmin"})
            QVERIFY2(UserRoleNames::isPlatformAdminLabel(QString::fromUtf8(label)), label);
        QVERIFY(!UserRoleNames::isPlatformAdminLabel(QStringLiteral("admin")));
        QVERIFY(UserRoleNames::isReservedRoleName(QStringLiteral(" Fondateur")));
        QVERIFY(!UserRoleNames::isReservedRoleName(QStringLiteral("Enseignant")));
    }
};

// The include below is needed because a Q_OBJECT class defined in a .cpp file takes its moc code
// from there, after the class.
TAVELO_TEST(UserRoleNamesTest)
#include "user_role_names_test.moc"
