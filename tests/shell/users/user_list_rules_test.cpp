// The rules of the users lists: which loaded users a list keeps (role,
// state, search, the platform's own staff), the figures, the card columns
// and the footer's range.
#include "tests/support/test_registry.h"

#include "app/modules/users/controllers/user_list_rules.h"

#include <QTest>

using namespace app;

namespace {

// The id is a QVariant so that a role can carry it as a number or as text, the two forms the role
// filter has to match.
QVariantMap listRole(const QVariant &id, const QString &nom)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("nom"), nom}};
}

// Builds a user with up to three signs of a role: label, role id and classified role. What is not
// passed stays nullopt, so a case can leave a single route to a match. The account flags keep
// their defaults, which the state cases take as active, validated and not deleted.
User listUser(std::optional<QString> label, std::optional<qint64> roleId = std::nullopt,
              std::optional<UserRole> role = std::nullopt)
{
    User user;
    user.id = 9;
    user.nom = QStringLiteral("Bah");
    user.prenom = QStringLiteral("Oumar");
    user.roleLabel = std::move(label);
    user.roleId = roleId;
    user.role = role;
    return user;
}

} // namespace

// The rules are called directly on plain values, without a controller or a database, so each case
// depends only on the user, filters and roles it builds.
class UserListRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A role filter keeps a user through the loaded role its role id names,
    // its classified role or its label; without loaded roles it keeps all.
    void roleFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QVariantList>("roles");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("roleId");
        QTest::addColumn<bool>("kept");
        // Role 3 has its id as text and the others as numbers. The names are longer or cased
        // differently than the filters, so equality alone would not match them.
        const QVariantList school{listRole(2, "Enseignant titulaire"), listRole(QStringLiteral("3"), "Comptable"),
                                  listRole(4, "Secrétaire"), listRole(7, "Parent d'élève")};
        // Role id 0 means none here, so only the label can match, and it is in English while the
        // filter is in French.
        QTest::newRow("teacher label, French filter") << "enseignant" << school << "Teacher" << qint64(0) << true;
        // With no label, the match has to go from role id 2 to "Enseignant titulaire", which
        // contains the filter.
        QTest::newRow("role id of a role whose name holds the filter")
            << "enseignant" << school << "" << qint64(2) << true;
        QTest::newRow("role id given as text") << "comptable" << school << "" << qint64(3) << true;
        QTest::newRow("label holding the English name") << "enseignant" << school << "Senior teacher" << qint64(0)
                                                        << true;
        // Both the label and role 4 say "Secrétaire", so no route leads to the filter and the user
        // is dropped.
        QTest::newRow("another role") << "comptable" << school << "Secrétaire" << qint64(4) << false;
        // The same user and filter as the row above, kept only because the role list is empty.
        QTest::newRow("no role loaded: every user") << "comptable" << QVariantList{} << "Secrétaire" << qint64(4)
                                                    << true;
        QTest::newRow("names differ in case only") << "parent d'élève" << school << "" << qint64(7) << true;
        // Role id 99 is not among the loaded roles. A failed lookup in a filled list does not keep
        // the user, unlike an empty list.
        QTest::newRow("unknown label, unknown role id") << "enseignant" << school << "Gardien" << qint64(99) << false;
    }
    void roleFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QVariantList, roles);
        QFETCH(QString, label);
        QFETCH(qint64, roleId);
        // A test column holds the roles as a QVariantList, while passes() takes maps, so they are
        // unpacked here.
        QList<QVariantMap> maps;
        for (const QVariant &role : roles)
            maps << role.toMap();
        UserListRules::Filters filters;
        filters.roleFilter = filter;
        // The empty text and the 0 of the rows become nullopt, so that the rule meets a missing
        // label or id, not an empty label or a role numbered 0.
        const User user = listUser(label.isEmpty() ? std::nullopt : std::optional<QString>(label),
                                   roleId ? std::optional<qint64>(roleId) : std::nullopt);
        QTEST(UserListRules::passes(user, filters, maps), "kept");
    }

    // The platform's own staff never shows, by label or by role id.
    void platformStaffNeverShows()
    {
        // Upper case and outer spaces check that the staff role's name is matched without regard
        // to either.
        const QList<QVariantMap> roles{listRole(5, QStringLiteral("  BRINDEL ")), listRole(6, QStringLiteral("Admin"))};
        // No filter is set, so a user hidden below is hidden by the staff rule alone.
        UserListRules::Filters none;
        QVERIFY(!UserListRules::passes(listUser(QStringLiteral(" Brindel  ")), none, {}));
        QVERIFY(!UserListRules::passes(listUser(std::nullopt, 5), none, roles));
        // Goes through the role list like the line above but ends on an ordinary role, so having a
        // role id is not what hides a user.
        QVERIFY(UserListRules::passes(listUser(std::nullopt, 6), none, roles));
    }

    // States: "Valide" active, validated, live; "En attente" never a
    // deleted user; no state filter hides the deleted unless asked.
    void stateFilters_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("showDeleted");
        QTest::addColumn<QString>("kept");
        // a: active validated, i: inactive, p: awaiting validation, d: deleted (pending too)
        QTest::newRow("none") << "" << false << "aip";
        QTest::newRow("none, deleted shown") << "" << true << "aipd";
        QTest::newRow("Valide") << "Valide" << false << "a";
        QTest::newRow("Desactive") << "Desactive" << false << "i";
        // Deleted users are asked for, and "d" awaits validation too, yet only "p" is kept.
        QTest::newRow("En attente") << "En attente" << true << "p";
        QTest::newRow("Supprimer") << "Supprimer" << true << "d";
    }
    void stateFilters()
    {
        QFETCH(QString, status);
        QFETCH(bool, showDeleted);
        QFETCH(QString, kept);
        User active = listUser(QStringLiteral("Admin"));
        User inactive = active;
        inactive.statusCompte = false;
        User pending = active;
        pending.isValide = false;
        // Copied from the pending user, not the active one, so it is both deleted and unvalidated.
        // The "En attente" row needs this to show that deletion counts first.
        User deleted = pending;
        deleted.isDeleted = true;
        UserListRules::Filters filters;
        filters.statusFilter = status;
        filters.showDeleted = showDeleted;
        QString found;
        // The letters are added in this order, so the expected texts must follow it: "aipd", not
        // "adip".
        const QList<QPair<QChar, User>> users{{'a', active}, {'i', inactive}, {'p', pending}, {'d', deleted}};
        for (const auto &[letter, user] : users)
            if (UserListRules::passes(user, filters, {}))
                found += letter;
        QCOMPARE(found, kept);
    }

    void searchLooksIntoNamesContactsAndFullName()
    {
        User user = listUser(QStringLiteral("Admin"));
        user.email = QStringLiteral("oumar.bah@horizon.gn");
        user.telephone = QStringLiteral("622001122");
        // Each text has its own target: "oumar b" spans first name and name, so neither field
        // holds it alone; "horizon" is in the e-mail; "0011" lies inside 622001122; "bah" is the
        // name.
        for (const char *text : {"oumar b", "HORIZON", "0011", "bah"}) {
            UserListRules::Filters filters;
            // The search text is handed over already in lower case, as it would be wrong to read
            // this test as proof that passes() lowers it.
            filters.search = QString::fromLatin1(text).toLower();
            QVERIFY2(UserListRules::passes(user, filters, {}), text);
        }
        UserListRules::Filters other;
        other.search = QStringLiteral("diallo");
        QVERIFY(!UserListRules::passes(user, other, {}));
    }

    // The back end's total wins; the shares are of the loaded users.
    void figures()
    {
        User a = listUser(QStringLiteral("Admin"));
        User b = a;
        User c = a;
        c.statusCompte = false;
        // Three users are loaded against a total of 57. Two active of three give 67% and one gives
        // 33%; taken over 57, the first share would be about 4%.
        const UserListRules::Stats stats = UserListRules::statsOf({a, b, c}, 57);
        QCOMPARE(stats.total, qint64(57));
        QCOMPARE(stats.active, 2);
        QCOMPARE(UserListRules::percentText(stats.activeShare), QStringLiteral("67%"));
        QCOMPARE(stats.inactive, 1);
        QCOMPARE(UserListRules::percentText(stats.inactiveShare), QStringLiteral("33%"));
        QCOMPARE(stats.deleted, 0);
        // With no user loaded the share has nothing to divide by and must still read 0%.
        const UserListRules::Stats empty = UserListRules::statsOf({}, 0);
        QCOMPARE(empty.total, qint64(0));
        QCOMPARE(UserListRules::percentText(empty.activeShare), QStringLiteral("0%"));
    }

    // Cards of 300 to 400 px with 16 px between them, 1 to 8 of them.
    void cardColumns_data()
    {
        // A number n of columns needs 300n + 16(n - 1) px: two need 616, three 932, four 1248. One
        // pixel less, 615, falls back to one column.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("phone") << 366 << 1;
        QTest::newRow("one short of two") << 615 << 1;
        QTest::newRow("two") << 616 << 2;
        QTest::newRow("three") << 932 << 3;
        QTest::newRow("four") << 1248 << 4;
        // Nine cards would need 2828 px and so would fit here: the limit of eight already applies
        // at this width.
        QTest::newRow("eight") << 2897 << 8;
        QTest::newRow("never more than eight") << 6000 << 8;
        // Even without any width the answer is one column, never zero.
        QTest::newRow("nothing") << 0 << 1;
    }
    void cardColumns()
    {
        QFETCH(int, width);
        QTEST(UserListRules::cardColumns(width), "columns");
    }

    void footerRange()
    {
        // An empty list reads 0 to 0, not 1 to 0.
        QCOMPARE(UserListRules::rangeOf(1, 30, 0).from, qint64(0));
        QCOMPARE(UserListRules::rangeOf(1, 30, 0).to, qint64(0));
        // Page 4 of 30 starts at 3 × 30 + 1 = 91. A full page would end at 120, so the end is cut
        // to the total, 95.
        QCOMPARE(UserListRules::rangeOf(4, 30, 95).from, qint64(91));
        QCOMPARE(UserListRules::rangeOf(4, 30, 95).to, qint64(95));
        QCOMPARE(UserListRules::rangeOf(1, 30, 95).to, qint64(30));
    }
};

TAVELO_TEST(UserListRulesTest)
#include "user_list_rules_test.moc"
