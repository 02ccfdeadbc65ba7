// Marks and averages on whole hundredths, rounded as the report totals
// round them.
#include "app/data/models/note_api_model.h"
#include "app/data/models/note_averages.h"
#include "app/utils/average.h"
#include "app/utils/mark.h"
#include "tests/support/test_registry.h"

#include <QTest>

#include <limits>

using app::Average;
using app::Mark;

namespace {

// Each text must be a readable mark, since the result of parse() is dereferenced unchecked.
QList<Mark> marksFrom(const QStringList &texts)
{
    QList<Mark> out;
    for (const QString &text : texts)
        out.append(*Mark::parse(text));
    return out;
}

} // namespace

class MarkAverageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseMark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << "14" << true << "14.00";
        QTest::newRow("one decimal") << "14.5" << true << "14.50";
        QTest::newRow("decimal comma") << "14,25" << true << "14.25";
        QTest::newRow("third decimal 5 goes up") << "12.125" << true << "12.13";
        // Parsing works on the written digits, so 2.675 is a tie and goes up to 2.68. The same
        // number read from a double gives 2.67 in the next test.
        QTest::newRow("decimal value, not a double") << "2.675" << true << "2.68";
        QTest::newRow("third decimal 4 stays") << "9.994" << true << "9.99";
        // The rounding has to carry: 999 hundredths and a third decimal of 5 make 1000, shown as
        // 10.00.
        QTest::newRow("carry into the units") << "9.995" << true << "10.00";
        QTest::newRow("negative away from zero") << "-0.125" << true << "-0.13";
        QTest::newRow("leading point") << ".5" << true << "0.50";
        QTest::newRow("blanks around") << " 7 " << true << "7.00";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("point alone") << "." << false << "";
        QTest::newRow("letters") << "12a" << false << "";
        QTest::newRow("two marks") << "12.5.1" << false << "";
    }
    void parseMark()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(QString, shown);
        const auto mark = Mark::parse(text);
        QCOMPARE(mark.has_value(), readable);
        if (readable)
            QCOMPARE(mark->toText(), shown);
    }

    void markFromStoredDoubleFollowsTheRecords_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("hundredths");
        QTest::newRow("exact tie goes up") << 0.125 << qint64(13);
        // The stored double lies just under 2.675, so it gives 267 hundredths, where the parsed
        // text gives 268.
        QTest::newRow("stored below the tie") << 2.675 << qint64(267);
        QTest::newRow("stored above the tie") << 1.145 << qint64(115);
        QTest::newRow("average 13.2") << 66.0 / 5.0 << qint64(1320);
        QTest::newRow("negative tie") << -0.125 << qint64(-13);
    }
    void markFromStoredDoubleFollowsTheRecords()
    {
        QFETCH(double, value);
        QFETCH(qint64, hundredths);
        QCOMPARE(Mark::fromDouble(value)->hundredths(), hundredths);
        // Not a number has no mark at all, so the result is empty rather than zero.
        QVERIFY(!Mark::fromDouble(std::numeric_limits<double>::quiet_NaN()));
    }

    // The same marks through the report totals (doubles fixed to two
    // decimals) and through Average give the same figure; the marks are
    // chosen so that each mean is exact in binary, where both rules agree.
    void averagesMatchTheReportTotals_data()
    {
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QList<qint64>>("coefficients");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("weighted");
        // 12.25 and 13 average to 12.625, an exact tie, which goes up to 12.63.
        QTest::newRow("tie goes up") << QStringList{"12.25", "13"} << QList<qint64>{1, 1} << "12.63" << "12.63";
        QTest::newRow("thirds") << QStringList{"10", "10", "11"} << QList<qint64>{1, 1, 1} << "10.33" << "10.33";
        QTest::newRow("two thirds") << QStringList{"10", "11", "11"} << QList<qint64>{1, 1, 1} << "10.67" << "10.67";
        // Plain: 35.5 over 3 is 11.83. Weighted: 24 + 46.5 + 8 = 78.5 over 6 is 13.08.
        QTest::newRow("weighted") << QStringList{"12", "15.5", "8"} << QList<qint64>{2, 3, 1} << "11.83" << "13.08";
        // 500 counts as 99, so the weighted mean is 20 x 99 over 100, or 19.80.
        QTest::newRow("coefficient held at 99") << QStringList{"20", "0"} << QList<qint64>{500, 1} << "10.00" << "19.80";
        // A coefficient of 0 counts as 1, giving 15.00; taken as 0 it would drop the mark of 20
        // and leave 10.00.
        QTest::newRow("coefficient held at 1") << QStringList{"20", "10"} << QList<qint64>{0, 1} << "15.00" << "15.00";
    }
    void averagesMatchTheReportTotals()
    {
        QFETCH(QStringList, marks);
        QFETCH(QList<qint64>, coefficients);
        QFETCH(QString, plain);
        QFETCH(QString, weighted);
        const QList<Mark> parsed = marksFrom(marks);
        QList<std::pair<Mark, qint64>> pairs;
        QList<app::NoteApiModel> notes;
        // Marks and coefficients are paired by position, so both columns of a data row need the
        // same length.
        for (int i = 0; i < parsed.size(); ++i) {
            pairs.append({parsed.at(i), coefficients.at(i)});
            app::NoteApiModel note;
            note.moyenne = parsed.at(i).toDouble();
            note.coefficient = coefficients.at(i);
            notes.append(note);
        }
        QCOMPARE(Average::of(parsed)->toText(), plain);
        QCOMPARE(Average::weighted(pairs)->toText(), weighted);
        // The flag selects the rule: true gives the plain mean and ignores the coefficients, false
        // gives the weighted one.
        const auto primary = app::computeEleveNotesDisplayStats(notes, true);
        const auto secondary = app::computeEleveNotesDisplayStats(notes, false);
        QCOMPARE(Mark::fromDouble(primary.moyenneGenerale)->toText(), plain);
        QCOMPARE(Mark::fromDouble(secondary.moyenneGenerale)->toText(), weighted);
    }

    void exactWhereDoublesDrift()
    {
        // 0.1 ten times is not 1.0 in doubles; in hundredths it is.
        const QList<Mark> tenths(10, *Mark::parse("0.10"));
        QCOMPARE(Average::of(tenths)->hundredths(), qint64(10));
        // The mark is rounded to 10.01 when parsed, before any averaging takes place.
        QCOMPARE(Average::of(marksFrom({"10.005"}))->toText(), QStringLiteral("10.01"));
        // An empty list has no average, which also avoids dividing by zero.
        QVERIFY(!Average::of({}));
        QVERIFY(!Average::weighted({}));
        QCOMPARE(Average::of(marksFrom({"-1", "-2"}))->toText(), QStringLiteral("-1.50"));
        // The sum is -201 hundredths, and its half, -100.5, goes away from zero to -101.
        QCOMPARE(Average::of(marksFrom({"-1", "-1.01"}))->toText(), QStringLiteral("-1.01"));
    }
};

TAVELO_TEST(MarkAverageTest)
#include "mark_average_test.moc"
