// What a stat card counts and what it shows as written.
#include "app/utils/stat_figure.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;

// A card value is given as text, and StatFigure::fromValue finds whether it is a plain whole
// number that can be counted up to; the text itself is kept unchanged in every case.
// formatRatePercent makes the rate texts, and the last check feeds one back in to show the two
// agree.
class StatFigureTest : public QObject
{
    Q_OBJECT

private slots:
    void figure_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("countTo");
        QTest::newRow("whole") << "12" << QVariant(qlonglong(12));
        QTest::newRow("negative") << "-3" << QVariant(qlonglong(-3));
        QTest::newRow("rate") << "87.5 %" << QVariant();
        // The number is whole, but the percent sign alone rules out counting.
        QTest::newRow("whole rate") << "87 %" << QVariant();
        QTest::newRow("dash") << "—" << QVariant();
    }
    void figure()
    {
        QFETCH(QString, value);
        QFETCH(QVariant, countTo);
        const StatFigure f = StatFigure::fromValue(value);
        // An absent count becomes an invalid QVariant and a present one a qlonglong, the same type
        // as in the rows, so that the comparison sees like with like.
        QCOMPARE(f.countTo ? QVariant(qlonglong(*f.countTo)) : QVariant(), countTo);
        QCOMPARE(f.text, value);
    }

    void rates()
    {
        QCOMPARE(formatRatePercent(87.5), QStringLiteral("87.5 %"));
        QCOMPARE(formatRatePercent(87.0), QStringLiteral("87 %"));
        QCOMPARE(formatRatePercent(66.666), QStringLiteral("66.7 %"));
        // Rounded to one decimal this is 0.0, and a zero decimal is dropped.
        QCOMPARE(formatRatePercent(0.04), QStringLiteral("0 %"));
        // The shown rate is never counted to the number its digits make.
        QVERIFY(!StatFigure::fromValue(formatRatePercent(87.5)).countTo);
    }
};

TAVELO_TEST(StatFigureTest)
#include "stat_figure_test.moc"
