// The account record: reading the back end's and the stored maps.
#include "app/utils/json_reader.h"
#include "app/data/models/user.h"
#include "tests/data/model_test_helpers.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;
using modeltest::obj;

// Pins how User reads ids, roles, flags and nested objects, and which fields toMap leaves out.
class UserRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void minimalMapGetsDefaults()
    {
        // Taken before the read, because a missing creation date is filled with the current time.
        // The check below is "not earlier", so it also holds if the clock has not moved between
        // the two.
        const PreciseDateTime before = PreciseDateTime::now();
        const User u = User::fromMap(obj(R"({"nom": "Camara", "prenom": "Awa"})"));
        QCOMPARE(u.code, QString());
        QCOMPARE(u.email, QString());
        QCOMPARE(u.telephone, QString());
        QCOMPARE(u.genre, QStringLiteral("Masculin"));
        QVERIFY(!u.isValide);
        QVERIFY(!u.statusCompte);
        QVERIFY(!u.role);
        QVERIFY(!(u.createdAt < before));
        QCOMPARE(u.fullName(), QStringLiteral("Awa Camara"));
    }

    void roleAndLabel_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("role"); // -1 for none
        QTest::addColumn<QString>("label");
        // The name inside the role object supplies both the role and its label.
        QTest::newRow("role object") << R"({"role": {"nom": "Enseignant"}})" << int(UserRole::teacher) << "Enseignant";
        QTest::newRow("role text") << R"({"role": "Parent"})" << int(UserRole::parent) << "Parent";
        // Role and label are read separately: "role_label" sets what is shown while "role" still
        // decides the role.
        QTest::newRow("label wins") << R"({"role_label": "Fondateur", "role": "admin"})" << int(UserRole::admin)
                                    << "Fondateur";
        // The role text is not trimmed, so the leading blank prevents a match, and the label keeps
        // it too.
        QTest::newRow("leading blank") << R"({"role": " admin"})" << -1 << " admin";
        // A numeric role id is not translated into a role or a label.
        QTest::newRow("role id alone") << R"({"role_id": 1})" << -1 << QString();
        // A name without a matching role still gives its label, so the label can be set while the
        // role is empty.
        QTest::newRow("founder") << R"({"role": "Fondateur"})" << -1 << "Fondateur";
        QTest::newRow("accented student") << R"({"role": "Élève"})" << int(UserRole::student) << "Élève";
    }
    void roleAndLabel()
    {
        QFETCH(QString, json);
        QFETCH(int, role);
        QFETCH(QString, label);
        const User u = User::fromMap(obj(json.toUtf8().constData()));
        QCOMPARE(u.role ? int(*u.role) : -1, role);
        // An absent label compares as empty text here, so the "role id alone" row accepts either.
        QCOMPARE(u.roleLabel.value_or(QString()), label);
    }

    void idsReadWholeNumbersAndTextOnly()
    {
        QCOMPARE(*User::fromMap(obj(R"({"id": "42"})")).id, 42);
        // Digits before a stray letter are not salvaged: "4x2" gives no id, not 4.
        QVERIFY(!User::fromMap(obj(R"({"id": "4x2"})")).id);
        QCOMPARE(*User::fromMap(obj(R"({"instance_id": -173456789012345678})")).instanceId,
                 Q_INT64_C(-173456789012345678));
        // A fractional id raises an error here, whereas School quietly drops one. Unreadable text
        // and a value of the wrong type are thus treated differently.
        QVERIFY_THROWS_EXCEPTION(json::FormatError, User::fromMap({{"id", 4.5}}));
        QVERIFY_THROWS_EXCEPTION(json::FormatError, User::fromMap({{"nbre_ecole", QVariantList{}}}));
    }

    void accountFlag_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");
        // The word is matched whatever its case.
        QTest::newRow("Actif") << QVariant("ACTIF") << true;
        QTest::newRow("integer 1") << QVariant(qlonglong(1)) << true;
        QTest::newRow("text 1") << QVariant("1") << true;
        QTest::newRow("inactif") << QVariant("inactif") << false;
        QTest::newRow("integer 0") << QVariant(qlonglong(0)) << false;
        // Only the integer 1 or the text "1" counts. The real 1.0 is refused although it is equal
        // in value.
        QTest::newRow("real") << QVariant(1.0) << false;
        QTest::newRow("yes") << QVariant("yes") << false;
    }
    void accountFlag()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        QCOMPARE(User::fromMap({{"status_compte", value}}).statusCompte, expected);
    }

    void nestedInstanceAndYear()
    {
        // Names inside the instance object are trimmed, and one that is blank after trimming
        // counts as absent. The school year is found one level further down, in the active year's
        // name.
        const User u = User::fromMap(obj(
            R"({"instance": {"nom": "  Lycée Donka  ", "sigle": " ", "annee_active": {"nom": "2024-2025"}}})"));
        QCOMPARE(*u.instanceName, QStringLiteral("Lycée Donka"));
        QVERIFY(!u.instanceSigle);
        QCOMPARE(*u.anneeScolaire, QStringLiteral("2024-2025"));
        // The top-level key wins by being present, even when empty: "Donka" is not used to fill
        // the gap.
        const User top = User::fromMap(obj(R"({"instance_name": "", "instance": {"nom": "Donka"}})"));
        QCOMPARE(*top.instanceName, QString());
    }

    void mapRoundTripKeepsRoleButNotCredentials()
    {
        // The source map holds the four credential fields along with ordinary ones, so the checks
        // below can tell that they were left out and not merely missing from the start.
        User u = User::fromMap(obj(R"({"id": 7, "nom": "Diallo", "prenom": "Ibrahima", "genre": "Feminin",
            "role": {"nom": "Enseignant"}, "role_id": 3, "is_root": true, "instance_id": 12, "status_compte": 1,
            "is_valide": true, "password": "secret", "remember_token": "rt", "token_update_password": "tu",
            "token": "jwt", "created_at": "2024-01-02T03:04:05.123456Z", "nbre_ecole": 2})"));
        const User back = User::fromMap(modeltest::throughText(u.toJson()));
        QCOMPARE(back.role, std::optional<UserRole>(UserRole::teacher));
        QCOMPARE(*back.roleLabel, QStringLiteral("Enseignant"));
        QCOMPARE(*back.id, 7);
        QCOMPARE(*back.roleId, 3);
        QCOMPARE(*back.instanceId, 12);
        QVERIFY(back.isRoot && back.statusCompte && back.isValide);
        QCOMPARE(back.createdAt, u.createdAt);
        // The fraction .123456 is 123 milliseconds and 456 microseconds, and microsecond() returns
        // only the second part.
        QCOMPARE(back.createdAt.microsecond(), 456);
        QCOMPARE(back.gender(), UserGender::female);
        QVERIFY(!back.password && !back.rememberToken && !back.tokenUpdatePassword && !back.token);
        const QVariantMap m = u.toMap();
        // Looking at the map itself shows that these keys are not written; the record read back
        // would be just as empty if fromMap had ignored them.
        QVERIFY(!m.contains("password") && !m.contains("token") && !m.contains("remember_token"));
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        User u;
        u.nom = QStringLiteral("A");
        u.photo = QStringLiteral("p.png");
        u.genre = QStringLiteral("Feminin");
        const User c = u.copyWith({.nom = QStringLiteral("B"), .adresse = std::nullopt});
        QCOMPARE(c.nom, QStringLiteral("B"));
        // The copy keeps the original creation date instead of taking the time of the copy.
        QCOMPARE(c.createdAt, u.createdAt);
        QCOMPARE(*c.photo, QStringLiteral("p.png"));
        QCOMPARE(c.genre, QStringLiteral("Feminin"));
    }

    void genderIsFemaleOnlyForFeminin()
    {
        User u;
        u.genre = QStringLiteral("Feminin");
        QCOMPARE(u.gender(), UserGender::female);
        // The match is exact: the accented, lower-case spelling falls through to male.
        u.genre = QStringLiteral("féminin");
        QCOMPARE(u.gender(), UserGender::male);
        // The text carries the type name as a prefix, so it differs from the role's label.
        QCOMPARE(userRoleText(UserRole::parent), QStringLiteral("UserRole.parent"));
    }
};

TAVELO_TEST(UserRecordTest)
#include "user_test.moc"
