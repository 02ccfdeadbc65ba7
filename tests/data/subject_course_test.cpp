// Subjects, grid cells and timetable courses.
#include "app/data/models/cour.h"
#include "app/data/models/cour_form_data.h"
#include "app/data/models/matiere.h"
#include "app/data/models/matiere_note_cell.h"
#include "tests/data/model_test_helpers.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;
using modeltest::obj;

class SubjectCourseTest : public QObject
{
    Q_OBJECT

private slots:
    void subject()
    {
        // A whole number written as "2.0" is accepted as 2, and the blanks around the uuid are
        // trimmed.
        const Matiere m = Matiere::fromMap(obj(R"({"coefficient": "4", "coefficient2": "2.0", "uuid": "  u-1  ",
            "instance_id": "7"})"));
        QCOMPARE(*m.coefficient, 4);
        QCOMPARE(*m.coefficient2, 2);
        QCOMPARE(m.uuid, QStringLiteral("u-1"));
        QCOMPARE(*m.instanceId, 7);
        QCOMPARE(Matiere::fromMap({}).uuid, QString());
        // The empty first argument means "keep", and so do the fields not mentioned: the
        // coefficient stays 4.
        const Matiere c = m.copyWith(std::nullopt, QStringLiteral("Maths"), PreciseDateTime::now());
        QCOMPARE(c.nom, QStringLiteral("Maths"));
        QCOMPARE(*c.coefficient, 4);
    }

    void gridCell()
    {
        // A decimal comma is not understood, so "12,5" gives no note at all instead of 12. The
        // cell's id comes from "note_id".
        const MatiereNoteCell a = MatiereNoteCell::fromMap(obj(R"({"note": "12,5", "note_id": "8"})"));
        QVERIFY(!a.note1);
        QCOMPARE(*a.id, 8);
        QCOMPARE(*MatiereNoteCell::fromMap(obj(R"({"note": 12.5})")).note1, 12.5);
        // An unreadable "note1" does not block the fallback: the value is taken from "note".
        QCOMPARE(*MatiereNoteCell::fromMap(obj(R"({"note1": "x", "note": "14"})")).note1, 14.0);
    }

    void course()
    {
        // The class id is not a number and the user is a list rather than an object. Both are
        // dropped without an error, and the teacher's name then shows as "-".
        const Cour c = Cour::fromMap(obj(R"({"id": "7", "classe_id": "abc", "utilisateur": [1, 2],
            "classe": {"id": 3, "nom": "CM2"}})"));
        QCOMPARE(c.id, 7);
        QVERIFY(!c.classeId);
        QVERIFY(!c.utilisateur);
        QCOMPARE(c.enseignantNom(), QStringLiteral("-"));
        QCOMPARE(c.classe->nom, QStringLiteral("CM2"));
        // The course id is a plain number, so a missing one reads as 0 and cannot be told from a
        // stored 0.
        QCOMPARE(Cour::fromMap({}).id, 0);

        const Cour t = Cour::fromMap(obj(R"({"utilisateur": {"id": 2, "nom": "Sow"}})"));
        QCOMPARE(t.enseignantNom(), QStringLiteral("Sow"));
        const Cour back = Cour::fromMap(modeltest::throughText(c.toJson()));
        QCOMPARE(back.classe->id, 3);
        QVERIFY(!back.groupe);
    }

    void courseFormLists()
    {
        // An object in place of the class list gives an empty list. Inside a list, unusable
        // entries keep their position: 3 becomes an empty map and null an empty text.
        const CourFormData d = CourFormData::fromMap(obj(R"({"classes": {"a": 1}, "groupes": [{"id": 1}, 3],
            "jours": ["Lundi", null], "annee": {"id": 2}})"));
        QVERIFY(d.classes.isEmpty());
        QCOMPARE(d.groupes.size(), 2);
        QVERIFY(d.groupes.at(1).isEmpty());
        QCOMPARE(d.jours, (QStringList{"Lundi", ""}));
        QVERIFY(d.annee);
    }
};

TAVELO_TEST(SubjectCourseTest)
#include "subject_course_test.moc"
