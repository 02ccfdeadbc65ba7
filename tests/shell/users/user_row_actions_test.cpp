// Which actions a user's card and a table row offer, by the list, the
// rights of the signed-in user and what the program has.
#include "tests/support/test_registry.h"

#include "app/modules/users/controllers/user_row_actions.h"

#include <QTest>

using namespace app;


namespace {

// Each named state changes one flag; another text, such as "active", leaves a validated, active,
// live user. A "deleted" user therefore stays validated and active, so its menu differs through
// the deletion alone.
User rowUser(const QString &state)
{
    User user;
    user.id = 42;
    user.nom = QStringLiteral("Camara");
    user.prenom = QStringLiteral("Fanta");
    user.isValide = state != QLatin1String("pending");
    user.statusCompte = state != QLatin1String("inactive");
    user.isDeleted = state == QLatin1String("deleted");
    return user;
}

// Text ids let the rows spell out the expected menus. The order is kept, so an entry in the wrong
// place fails as well as a missing one.
QStringList idsOf(const QList<UserRowActions::Action> &actions)
{
    QStringList ids;
    for (UserRowActions::Action action : actions)
        ids << UserRowActions::idOf(action);
    return ids;
}

} // namespace

// A menu is worked out from a user and a Context holding the mode, the rights and what is
// available. The tests fill both by hand, so no signed-in session is needed.
class UserRowActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rights: v(iew), e(dit), a(ctivate), d(elete another user). The card
    // menu and the row menu (view and edit are the row's own buttons).
    void menusByModeAndRights_data()
    {
        QTest::addColumn<UsersMode>("mode");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("timetable");
        QTest::addColumn<bool>("children");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("card");
        QTest::addColumn<QStringList>("row");
        // The full menu without the entries that depend on the case: emploi_temps, view_children
        // and validate_account.
        const QStringList all{"view", "edit", "toggle_status", "reset_password", "delete"};
        // Timetable and children are both available, yet neither entry shows: the users list
        // offers neither, whatever the program has.
        QTest::newRow("users, every right") << UsersMode::Users << "vead" << true << true << "active" << all
                                            << QStringList{"toggle_status", "reset_password", "delete"};
        QTest::newRow("teachers, every right, timetable route")
            << UsersMode::Enseignants << "vead" << true << false << "active"
            << QStringList{"view", "edit", "emploi_temps", "toggle_status", "reset_password", "delete"}
            << QStringList{"emploi_temps", "toggle_status", "reset_password", "delete"};
        // Only the state differs from the row above, and it adds one entry, placed just before
        // toggle_status.
        QTest::newRow("teachers, account awaiting validation")
            << UsersMode::Enseignants << "vead" << true << false << "pending"
            << QStringList{"view", "edit", "emploi_temps", "validate_account", "toggle_status", "reset_password", "delete"}
            << QStringList{"emploi_temps", "validate_account", "toggle_status", "reset_password", "delete"};
        QTest::newRow("teachers, no timetable screen in the program")
            << UsersMode::Enseignants << "vead" << false << false << "active" << all
            << QStringList{"toggle_status", "reset_password", "delete"};
        // The timetable is available here too but is not offered for a parent.
        QTest::newRow("parents with a source of children")
            << UsersMode::Parents << "vead" << true << true << "active"
            << QStringList{"view", "edit", "view_children", "toggle_status", "reset_password", "delete"}
            << QStringList{"view_children", "toggle_status", "reset_password", "delete"};
        QTest::newRow("parents without it") << UsersMode::Parents << "vead" << true << false << "active" << all
                                            << QStringList{"toggle_status", "reset_password", "delete"};
        // The activate right alone brings the delete entry, because on a deleted user that entry
        // is the restore one, as labelsFollowTheUser() shows.
        QTest::newRow("deleted user, activate only: restore")
            << UsersMode::Users << "a" << false << false << "deleted" << QStringList{"toggle_status", "delete"}
            << QStringList{"toggle_status", "delete"};
        // The counterpart of the row above: the right to delete does not allow a restore.
        QTest::newRow("deleted user, delete right only: nothing")
            << UsersMode::Users << "d" << false << false << "deleted" << QStringList{} << QStringList{};
        QTest::newRow("no right at all")
            << UsersMode::Users << "" << false << false << "active" << QStringList{} << QStringList{};
        // The view right is enough for the timetable, so the row has a menu even for someone who
        // can change nothing.
        QTest::newRow("view only, teachers") << UsersMode::Enseignants << "v" << true << false << "active"
                                             << QStringList{"view", "emploi_temps"} << QStringList{"emploi_temps"};
        // Without the activate right both validate_account and toggle_status are gone, though the
        // account is pending. reset_password is there with the edit right, while the view right
        // alone did not bring it in the row above.
        QTest::newRow("validation needs the activate right")
            << UsersMode::Users << "ve" << false << false << "pending" << QStringList{"view", "edit", "reset_password"}
            << QStringList{"reset_password"};
    }
    void menusByModeAndRights()
    {
        QFETCH(UsersMode, mode);
        QFETCH(QString, rights);
        QFETCH(bool, timetable);
        QFETCH(bool, children);
        QFETCH(QString, state);
        UserRowActions::Context context;
        context.mode = mode;
        // A letter missing from the text is a right refused, so the empty text refuses all four.
        context.canView = rights.contains(QLatin1Char('v'));
        context.canEdit = rights.contains(QLatin1Char('e'));
        context.canActivate = rights.contains(QLatin1Char('a'));
        // This right concerns the one user the menu is for, not deletion in general.
        context.canDeleteTarget = rights.contains(QLatin1Char('d'));
        context.timetableAvailable = timetable;
        context.childrenAvailable = children;
        const User user = rowUser(state);
        QTEST(idsOf(UserRowActions::cardMenu(user, context)), "card");
        QTEST(idsOf(UserRowActions::rowMenu(user, context)), "row");
        // Fetched by hand because QTEST only uses the column for its own comparison. rowHasMenu()
        // must agree with rowMenu(): true for a lone emploi_temps, false for an empty list.
        QFETCH(QStringList, row);
        QCOMPARE(UserRowActions::rowHasMenu(user, context), !row.isEmpty());
    }

    // The entries read as the user's state asks.
    void labelsFollowTheUser()
    {
        using A = UserRowActions::Action;
        // The action stays the same and only its label changes: Delete follows the deleted flag,
        // and ToggleStatus below follows the account's status.
        QCOMPARE(UserRowActions::labelKey(A::Delete, rowUser("active")), QStringLiteral("common_delete"));
        QCOMPARE(UserRowActions::labelKey(A::Delete, rowUser("deleted")), QStringLiteral("users_restore"));
        QCOMPARE(UserRowActions::labelKey(A::ToggleStatus, rowUser("active")), QStringLiteral("users_deactivate"));
        QCOMPARE(UserRowActions::labelKey(A::ToggleStatus, rowUser("inactive")), QStringLiteral("users_activate"));
    }
};

TAVELO_TEST(UserRowActionsTest)
#include "user_row_actions_test.moc"
