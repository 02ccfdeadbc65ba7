// Attendance lines and roll-call rows.
#include "app/data/models/eleve_for_pointing.h"
#include "app/data/models/enseignant_for_pointing.h"
#include "app/utils/json_reader.h"
#include "app/data/models/presence_eleve.h"
#include "app/data/models/presence_enseignant.h"
#include "tests/data/model_test_helpers.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;
using modeltest::obj;

// Covers two kinds of record: roll-call rows, which need a usable id and start from a default
// presence, and stored attendance lines, which tolerate missing or bad fields.
class AttendanceTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsWithoutPresence()
    {
        // A row with no "presence" map defaults to "present". Its class map has an id but no name,
        // so the class name is empty, not "N/A" as in the attendance lines below.
        const EleveForPointing e = EleveForPointing::fromMap(obj(R"({"id": "5", "classe": {"id": 1}})"));
        QCOMPARE(e.id, 5);
        QCOMPARE(e.typePresence, QStringLiteral("present"));
        QVERIFY(!e.motif && !e.hasExistingPresence());
        QCOMPARE(e.classeNom(), QString());
        const EnseignantForPointing t = EnseignantForPointing::fromMap(obj(R"({"id": 9, "prenom": "Awa"})"));
        QVERIFY(!t.heureArrive && !t.heureDepart && !t.isDirty);
        // With the last name missing, the full name has no stray space.
        QCOMPARE(t.fullName(), QStringLiteral("Awa"));
        // A missing id and one that is not a number both throw, since a row without an id is
        // rejected.
        QVERIFY_THROWS_EXCEPTION(json::FormatError, EleveForPointing::fromMap(obj(R"({"nom": "x"})")));
        QVERIFY_THROWS_EXCEPTION(json::FormatError, EnseignantForPointing::fromMap(obj(R"({"id": "a1"})")));
    }

    void existingPresence()
    {
        // The nested map supplies the presence fields: the number 3 becomes the text "3", the hour
        // is padded to "07:05" without seconds, and the blank departure time counts as none.
        const EnseignantForPointing t = EnseignantForPointing::fromMap(obj(R"({"id": 9, "presence": {
            "type_presence": "absent", "motif": 3, "heure_arrive": "7:05:30", "heure_depart": " "}})"));
        QVERIFY(t.hasExistingPresence());
        QCOMPARE(t.typePresence, QStringLiteral("absent"));
        QCOMPARE(*t.motif, QStringLiteral("3"));
        QCOMPARE(*t.heureArrive, QStringLiteral("07:05"));
        QVERIFY(!t.heureDepart);
    }

    void timeNormalisation_data()
    {
        QTest::addColumn<QString>("value");
        // A QVariant column lets an empty value stand for "no time".
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("seconds dropped") << "7:05:30" << QVariant("07:05");
        // Minutes of one digit leave the text as it came, so the hour is not padded to 07 either.
        QTest::newRow("one minute digit kept") << "7:5" << QVariant("7:5");
        QTest::newRow("already padded") << " 12:30 " << QVariant("12:30");
        QTest::newRow("no range check") << "99:99" << QVariant("99:99");
        QTest::newRow("blank") << "   " << QVariant();
    }
    void timeNormalisation()
    {
        QFETCH(QString, value);
        QFETCH(QVariant, expected);
        const auto t = EnseignantForPointing::normalizeTime(value);
        QCOMPARE(t ? QVariant(*t) : QVariant(), expected);
    }

    void attendanceLines()
    {
        // A class map without a name and an absent group both show "N/A". The pupil's map exists
        // but holds no name, so the result is empty; the pupil shows "N/A" when the map itself is
        // absent.
        const PresenceEleve p = PresenceEleve::fromMap(obj(R"({"classe": {"id": 1}, "eleve": {"prenom": null},
            "classe_id": "12", "type_presence": "Present", "created_at": "2024-10-01T07:30:00.5Z"})"));
        QCOMPARE(p.classeNom(), QStringLiteral("N/A"));
        QCOMPARE(p.groupeNom(), QStringLiteral("N/A"));
        QCOMPARE(p.eleveNom(), QString());
        QCOMPARE(*p.classeId, 12);
        // The comparison is case-sensitive: "Present" matches neither state.
        QVERIFY(!p.isPresent() && !p.isAbsent());
        // The fraction .5 means half a second, 500 ms, not 5 ms.
        QCOMPARE(p.createdAt->toMillisecondsSinceEpoch() % 1000, 500);
        QCOMPARE(PresenceEleve::fromMap({}).eleveNom(), QStringLiteral("N/A"));
        // A bad class id is left unset here, where a bad row id above throws.
        QVERIFY(!PresenceEleve::fromMap(obj(R"({"classe_id": "abc"})")).classeId);

        const PresenceEnseignant t = PresenceEnseignant::fromMap(obj(R"({"type_presence": "absent",
            "enseignant": {"nom": "Sow"}, "classe": {"nom": "CM1"}})"));
        QVERIFY(t.isAbsent());
        QCOMPARE(t.classeNom(), QStringLiteral("CM1"));
        QVERIFY(t.enseignant);
    }
};

TAVELO_TEST(AttendanceTest)
#include "attendance_test.moc"
