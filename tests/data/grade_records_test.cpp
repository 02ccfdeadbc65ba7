// Marks, the student totals and the subject average.
#include "app/data/models/eleve_notes_model.h"
#include "app/utils/json_reader.h"
#include "app/data/models/matiere_info.h"
#include "app/data/models/note_api_model.h"
#include "app/data/models/note_averages.h"
#include "app/data/models/note_info.h"
#include "app/data/models/note_statistics.h"
#include "tests/data/model_test_helpers.h"
#include "tests/support/test_registry.h"

#include <QTest>

#include <limits>

using namespace app;
using modeltest::obj;

namespace {
// Turns an absent number into an invalid variant, so that "no result" can stand in a table column
// and be compared like a value.
QVariant optNumber(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// Sets just the fields the totals tests vary; the rest keep the defaults of NoteApiModel.
NoteApiModel mark(std::optional<double> moyenne, std::optional<qint64> coefficient,
                  std::optional<qint64> coefficient2 = std::nullopt)
{
    NoteApiModel n;
    n.moyenne = moyenne;
    n.coefficient = coefficient;
    n.coefficient2 = coefficient2;
    return n;
}
} // namespace

// Pins the arithmetic of averages and totals with worked figures, then the reading of mark blocks
// and their round trip through JSON text.
class GradeRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void subjectAverage_data()
    {
        QTest::addColumn<bool>("primaire");
        QTest::addColumn<QVariant>("evaluation");
        QTest::addColumn<QVariant>("composition");
        QTest::addColumn<double>("coefficient");
        QTest::addColumn<QVariant>("expected");
        // Outside the primary cycle the result is (evaluation + composition × coefficient) / (1 +
        // coefficient): (12 + 15 × 2) / 3 = 14.
        QTest::newRow("weighted") << false << QVariant(12.0) << QVariant(15.0) << 2.0 << QVariant(14.0);
        // In the primary cycle the composition is the result by itself; evaluation and coefficient
        // play no part.
        QTest::newRow("primary cycle") << true << QVariant(12.0) << QVariant(15.0) << 2.0 << QVariant(15.0);
        QTest::newRow("no evaluation") << false << QVariant() << QVariant(15.0) << 3.0 << QVariant(15.0);
        // The two marks are not symmetric: without an evaluation the composition stands alone, but
        // without a composition there is no result at all.
        QTest::newRow("no composition") << false << QVariant(12.0) << QVariant() << 2.0 << QVariant();
        QTest::newRow("marks fixed first") << false << QVariant(13.333) << QVariant(14.667) << 1.0 << QVariant(14.0);
        // 0.125 is exact in binary, so this is a true tie; rounding half to even would give 0.12.
        QTest::newRow("tie goes up") << true << QVariant() << QVariant(0.125) << 1.0 << QVariant(0.13);
        // The nearest double to 2.675 lies just below it, so two decimals give 2.67. Multiplying
        // by 100 before rounding would land on 267.5 and give 2.68.
        QTest::newRow("stored below the tie") << true << QVariant() << QVariant(2.675) << 1.0 << QVariant(2.67);
        // (10 + 16 × 1) / 2 with the coefficient taken as 1, not a division by zero.
        QTest::newRow("coefficient -1") << false << QVariant(10.0) << QVariant(16.0) << -1.0 << QVariant(13.0);
        // Zero is taken as 1 as well: (10 + 16) / 2 = 13. Used as it stands, it would leave the
        // evaluation alone, 10.
        QTest::newRow("coefficient 0") << false << QVariant(10.0) << QVariant(16.0) << 0.0 << QVariant(13.0);
        // Uncapped, this would be 3010 / 151 = 19.93. With the cap of 99 that the totals show
        // below, it is (10 + 20 × 99) / 100 = 19.9.
        QTest::newRow("coefficient 150") << false << QVariant(10.0) << QVariant(20.0) << 150.0
                                         << QVariant(19.9);
        // NaN compares false with everything, so a plain range check can let it through; here it
        // must count as 1.
        QTest::newRow("coefficient nan") << false << QVariant(10.0) << QVariant(16.0)
                                         << std::numeric_limits<double>::quiet_NaN() << QVariant(13.0);
    }
    void subjectAverage()
    {
        QFETCH(bool, primaire);
        QFETCH(QVariant, evaluation);
        QFETCH(QVariant, composition);
        QFETCH(double, coefficient);
        QFETCH(QVariant, expected);
        auto asOpt = [](const QVariant &v) { return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt; };
        const auto result = computeNoteMoyenneFromScores(primaire, asOpt(evaluation), asOpt(composition), coefficient);
        // An absent result passes as 0.0; this line is about infinities and NaN only.
        QVERIFY(std::isfinite(result.value_or(0.0)));
        QCOMPARE(optNumber(result), expected);
    }

    void totals()
    {
        // The second mark weighs 2, not 4: coefficient2 wins when present. The third has no
        // average and is left out of every figure, so the sum is 12 × 3 + 15 × 2 = 66, over 5
        // gives 13.2, from two subjects.
        const QList<NoteApiModel> marks{mark(12.0, 3), mark(15.0, 4, 2), mark(std::nullopt, 5)};
        const EleveNotesDisplayStats s = computeEleveNotesDisplayStats(marks, false);
        QCOMPARE(s.sommeCoef, 5);
        QCOMPARE(s.sommeNote, 66.0);
        QCOMPARE(s.moyenneGenerale, 13.2);
        QCOMPARE(s.nbreMatiere, 2);
        // In the primary cycle each mark weighs 1 whatever its coefficients: 12 + 15 = 27, over 2
        // gives 13.5.
        const EleveNotesDisplayStats p = computeEleveNotesDisplayStats(marks, true);
        QCOMPARE(p.moyenneGenerale, 13.5);
        QCOMPARE(p.sommeNote, 27.0);
        QCOMPARE(p.sommeCoef, 2);
    }

    void totalsClampCoefficients()
    {
        // Coefficients are held between 1 and 99: 0 becomes 1 and 150 becomes 99, so the weights
        // add up to 100 and the sum is 10 × 1 + 20 × 99 = 1990.
        const EleveNotesDisplayStats s = computeEleveNotesDisplayStats({mark(10.0, 0), mark(20.0, 150)}, false);
        QCOMPARE(s.sommeCoef, 100);
        QCOMPARE(s.sommeNote, 1990.0);
        QCOMPARE(s.moyenneGenerale, 19.9);
        // With no usable mark the weights add up to 0, and the average must be 0.0 rather than the
        // NaN of 0 / 0.
        const EleveNotesDisplayStats none = computeEleveNotesDisplayStats({mark(std::nullopt, 2)}, false);
        QCOMPARE(none.moyenneGenerale, 0.0);
        QCOMPARE(none.nbreMatiere, 0);
        QCOMPARE(none.sommeCoef, 0);
    }

    void coefficientFromWholeReal()
    {
        // Coefficients sent as 2.0 or "2.00" are the coefficient 2 and weigh as such.
        const NoteApiModel a = NoteApiModel::fromMap({{"moyenne", 12.0}, {"coefficient", 2.0}});
        const NoteApiModel b = NoteApiModel::fromMap({{"moyenne", 15.0}, {"coefficient", "1.00"}});
        QCOMPARE(*a.coefficient, 2);
        // (12 × 2 + 15 × 1) / 3 = 13; had the 2.0 been read as 1, this would be 13.5.
        QCOMPARE(computeEleveNotesDisplayStats({a, b}, false).moyenneGenerale, 13.0);
    }

    void markBlocks()
    {
        const NoteInfo n = NoteInfo::fromMap(obj(R"({"note1": "abc", "note": 12})"));
        // An unreadable note1 does not end the search: the key "note" is tried next. Writing back
        // uses note1 only.
        QCOMPARE(*n.note1, 12.0);
        const QVariantMap m = n.toMap();
        QCOMPARE(m.value("note1").toDouble(), 12.0);
        QVERIFY(!m.contains("note"));

        const NoteStatistics s = NoteStatistics::fromMap({});
        QCOMPARE(*s.sommeNote, 0.0);
        QCOMPARE(*s.moyenneGenerale, 0.0);
        QVERIFY(!s.nbreMatiere && !s.classement);
        // Missing and unreadable differ: a missing sum is 0.0, as above, but one that cannot be
        // read is absent.
        QVERIFY(!NoteStatistics::fromMap(obj(R"({"sommeNote": "x"})")).sommeNote);

        QVERIFY(!NoteApiModel::fromMap(obj(R"({"is_deleted": "1"})")).isDeleted);
        QVERIFY(NoteApiModel::fromMap(obj(R"({"is_deleted": 1})")).isDeleted);
        // Blank and null entries are dropped, and a list left with nothing becomes absent, not
        // empty.
        QVERIFY(!MatiereInfo::fromMap(obj(R"({"competences": [" ", null]})")).competences);
        QVERIFY_THROWS_EXCEPTION(json::FormatError, NoteApiModel::fromMap(obj(R"({"session": 1})")));
    }

    void studentMarksRoundTrip()
    {
        const EleveNotesModel m = EleveNotesModel::fromMap(obj(R"({"eleve": {"id": 3, "nom": "Bah", "prenom": "Awa"},
            "notes": [{"id": -173456789012345678, "note1": 12.5, "moyenne": 13.25, "coefficient": 2,
                       "matiere": {"id": 1, "nom": "Maths", "competences": ["Calcul"]},
                       "classe": {"id": "4", "nom": "CM2", "cycle": "Primaire"}, "annee": {"id": 9, "nom": "2024-2025"}}],
            "statistiques": {"sommeNote": 26.5, "classement": {"moyenne_1": "12.5"}}})"));
        QCOMPARE(m.eleve->fullName(), QStringLiteral("Awa Bah"));
        const EleveNotesModel back = EleveNotesModel::fromMap(modeltest::throughText(m.toJson()));
        QCOMPARE(back.notes.size(), 1);
        // This id is beyond 2^53, so passing through a double anywhere on the way would change its
        // last digits.
        QCOMPARE(*back.notes.first().id, Q_INT64_C(-173456789012345678));
        QCOMPARE(*back.notes.first().moyenne, 13.25);
        // The class id came in as the text "4" and is a number from the first reading on.
        QCOMPARE(*back.notes.first().classe->id, 4);
        QCOMPARE(*back.notes.first().annee->nom, QStringLiteral("2024-2025"));
        QCOMPARE(*back.notes.first().matiere->competences, QStringList{"Calcul"});
        QCOMPARE(*back.statistiques->classement->moyenne1, 12.5);
        QVERIFY_THROWS_EXCEPTION(json::FormatError, EleveNotesModel::fromMap(obj(R"({"notes": [1]})")));
    }
};

TAVELO_TEST(GradeRecordsTest)
#include "grade_records_test.moc"
