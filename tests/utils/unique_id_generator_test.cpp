// Local ids made before the back end assigns its own.
#include "app/utils/unique_id_generator.h"
#include "tests/support/test_registry.h"

#include <QSet>
#include <QTest>

using app::UniqueIdGenerator;

// An id is the time written as yyMMddHHmmss followed by two digits taken from the establishment
// number. uniqueIdAt is checked on fixed times, where the result can be worked out by hand, and
// generateUniqueId, which uses the clock, on the properties its ids must keep.
class UniqueIdGeneratorTest : public QObject
{
    Q_OBJECT

private slots:
    void idAtTime_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<qlonglong>("establishment");
        QTest::addColumn<qlonglong>("expected");
        const QDateTime t(QDate(2026, 12, 15), QTime(9, 5, 7));
        QTest::newRow("734") << t << 734LL << 26121509050734LL;
        QTest::newRow("0") << t << 0LL << 26121509050700LL;
        // Just the last two digits count: 200 gives 00, the same id as establishment 0.
        QTest::newRow("200") << t << 200LL << 26121509050700LL;
        QTest::newRow("5") << t << 5LL << 26121509050705LL;
        // The remainder is brought into 0 to 99: -3 becomes 97 and does not subtract from the time
        // part.
        QTest::newRow("negative") << t << -3LL << 26121509050797LL;
        // The id is a number, so the leading zero of year 05 is lost and it has 13 digits.
        QTest::newRow("year 2005") << QDateTime(QDate(2005, 1, 2), QTime(3, 4, 5)) << 12LL << 50102030405LL * 100 + 12;
    }
    void idAtTime()
    {
        QFETCH(QDateTime, time);
        QFETCH(qlonglong, establishment);
        QFETCH(qlonglong, expected);
        QCOMPARE(UniqueIdGenerator::uniqueIdAt(time, establishment), expected);
    }

    void idsInOneSecondDiffer()
    {
        QSet<qint64> seen;
        for (int i = 0; i < 50; ++i) {
            // The loop runs far faster than one id per second and the last two digits are fixed at
            // 34, so the ids can differ only in the time part.
            const qint64 id = UniqueIdGenerator::generateUniqueId(734);
            QVERIFY2(!seen.contains(id), qPrintable(QString::number(id)));
            seen.insert(id);
            QCOMPARE(QString::number(id).size(), 14);
            QCOMPARE(id % 100, 34);
        }
        // The time part is still a real date and time.
        const QString text = QString::number(UniqueIdGenerator::generateUniqueId(1));
        // Moving the time part on must carry like a clock: 59 seconds plus one is the next minute,
        // not 60, which would not parse here.
        QVERIFY(QDateTime::fromString(text.left(12), QStringLiteral("yyMMddHHmmss")).isValid());
    }
};

TAVELO_TEST(UniqueIdGeneratorTest)
#include "unique_id_generator_test.moc"
