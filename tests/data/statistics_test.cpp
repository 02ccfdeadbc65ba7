// The home dashboard's statistics record and its cache form.
#include "app/utils/json_reader.h"
#include "app/data/models/statistics.h"
#include "tests/data/model_test_helpers.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;
using modeltest::obj;

// Covers what the reader mends with a default, what it skips and what it refuses, then what the
// cache form keeps.
class StatisticsRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void emptyObjectIsEmpty()
    {
        const Statistics s = Statistics::fromMap({});
        QCOMPARE(s.summary.eleves, 0);
        QVERIFY(!s.summary.annee);
        QVERIFY(s.studentsByClass.isEmpty() && s.enrollmentsByYear.isEmpty());
        QVERIFY(!s.fromCache && !s.cachedAt);
        // Comparing the written forms covers each field toJson emits, so a default that differs
        // between fromMap({}) and empty() shows up here.
        QCOMPARE(QJsonDocument(s.toJson()), QJsonDocument(Statistics::empty().toJson()));
    }

    void counts_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qlonglong>("eleves");
        QTest::addColumn<qlonglong>("incomplete");
        // A JSON number loses its fraction, 12.9 giving 12, but the same value as text is not a
        // whole number and gives 0. Blanks around the digits do no harm.
        QTest::newRow("real truncated") << R"({"eleves": 12.9})" << 12LL << 0LL;
        QTest::newRow("text with fraction") << R"({"eleves": "12.9"})" << 0LL << 0LL;
        QTest::newRow("text with blanks") << R"({"eleves": " 12 "})" << 12LL << 0LL;
        // A null under the first key counts as missing, so the second key is read.
        QTest::newRow("fallback key") << R"({"eleves_dossier_incomplet": null, "incomplete_eleves_total": 4})"
                                      << 0LL << 4LL;
        // Zero is a real count: it stops the search, and the 4 under the second key is ignored.
        QTest::newRow("zero wins") << R"({"eleves_dossier_incomplet": 0, "incomplete_eleves_total": 4})" << 0LL << 0LL;
    }
    void counts()
    {
        QFETCH(QString, json);
        QFETCH(qlonglong, eleves);
        QFETCH(qlonglong, incomplete);
        // The byte array is a temporary that lives until the end of this full expression, so its
        // pointer is valid only while obj() and fromMap run here.
        const StatisticsSummary s = StatisticsSummary::fromMap(obj(json.toUtf8().constData()));
        QCOMPARE(s.eleves, eleves);
        QCOMPARE(s.elevesDossierIncomplet, incomplete);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("alpha");
        QTest::newRow("six digits") << "#3498DB" << "#3498DB" << 255;
        // The first two of eight digits are the alpha, 0x80. Writing drops them, so a colour that
        // is written and read again comes back opaque.
        QTest::newRow("eight digits") << "#80112233" << "#112233" << 0x80;
        // Three digits are not doubled as in CSS. The text is read as the number 0xABC, which
        // leaves red and alpha at 0.
        QTest::newRow("three digits") << "#abc" << "#000ABC" << 0;
        // Unreadable digits give the opaque default colour.
        QTest::newRow("not hexadecimal") << "#zzzzzz" << "#3498DB" << 255;
    }
    void colours()
    {
        QFETCH(QString, color);
        QFETCH(QString, written);
        QFETCH(int, alpha);
        const StudentsByClass c = StudentsByClass::fromMap({{"class_name", "CM1"}, {"color", color}});
        QCOMPARE(c.color.alpha(), alpha);
        QCOMPARE(c.toMap().value("color").toString(), written);
    }

    void badColourKeepsTheRest()
    {
        // The unreadable colour costs the first row only its colour, and its null count falls back
        // to "total", 30. The bare 7 is not an object and is skipped, so CM2 sits at index 1, its
        // name read from "classe".
        const Statistics s = Statistics::fromMap(obj(R"({"summary": {"eleves": 120},
            "students_by_class": [{"class_name": "CM1", "count": null, "total": 30, "color": "rouge"}, 7,
                                  {"classe": "CM2", "count": 25}]})"));
        QCOMPARE(s.summary.eleves, 120);
        QCOMPARE(s.studentsByClass.size(), 2);
        QCOMPARE(s.studentsByClass.at(0).count, 30);
        QCOMPARE(s.studentsByClass.at(0).color, StudentsByClass::defaultColor());
        QCOMPARE(s.studentsByClass.at(1).className, QStringLiteral("CM2"));
    }

    void malformedShapesFail()
    {
        // A missing section is accepted, but one of the wrong shape raises an error: a list in
        // place of the summary, or an object in place of the rows.
        QVERIFY_THROWS_EXCEPTION(json::FormatError, Statistics::fromMap(obj(R"({"summary": []})")));
        QVERIFY_THROWS_EXCEPTION(json::FormatError, Statistics::fromMap(obj(R"({"payments_by_class": {}})")));
        // Only a real boolean sets the flag; the text "true" leaves it off.
        QVERIFY(!Statistics::fromMap(obj(R"({"from_cache": "true"})")).fromCache);
    }

    void cacheRoundTrip()
    {
        // Mixed types on purpose: "filles" is text and must become the number 5, while the year is
        // a number and must become the text "2024".
        Statistics s = Statistics::fromMap(obj(R"({"summary": {"eleves": 3, "annee": "2024-2025"},
            "students_by_gender": [{"id": 1, "classe": "CM1", "garcons": 4, "filles": "5", "total": 9}],
            "payments_by_class": [{"class_name": "CM1", "paid": 1500000, "unpaid": 250000}],
            "enrollments_by_year": [{"year": 2024, "count": 40}]})"));
        // No argument sets the cache flag: copyWith turns it on by itself. The time carries 250
        // microseconds, which must survive the round trip.
        const Statistics cached = s.copyWith(std::nullopt, PreciseDateTime::parseIso("2024-09-01T10:00:00.000250Z"));
        QVERIFY(cached.fromCache);
        const Statistics back = Statistics::fromMap(modeltest::throughText(cached.toJson()));
        QVERIFY(back.fromCache);
        QCOMPARE(*back.cachedAt, *cached.cachedAt);
        QCOMPARE(*back.summary.annee, QStringLiteral("2024-2025"));
        QCOMPARE(back.studentsByGender.at(0).girls, 5);
        QCOMPARE(back.paymentsByClass.at(0).paid, 1500000);
        QCOMPARE(back.enrollmentsByYear.at(0).year, QStringLiteral("2024"));
        // Absent optional values are left out of the map altogether, not written as null.
        QVERIFY(!Statistics::empty().toMap().contains("cached_at"));
        QVERIFY(!Statistics::empty().summary.toMap().contains("annee"));
        QVERIFY(Statistics::empty().copyWith().fromCache);
    }
};

TAVELO_TEST(StatisticsRecordTest)
#include "statistics_test.moc"
