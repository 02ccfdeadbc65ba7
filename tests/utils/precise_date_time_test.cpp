// Dates with microseconds, as the records read and write them.
#include "app/utils/precise_date_time.h"
#include "tests/support/test_registry.h"

#include <QTest>

using app::PreciseDateTime;

// Texts are parsed and written back in one fixed ISO form, which must parse again to an equal
// value; other slots check refused texts, the epoch conversion and the current time. A value
// carries its instant to the microsecond and whether it is UTC or local, and both take part in
// equality.
class PreciseDateTimeTest : public QObject
{
    Q_OBJECT

private slots:
    void parseAndFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("iso");
        QTest::newRow("utc with micros") << "2024-05-01T10:20:30.123456Z" << "2024-05-01T10:20:30.123456Z";
        QTest::newRow("millis only") << "2024-05-01T10:20:30.120Z" << "2024-05-01T10:20:30.120Z";
        // Without a zone the value is local and is written without Z. The fraction has three
        // digits, or six when there are microseconds below the millisecond.
        QTest::newRow("local") << "2024-05-01T10:20:30" << "2024-05-01T10:20:30.000";
        QTest::newRow("blank separator") << "2024-05-01 10:20:30.5" << "2024-05-01T10:20:30.500";
        QTest::newRow("date only") << "2024-05-01" << "2024-05-01T00:00:00.000";
        // An offset is not kept: it is subtracted and the value becomes UTC, 10:20:30 - 1:30 =
        // 08:50:30. In the next row, subtracting minus one hour moves 23:00 into the following
        // day.
        QTest::newRow("offset to utc") << "2024-05-01T10:20:30+01:30" << "2024-05-01T08:50:30.000Z";
        QTest::newRow("negative offset") << "2024-05-01T23:00:00-0100" << "2024-05-02T00:00:00.000Z";
        // Digits past the sixth are cut, not rounded; rounding would end in 457.
        QTest::newRow("nanoseconds cut") << "2024-05-01T10:20:30.123456789Z" << "2024-05-01T10:20:30.123456Z";
        QTest::newRow("compact") << "20240501T102030Z" << "2024-05-01T10:20:30.000Z";
        // Hour 24 is accepted and means midnight of the next day.
        QTest::newRow("end of day") << "2024-05-01T24:00:00Z" << "2024-05-02T00:00:00.000Z";
        QTest::newRow("micros without millis") << "2024-05-01T00:00:00.000007Z" << "2024-05-01T00:00:00.000007Z";
    }
    void parseAndFormat()
    {
        QFETCH(QString, text);
        QFETCH(QString, iso);
        const auto d = PreciseDateTime::parseIso(text);
        QVERIFY(d);
        QCOMPARE(d->toIso(), iso);
        QCOMPARE(*PreciseDateTime::parseIso(d->toIso()), *d);
    }

    void rejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "hier";
        QTest::newRow("month 13") << "2024-13-01";
        // 2024 is a leap year, yet the 30th is still refused and not rolled over into March.
        QTest::newRow("february 30") << "2024-02-30";
        QTest::newRow("minute 60") << "2024-01-01T10:60:00";
        QTest::newRow("trailing text") << "2024-01-01T10:00:00Z!";
    }
    void rejects()
    {
        QFETCH(QString, text);
        QVERIFY(!PreciseDateTime::parseIso(text));
    }

    void microsecondsSurviveEpochArithmetic()
    {
        const auto d = PreciseDateTime::fromMicrosecondsSinceEpoch(Q_INT64_C(1700000000123456), true);
        // microsecond() gives only the part below the millisecond: 123456 microseconds are 123 ms
        // and 456 µs.
        QCOMPARE(d.microsecond(), 456);
        QCOMPARE(d.toMicrosecondsSinceEpoch(), Q_INT64_C(1700000000123456));
        // Before 1970 the split must round down: -1 µs is -1 ms plus 999 µs. Rounding towards zero
        // would leave a negative microsecond part.
        const auto before = PreciseDateTime::fromMicrosecondsSinceEpoch(-1, true);
        QCOMPARE(before.toIso(), QStringLiteral("1969-12-31T23:59:59.999999Z"));
        QVERIFY(before < d);
        // UTC and local values of one instant are different values.
        QVERIFY(d != d.toLocal());
        QCOMPARE(d.toLocal().toUtc(), d);
    }

    void nowIsLocalAndFresh()
    {
        const auto a = PreciseDateTime::now();
        const auto b = PreciseDateTime::now();
        QVERIFY(!a.isUtc());
        // Two calls may fall in the same microsecond, so b may equal a; it just must not be
        // earlier.
        QVERIFY(!(b < a));
        QVERIFY(!a.toIso().endsWith(QLatin1Char('Z')));
    }
};

TAVELO_TEST(PreciseDateTimeTest)
#include "precise_date_time_test.moc"
