// Two-decimal fixing: ties go up on the exact stored value.
#include "app/utils/decimal_rounding.h"
#include "tests/support/test_registry.h"

#include <QTest>

class DecimalRoundingTest : public QObject
{
    Q_OBJECT

private slots:
    void fix2_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fixed");
        // 0.125 is one eighth and exact in binary, so this is a true tie and must go up to 0.13.
        QTest::newRow("exact tie goes up") << 0.125 << "0.13" << 0.13;
        QTest::newRow("tie 0.375") << 0.375 << "0.38" << 0.38;
        // The nearest double to 2.675 lies slightly below it, so there is no tie and the result is
        // 2.67.
        QTest::newRow("stored below the tie") << 2.675 << "2.67" << 2.67;
        QTest::newRow("stored below 1.005") << 1.005 << "1.00" << 1.0;
        QTest::newRow("stored above 1.145") << 1.145 << "1.15" << 1.15;
        // Ties are resolved on the magnitude: -0.125 becomes -0.13, not -0.12.
        QTest::newRow("negative tie away from zero") << -0.125 << "-0.13" << -0.13;
        QTest::newRow("whole") << 14.0 << "14.00" << 14.0;
        QTest::newRow("average 13.2") << 66.0 / 5.0 << "13.20" << 13.2;
        // A negative value that rounds to zero must lose its minus sign in the text.
        QTest::newRow("tiny negative") << -0.001 << "0.00" << 0.0;
        QTest::newRow("large tie") << 123456.625 << "123456.63" << 123456.63;
    }
    void fix2()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(double, fixed);
        QCOMPARE(app::formatFixedHalfUp(value, 2), text);
        QCOMPARE(app::fix2(value), fixed);
    }

    void otherPrecisions()
    {
        QCOMPARE(app::formatFixedHalfUp(87.25, 1), QStringLiteral("87.3"));
        QCOMPARE(app::formatFixedHalfUp(2.5, 0), QStringLiteral("3"));
        // Sets this rule apart from rounding ties to even, which would give 0 here and 2 for the
        // 2.5 above.
        QCOMPARE(app::formatFixedHalfUp(0.5, 0), QStringLiteral("1"));
        QCOMPARE(app::roundHalfUp(1.0625, 3), 1.063);
    }
};

TAVELO_TEST(DecimalRoundingTest)
#include "decimal_rounding_test.moc"
