// The one reading of a back-end user object, under the policy of the users
// service (what it stores) and of the lists (what a screen shows).
#include "tests/support/test_registry.h"

#include "app/services/users/user_json_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace app;

namespace {

// JSON written with ` for its quotes (a raw string would hide the test
// class from moc).
QByteArray jsonText(const char *text)
{
    // QByteArray holds its own copy of the literal, so the replacement never touches the literal
    // itself. Every backquote becomes a double quote, which means a JSON value in these tests
    // cannot contain a backquote.
    return QByteArray(text).replace('`', '"');
}

QJsonObject objectOf(const char *json)
{
    // Text that does not parse gives a null document, and object() then returns an empty object
    // instead of failing. A typo in a test's JSON therefore shows up only through the checks that
    // follow.
    return QJsonDocument::fromJson(jsonText(json)).object();
}

QString orDash(const std::optional<qint64> &v)
{
    return v ? QString::number(*v) : QStringLiteral("-");
}

// An optional holding an empty string prints as empty and only an absent one prints as a dash, so
// the expected lists can tell the two apart.
QString orDash(const std::optional<QString> &v)
{
    return v ? *v : QStringLiteral("-");
}

} // namespace

// Qt Test runs each private slot as a test, and calls the slot with the _data suffix first to fill
// the table for its namesake. Q_OBJECT in a .cpp file also needs the .moc include at the end.
class UserJsonReaderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each object read under both policies: readable or not, and the fields
    // that differ between objects.
    void objectsUnderBothPolicies_data()
    {
        // Values are streamed into a row in the order the columns are added here, and QFETCH finds
        // them by these names and types, so a change to a column must be made in the rows and in
        // the fetches too.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("storeReads");
        QTest::addColumn<bool>("listReads");
        // id | code | role | label | instance id | instance name | valide | active (for each readable policy)
        QTest::addColumn<QStringList>("store");
        QTest::addColumn<QStringList>("list");

        QTest::newRow("full object") << jsonText("{`id`: 42, `code`: `EMP-7`, `role`: {`id`: 2, `nom`: ` Enseignant `}," "`instance_id`: 12, `instance`: {`id`: 12, `nom`: `Horizon`}, `is_valide`: 1, `status_compte`: true," "`created_at`: `2024-09-01T08:00:00.123456Z`}")
                                     << true << true
                                     << QStringList{"42", "EMP-7", "teacher", "Enseignant", "12", "Horizon", "1", "1"}
                                     << QStringList{"42", "EMP-7", "teacher", "Enseignant", "12", "Horizon", "1", "1"};
        // The id comes as text and still reads as 77. With no code, the id's text stands in for
        // it; a missing is_valide counts as valid, and the status matches despite its spaces and
        // capitals.
        QTest::newRow("no code, no is_valide, ACTIF") << jsonText("{`id`: `77`, `role_label`: `parent d'élève`," "`status_compte`: ` ACTIF `}")
                                     << true << true
                                     << QStringList{"77", "77", "parent", "parent d'élève", "-", "-", "1", "1"}
                                     << QStringList{"77", "77", "parent", "parent d'élève", "-", "-", "1", "1"};
        // Without an id there is nothing to replace the code, so it stays empty and the object
        // still reads. The text yes does not count as valid, unlike a missing key, and a missing
        // status counts as inactive.
        QTest::newRow("neither code nor id; is_valide yes") << jsonText("{`role`: `fondateur`, `is_valide`: `yes`}")
                                     << true << true
                                     << QStringList{"-", "", "-", "fondateur", "-", "-", "0", "0"}
                                     << QStringList{"-", "", "-", "fondateur", "-", "-", "0", "0"};
        // The policies differ on the role only: List maps this label to admin, Store leaves the
        // role unset, and both keep the label.
        QTest::newRow("super admin in two words") << jsonText("{`id`: 5, `role`: {`nom`: `Super Admin`}}")
                                     << true << true
                                     << QStringList{"5", "5", "-", "Super Admin", "-", "-", "1", "0"}
                                     << QStringList{"5", "5", "admin", "Super Admin", "-", "-", "1", "0"};
        // An unreadable instance_id does not fall back to the 12 inside instance. Store still
        // takes the trimmed name from the name key, while List leaves the name out.
        QTest::newRow("instance_id text that is no number") << jsonText("{`id`: 6, `instance_id`: `abc`," "`instance`: {`id`: 12, `name`: ` Kaloum `}}")
                                     << true << true
                                     << QStringList{"6", "6", "-", "-", "-", "Kaloum", "1", "0"}
                                     << QStringList{"6", "6", "-", "-", "-", "-", "1", "0"};
        // The ecole text wins over the nom inside instance, while the id still comes from
        // instance, here as text.
        QTest::newRow("instance id as text, name keys first") << jsonText("{`id`: 8, `ecole`: ` Lycée 2 `," "`instance`: {`id`: `15`, `nom`: `ignored`}}")
                                     << true << true
                                     << QStringList{"8", "8", "-", "-", "15", "Lycée 2", "1", "0"}
                                     << QStringList{"8", "8", "-", "-", "15", "Lycée 2", "1", "0"};
        QTest::newRow("instance as a text") << jsonText("{`id`: 9, `instance`: `Horizon`}")
                                     << true << false << QStringList{"9", "9", "-", "-", "-", "-", "1", "0"}
                                     << QStringList{};
        // The reverse of the previous row: a bad created_at makes Store refuse the whole object,
        // while List reads it.
        QTest::newRow("date that does not read") << jsonText("{`id`: 10, `created_at`: `hier`}")
                                     << false << true << QStringList{}
                                     << QStringList{"10", "10", "-", "-", "-", "-", "1", "0"};
        QTest::newRow("fractional id") << jsonText("{`id`: 10.5}") << false << false << QStringList{}
                                     << QStringList{};
        // Store refuses the object over 3.5, whereas List reads it and leaves the instance id
        // absent; it is not rounded to 3 or 4.
        QTest::newRow("fractional instance id in instance") << jsonText("{`id`: 11, `instance`: {`id`: 3.5}}")
                                     << false << true << QStringList{}
                                     << QStringList{"11", "11", "-", "-", "-", "-", "1", "0"};
    }
    void objectsUnderBothPolicies()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, storeReads);
        QFETCH(bool, listReads);
        QFETCH(QStringList, store);
        QFETCH(QStringList, list);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        // Catches a row whose JSON is malformed, which would otherwise reach the reader as an
        // empty object.
        QVERIFY(!object.isEmpty());
        const struct {
            UserJsonReader::Policy policy;
            bool reads;
            QStringList fields;
        } policies[] = {{UserJsonReader::Policy::Store, storeReads, store},
                        {UserJsonReader::Policy::List, listReads, list}};
        for (const auto &p : policies) {
            const std::optional<User> user = UserJsonReader::read(object, p.policy);
            QCOMPARE(user.has_value(), p.reads);
            // A refused object has no fields to compare, and its row carries an empty list.
            if (!user)
                continue;
            // The order must match the column layout given in the data function, since the lists
            // are compared position by position.
            const QStringList got{orDash(user->id),
                                  user->code,
                                  user->role ? userRoleName(*user->role) : QStringLiteral("-"),
                                  orDash(user->roleLabel),
                                  orDash(user->instanceId),
                                  orDash(user->instanceName),
                                  user->isValide ? QStringLiteral("1") : QStringLiteral("0"),
                                  user->statusCompte ? QStringLiteral("1") : QStringLiteral("0")};
            QCOMPARE(got, p.fields);
        }
    }

    // Defaults of a bare object, and the role id taken from the role object.
    void defaultsAndRoleId()
    {
        const auto user = UserJsonReader::read(objectOf("{`id`: 3, `role`: {`id`: `4`, `nom`: `élève`}," "`nbre_ecole`: 2, `photo`: ``, `genre`: ``}"),
                                               UserJsonReader::Policy::Store);
        QVERIFY(user);
        // Comparing an optional with a plain value is false when it is empty, so this checks both
        // that the id is present and that the text 4 became a number.
        QVERIFY(user->roleId == 4);
        QVERIFY(user->role == UserRole::student);
        // An empty genre gets the default, while the empty photo below becomes absent.
        QCOMPARE(user->genre, QStringLiteral("Masculin"));
        QVERIFY(!user->photo);
        QVERIFY(user->nbreEcole == 2);
        QVERIFY(!user->isDeleted);
        // "role_id" wins over the role object, and a role id that is no
        // number is none, not a failure.
        const auto other = UserJsonReader::read(objectOf("{`id`: 3, `role_id`: `x`, `role`: {`id`: 4}}"),
                                                UserJsonReader::Policy::Store);
        QVERIFY(other);
        QVERIFY(!other->roleId);
    }

    // The assignments a payload lists: objects with names, bare ids, then
    // the id list; each id once, none below 1; absent keys leave them be.
    void assignmentsOfAPayload()
    {
        const QJsonObject payload = objectOf("{`classes`: [{`id`: 3, `nom`: ` 6ème A `}, {`id`: `0`}, 5, `7`]," "`classe_ids`: [5, 9, `x`], `groupe_ids`: []}");
        const UserJsonReader::Assignments classes = UserJsonReader::classesOf(payload);
        QVERIFY(classes.present);
        // The order is checked too: 3, 5 and 7 come from classes, where the 0 is dropped; then
        // classe_ids adds only 9, as 5 is already there and x is no number. The extra parentheses
        // keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(classes.ids, (QList<qint64>{3, 5, 7, 9}));
        QCOMPARE(classes.names.value(3), QStringLiteral("6ème A"));
        // Only the object with a nom gets a name; 5, 7 and 9 are listed without an entry.
        QCOMPARE(classes.names.size(), 1);
        const UserJsonReader::Assignments groupes = UserJsonReader::groupesOf(payload);
        // An empty id list on its own counts as present, which keeps "no groups" distinct from
        // "groups not mentioned".
        QVERIFY(groupes.present);
        QVERIFY(groupes.ids.isEmpty());
        QVERIFY(!UserJsonReader::classesOf(objectOf("{`id`: 1}")).present);
    }
};

TAVELO_TEST(UserJsonReaderTest)
#include "user_json_reader_test.moc"
