// Grade-form data, the grade grid and a student's results.
#include "app/data/models/eleve_grades.h"
#include "app/utils/json_reader.h"
#include "app/data/models/note_form_data_model.h"
#include "app/data/models/notes_grille_model.h"
#include "tests/data/model_test_helpers.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;
using modeltest::obj;

// Feeds hand-written JSON to the grid, form and result readers and pins down which damaged parts
// are dropped, which become empty and which throw.
class GradeGridTest : public QObject
{
    Q_OBJECT

private slots:
    void gridCells()
    {
        const NotesGrilleModel g = NotesGrilleModel::fromMap(obj(R"({
            "matieres": [{"id": 1, "nom": "Maths"}, {"id": null, "nom": "Sans id"}, {"id": 2, "nom": "Français"}, 5],
            "data": [{"eleve_id": "10", "moyenne_generale": "13.5",
                      "notes_par_matiere": {"1": {"note1": 12, "moyenne": 14}, "2": "rien"}},
                     {"eleve_id": 11, "moyenne_generale": "abc", "notes_par_matiere": [1, 2]}, "x"]})"));
        // Of the four entries only the bare 5 is dropped, as it is no object; the subject with a
        // null id still counts. The "x" among the rows goes the same way.
        QCOMPARE(g.matieres.size(), 3);
        QCOMPARE(g.rows.size(), 2);
        const EleveNotesGrilleRow &first = g.rows.at(0);
        QCOMPARE(first.notesParMatiere.size(), 2); // the subject without id has no cell
        QCOMPARE(*first.cellFor(1)->moyenne, 14.0);
        // The text "rien" is no mark block, so subject 2 keeps its entry, counted in the size of 2
        // above, with nothing in it.
        QVERIFY(!first.cellFor(2));
        QCOMPARE(*first.moyenneGenerale, 13.5);
        const EleveNotesGrilleRow &second = g.rows.at(1);
        QVERIFY(!second.moyenneGenerale);
        // A list in place of the object keyed by subject id gives no marks, yet the row still has
        // an entry for subjects 1 and 2: entries follow the subject list, not the row's own keys.
        QCOMPARE(second.notesParMatiere.size(), 2);
        QVERIFY(!second.cellFor(1) && !second.cellFor(2));
        const EleveNoteModel m = first.toEleveNoteModel();
        QCOMPARE(*m.eleveId, 10);
        QVERIFY(!m.note);
    }

    void gridWithoutSubjects()
    {
        const NotesGrilleModel g = NotesGrilleModel::fromMap(obj(R"({"data": [{"eleve_id": 1,
            "notes_par_matiere": {"1": {"note1": 10}}}]})"));
        QCOMPARE(g.rows.size(), 1);
        // The mark for subject "1" is left out because no subject list names it; the row itself
        // stays.
        QVERIFY(g.rows.first().notesParMatiere.isEmpty());
    }

    void formData()
    {
        const NoteFormDataModel d = NoteFormDataModel::fromMap(obj(R"({"classe": {"id": 3, "nom": "6A"},
            "groupes": [{"id": "2", "nom": "A"}], "matieres": [{"id": 1, "coefficient": 2.0}]})"));
        QCOMPARE(*d.groupes.first().id, 2);
        QCOMPARE(*d.matieres.first().coefficient, 2);
        const NoteFormDataModel back = NoteFormDataModel::fromMap(modeltest::throughText(d.toJson()));
        QCOMPARE(*back.classe->nom, QStringLiteral("6A"));
        // The form is stricter than the grid: an entry that is no object throws here instead of
        // being dropped.
        QVERIFY_THROWS_EXCEPTION(json::FormatError, NoteFormDataModel::fromMap(obj(R"({"groupes": [1]})")));
    }

    void results()
    {
        const EleveGrades e = EleveGrades::fromMap({});
        QCOMPARE(e.moyenne1, 0.0);
        QCOMPARE(e.moyenneGenerale, 0.0);
        QVERIFY(!e.passeClasseSuperieure && !e.redouble);
        QVERIFY(!e.isSemestreSession() && !e.isTrimetreSession());
        // A comma is not read as a decimal separator, so "12,5" counts as unreadable and the
        // average falls back to 0.0, while blanks around "14.25" are harmless.
        QCOMPARE(EleveGrades::fromMap(obj(R"({"moyenne_1": "12,5"})")).moyenne1, 0.0);
        QCOMPARE(EleveGrades::fromMap(obj(R"({"moyenne_2": " 14.25 "})")).moyenne2, 14.25);
        // The text "true" does not set this flag; the integer 1 does.
        QVERIFY(!EleveGrades::fromMap(obj(R"({"redouble": "true"})")).redouble);
        QVERIFY(EleveGrades::fromMap(obj(R"({"redouble": 1})")).redouble);
        const EleveGrades s = EleveGrades::fromMap(obj(R"({"session": "1er_Semetre", "classe": {"nom": "CM2"}})"));
        QVERIFY(s.isSemestreSession() && !s.isTrimetreSession());
        QVERIFY(EleveGrades::fromMap(obj(R"({"session": "2eme_trimetre"})")).isTrimetreSession());
        const QVariantMap m = s.toMap();
        // The input had two keys and the map has 12, so fields that were never given are written
        // too.
        QCOMPARE(m.size(), 12);
        QCOMPARE(m.value("classe").toMap().value("nom").toString(), QStringLiteral("CM2"));
    }
};

TAVELO_TEST(GradeGridTest)
#include "grade_grid_test.moc"
