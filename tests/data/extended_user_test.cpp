// The legacy user record of the older provider.
#include "app/data/models/extended_user.h"
#include "app/utils/json_reader.h"
#include "app/data/models/student.h"
#include "tests/data/model_test_helpers.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;
using modeltest::obj;

class ExtendedUserTest : public QObject
{
    Q_OBJECT

private slots:
    // An empty map gives a usable record: text falls back to empty, the account is valid and
    // active, and the role is 0. Photo, password and creation date stay unset, so callers must
    // test them.
    void emptyMap()
    {
        const ExtendedUser u = ExtendedUser::fromMap({});
        QCOMPARE(u.nom, QString());
        QVERIFY(!u.photo && !u.password);
        QVERIFY(u.isValide && !u.isDeleted && !u.isRoot);
        QCOMPARE(u.statusCompte, StatusCompte::actif);
        QCOMPARE(u.genre, Genre::homme);
        QCOMPARE(u.roleId, 0);
        QVERIFY(!u.createdAt);
    }

    void status_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        // Blank, underscore and camel-case spellings lead to the same status once capitals and
        // outer blanks are ignored.
        QTest::newRow("en attente") << " En Attente " << int(StatusCompte::enAttente);
        QTest::newRow("en_attente") << "EN_ATTENTE" << int(StatusCompte::enAttente);
        QTest::newRow("enAttente") << "enAttente" << int(StatusCompte::enAttente);
        QTest::newRow("suspendu") << "suspendu" << int(StatusCompte::suspendu);
        // An unknown status is not an error: it reads as active.
        QTest::newRow("other") << "bloqué" << int(StatusCompte::actif);
    }
    void status()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        QCOMPARE(int(ExtendedUser::parseStatus(value)), expected);
    }

    void gender_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        // The French and English words, the single letter and the accented form all mean femme.
        QTest::newRow("F") << "F" << int(Genre::femme);
        QTest::newRow("FEMALE") << "FEMALE" << int(Genre::femme);
        QTest::newRow("Feminin") << "Feminin" << int(Genre::femme);
        QTest::newRow("Féminin") << "Féminin" << int(Genre::femme);
        QTest::newRow("Masculin") << "Masculin" << int(Genre::homme);
    }
    void gender()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        QCOMPARE(int(ExtendedUser::parseGenre(value)), expected);
    }

    void kindsAndDates()
    {
        // An unreadable role falls back to 0, and a number written as text is converted.
        QCOMPARE(ExtendedUser::fromMap(obj(R"({"role_id": "abc"})")).roleId, 0);
        QCOMPARE(*ExtendedUser::fromMap(obj(R"({"id": "15"})")).id, 15);
        // Kinds that cannot be converted throw instead of taking a default: text for a boolean, or
        // a list for an id.
        QVERIFY_THROWS_EXCEPTION(json::FormatError, ExtendedUser::fromMap(obj(R"({"is_root": "true"})")));
        QVERIFY_THROWS_EXCEPTION(json::FormatError, ExtendedUser::fromMap(obj(R"({"id": [1]})")));
        // Zero is a real date, the start of 1970, and must not be mistaken for a missing one. The
        // text "null" and blanks do mean missing.
        QCOMPARE(ExtendedUser::fromMap(obj(R"({"created_at": 0})")).createdAt->toMillisecondsSinceEpoch(), 0);
        QVERIFY(!ExtendedUser::fromMap(obj(R"({"created_at": "null"})")).createdAt);
        QVERIFY(!ExtendedUser::fromMap(obj(R"({"created_at": "  "})")).createdAt);
    }

    void roundTripDropsCredentials()
    {
        // The three credentials are given here so that their absence after the round trip shows
        // toJson does not pass them on. The update time has microseconds, which must survive.
        const ExtendedUser u = ExtendedUser::fromMap(obj(R"({"id": 3, "nom": "Bah", "status_compte": "suspendu",
            "genre": "femme", "password": "x", "remember_token": "y", "token_update_password": "z",
            "updated_at": "2024-02-03T04:05:06.789012Z"})"));
        const ExtendedUser back = ExtendedUser::fromMap(modeltest::throughText(u.toJson()));
        QCOMPARE(back.statusCompte, StatusCompte::suspendu);
        QCOMPARE(back.genre, Genre::femme);
        QCOMPARE(back.updatedAt, u.updatedAt);
        QVERIFY(!back.password && !back.rememberToken && !back.tokenUpdatePassword);
        // The names are joined with a blank even when the first name is missing, hence the leading
        // one.
        QCOMPARE(u.nomComplet(), QStringLiteral(" Bah"));
        QCOMPARE(statusCompteText(StatusCompte::enAttente), QStringLiteral("StatusCompte.enAttente"));
    }

    void demoStudentKeys()
    {
        Student s;
        s.className = QStringLiteral("6ème A");
        QCOMPARE(s.toMap().value("class_name").toString(), QStringLiteral("6ème A"));
        // The count guards the key set: a key added to or taken from toMap has to be matched here.
        QCOMPARE(s.toMap().size(), 10);
    }
};

TAVELO_TEST(ExtendedUserTest)
#include "extended_user_test.moc"
