// The user form's state: what a save sends of the class and group
// assignments (groups hang on classes; an edit whose stored classes could
// not be read leaves them alone) and the teachers' and parents' checks.
#include "tests/support/test_registry.h"

#include "app/modules/users/controllers/user_form.h"

#include <QTest>

using namespace app;


namespace {

// The record the edit cases load. Its role id and nbreEcole are read back out of the form later,
// while profession is left unset so that a missing value can be followed through as well.
User editedTeacher()
{
    User user;
    user.id = 501;
    user.nom = QStringLiteral("Sylla");
    user.prenom = QStringLiteral("Aïssatou");
    user.email = QStringLiteral("a.sylla@horizon.gn");
    user.telephone = QStringLiteral("622000501");
    user.roleId = 2;
    user.nbreEcole = 2;
    return user;
}

// Writes an optional list as text so that one column can tell "send nothing" from "send an empty
// list": nullopt gives "none", an empty list gives "[]", and 3 then 5 gives "[3,5]". The order is
// kept, so it is compared too.
QString listText(const std::optional<QList<qint64>> &ids)
{
    if (!ids)
        return QStringLiteral("none");
    QStringList parts;
    for (qint64 id : *ids)
        parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

// Every test builds its own UserForm, drives it through its setters, and reads the outcome from
// input() or errorOf(), so no state passes from one test to the next.
class UserFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What reaches the service for each way the assignments stand.
    void assignmentsSent_data()
    {
        // Qt Test runs this function first, then assignmentsSent() once per row. The column names
        // must match the names fetched there.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("classes");
        QTest::addColumn<QString>("groupes");
        // c: create; e: edit; C/G: stored classes/groups read (3,5 / 9);
        // c!/g!: reading them failed; t<n>: tick class n; g<n>: tick group n
        QTest::newRow("creation, nothing ticked") << "c" << "[]" << "[]";
        // Group 9 is ticked but no class is, so it is left out of what is sent.
        QTest::newRow("creation, groups without a class") << "c g9" << "[]" << "[]";
        QTest::newRow("creation, class then group") << "c t3 g9" << "[3]" << "[9]";
        QTest::newRow("edit, both read") << "e C G" << "[3,5]" << "[9]";
        QTest::newRow("edit, classes unreadable") << "e c! G" << "none" << "none";
        // The failed read held both lists back. Ticking class 7 makes the class list known again,
        // so [7] goes out, and the stored group 9, which was read, goes with it.
        QTest::newRow("edit, classes unreadable then ticked") << "e c! G t7" << "[7]" << "[9]";
        // The dependence runs one way: an unread group list does not hold the classes back.
        QTest::newRow("edit, groups unreadable") << "e C g!" << "[3,5]" << "none";
        // Ticking is a toggle, so t3 and t5 remove the two stored classes. The result is an empty
        // list that is sent, not "none", and group 9 falls with its classes.
        QTest::newRow("edit, last class unticked") << "e C G t3 t5" << "[]" << "[]";
        QTest::newRow("edit, nothing read yet") << "e" << "none" << "none";
    }
    void assignmentsSent()
    {
        QFETCH(QString, steps);
        UserForm form(UsersMode::Enseignants);
        // Steps run from left to right. The exact words are compared before the prefixes: "g!"
        // would otherwise reach the toggle branch, where "!" converts to 0 and group 0 would be
        // toggled.
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("c"))
                form.openForCreation();
            else if (step == QLatin1String("e"))
                form.openForEdit(editedTeacher());
            else if (step == QLatin1String("C"))
                form.setStoredClasses(QList<qint64>{3, 5});
            else if (step == QLatin1String("G"))
                form.setStoredGroupes(QList<qint64>{9});
            else if (step == QLatin1String("c!"))
                form.setStoredClasses(std::nullopt);
            else if (step == QLatin1String("g!"))
                form.setStoredGroupes(std::nullopt);
            else if (step.startsWith(QLatin1Char('t')))
                form.toggleClasse(step.mid(1).toLongLong());
            else if (step.startsWith(QLatin1Char('g')))
                form.toggleGroupe(step.mid(1).toLongLong());
        }
        const UserApiService::UserInput input = form.input(12);
        // QTEST fetches the expected value from the named column itself, so neither column needs a
        // QFETCH.
        QTEST(listText(input.classeIds), "classes");
        QTEST(listText(input.groupeIds), "groupes");
    }

    // An edit carries the record's own values through.
    void editKeepsWhatTheFormDoesNotShow()
    {
        UserForm form(UsersMode::Enseignants);
        form.openForEdit(editedTeacher());
        QCOMPARE(form.value(UserForm::kNom), QStringLiteral("Sylla"));
        QCOMPARE(form.roleId(), qint64(2));
        const UserApiService::UserInput input = form.input(std::nullopt);
        // The count was only ever in the record given to openForEdit(), so finding 2 here shows
        // that the form held on to it.
        QCOMPARE(input.nbreEcole, std::optional<qint64>(2));
        // A value missing from the record must stay missing, not turn into an empty text.
        QVERIFY(!input.profession.has_value());
        form.close();
        QVERIFY(!form.isOpen());
        QVERIFY(form.value(UserForm::kNom).isEmpty());
        // After close() the role id reads 0, the form's value for no role.
        QCOMPARE(form.roleId(), qint64(0));
    }

    // The teachers' and parents' checks; the users' form only asks for text.
    void fieldChecks_data()
    {
        // The e-mail and phone columns hold the expected error key, empty for no error. The
        // address column only says whether there is an error.
        QTest::addColumn<UsersMode>("mode");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("phoneError");
        QTest::addColumn<bool>("addressError");
        const UsersMode t = UsersMode::Enseignants;
        QTest::newRow("teacher, well formed") << t << "k.barry@horizon.gn" << "622 00 00 00" << "" << "" << "" << false;
        QTest::newRow("domain without a dot") << t << "k.barry@horizon" << "622000000" << "" << "users_email_invalid" << ""
                                              << false;
        QTest::newRow("space in the address") << UsersMode::Parents << "k barry@horizon.gn" << "622000000" << ""
                                              << "users_email_invalid" << "" << false;
        // Without the plus, dash and spaces this is 6220000, seven digits, and is refused; the
        // nine digits of 622000000 pass. The short e-mail address is accepted.
        QTest::newRow("seven digits") << t << "k@h.gn" << "+62-20 00 0" << "" << "" << "validation_phone" << false;
        // An empty e-mail is reported as missing, not as badly formed.
        QTest::newRow("empty e-mail") << t << "" << "622000000" << "" << "validation_required" << "" << false;
        // The same empty address that passes for teachers and parents is an error here, while
        // "k.barry" and "12" are accepted.
        QTest::newRow("users: any text, address asked") << UsersMode::Users << "k.barry" << "12" << "" << "" << ""
                                                         << true;
    }
    void fieldChecks()
    {
        QFETCH(UsersMode, mode);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, address);
        QFETCH(QString, emailError);
        QFETCH(QString, phoneError);
        QFETCH(bool, addressError);
        UserForm form(mode);
        form.openForCreation();
        form.setValue(UserForm::kNom, QStringLiteral("Barry"));
        form.setValue(UserForm::kPrenom, QStringLiteral("Kadiatou"));
        form.setValue(UserForm::kEmail, email);
        form.setValue(UserForm::kTelephone, phone);
        form.setValue(UserForm::kAdresse, address);
        form.setRoleId(2);
        // errorOf() is read only after this call, which checks the whole form at once.
        form.validate();
        // No error becomes a null QString, which compares equal to the empty text in the rows.
        const auto keyOf = [&form](const QString &field) {
            const auto error = form.errorOf(field);
            return error ? error->key : QString();
        };
        QCOMPARE(keyOf(UserForm::kEmail), emailError);
        QCOMPARE(keyOf(UserForm::kTelephone), phoneError);
        QCOMPARE(form.errorOf(UserForm::kAdresse).has_value(), addressError);
    }

    // The users' form asks for a role; the others carry a preset one.
    void roleChoiceIsRequiredOnTheUsersForm()
    {
        UserForm users(UsersMode::Users);
        users.openForCreation();
        users.validate();
        QCOMPARE(users.errorOf(UserForm::kRole)->key, QStringLiteral("users_role_required_error"));
        // The role goes in as text, like any other field, and comes out of roleId() as the number
        // 4.
        users.setValue(UserForm::kRole, QStringLiteral("4"));
        QCOMPARE(users.roleId(), qint64(4));
        QVERIFY(users.validateField(UserForm::kRole));
        // This form is never opened: which fields it has follows from its mode alone.
        UserForm parents(UsersMode::Parents);
        QVERIFY(!parents.hasField(UserForm::kRole));
        QVERIFY(!parents.hasAssignments());
    }
};

// The class has Q_OBJECT in a .cpp file, so the .moc include below must stay, or its meta-object
// code is not built in.
TAVELO_TEST(UserFormTest)
#include "user_form_test.moc"
