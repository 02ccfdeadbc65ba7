// The instalment arithmetic of the enrolment form: typed amounts, caps, the
// tranche keys, a month's share of the net tuition, the paid test of a
// stored instalment (0.005 left counts as paid, 0.01 does not) and what an
// edit still has to collect.
#include "tests/support/test_registry.h"

#include "app/modules/inscriptions/controllers/inscription_fee_rules.h"

#include <QTest>

using namespace app;

// Runs InscriptionFeeRules on fixed inputs with no controller, widget or back end, so a failure
// here points at the arithmetic alone. Three of the tests come in pairs: the function ending in
// _data fills a table, and Qt Test then calls the function of the same name once per row. The two
// halves of a pair are tied only by the column names and types, so a change to an addColumn needs
// the same change in its QFETCH.
class InscriptionFeeRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typedAmountIsCapped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("stored");
        QTest::newRow("above a month's max") << "1 500 000" << 100000.0 << true << 100000.0;
        QTest::newRow("under the max") << "75 000" << 100000.0 << true << 75000.0;
        QTest::newRow("commas dropped") << "50,000" << 100000.0 << true << 50000.0;
        QTest::newRow("negative stores 0") << "-20" << 100000.0 << true << 0.0;
        QTest::newRow("empty stores 0") << "   " << 100000.0 << true << 0.0;
        // A maximum of 0 means no cap, so the typed 1500000 comes back whole instead of being cut
        // to 0.
        QTest::newRow("no max keeps the value") << "1500000" << 0.0 << true << 1500000.0;
        // Unreadable text gives no value at all; the 0.0 in this row is a filler that is not
        // compared.
        QTest::newRow("not a number") << "douze" << 100000.0 << false << 0.0;
        QTest::newRow("decimal point kept") << "400000.4" << 500000.0 << true << 400000.4;
    }
    void typedAmountIsCapped()
    {
        QFETCH(QString, typed);
        QFETCH(double, max);
        QFETCH(bool, readable);
        QFETCH(double, stored);
        const auto value = InscriptionFeeRules::parseTypedAmount(typed);
        QCOMPARE(value.has_value(), readable);
        // Reading an empty optional would be undefined, so the cap is tested only on rows that
        // parse.
        if (readable)
            QCOMPARE(InscriptionFeeRules::capAmount(*value, max), stored);
    }

    void trancheKeysAndMaxima()
    {
        QCOMPARE(InscriptionFeeRules::trancheNumber(QStringLiteral("tranche_2")), 2);
        QCOMPARE(InscriptionFeeRules::trancheNumber(QStringLiteral("tranche_abc")), 0);
        QCOMPARE(InscriptionFeeRules::trancheNumber(QStringLiteral("Octobre")), 0);
        QCOMPARE(InscriptionFeeRules::trancheKey(3), QStringLiteral("tranche_3"));
        const QList<double> plan{300000, 300000, 400000};
        QCOMPARE(InscriptionFeeRules::trancheMax(plan, 3), 400000.0);
        // Tranche numbers count from 1: number 3 reads the third entry, while 4 and 0 fall outside
        // the plan and give 0 instead of reading past the list.
        QCOMPARE(InscriptionFeeRules::trancheMax(plan, 4), 0.0);
        QCOMPARE(InscriptionFeeRules::trancheMax(plan, 0), 0.0);
        QCOMPARE(InscriptionFeeRules::monthMax(900000, 9), 100000.0);
        QCOMPARE(InscriptionFeeRules::monthMax(1000000, 3), 1000000.0 / 3);
        // Zero months gives 0 instead of a division by zero.
        QCOMPARE(InscriptionFeeRules::monthMax(900000, 0), 0.0);
        QCOMPARE(InscriptionFeeRules::monthMax(0, 9), 0.0);
        QCOMPARE(InscriptionFeeRules::roundAmount(2.5), qint64(3));
        // Halves round away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
        QCOMPARE(InscriptionFeeRules::roundAmount(-2.5), qint64(-3));
        QCOMPARE(InscriptionFeeRules::roundAmount(400000.4), qint64(400000));
    }

    void paidState_data()
    {
        QTest::addColumn<double>("montant");
        QTest::addColumn<QVariant>("restant");
        QTest::addColumn<bool>("fully");
        QTest::addColumn<bool>("partly");
        QTest::addColumn<double>("paid");
        QTest::newRow("0.005 left counts paid") << 100000.0 << QVariant(0.005) << true << false << 100000.0;
        QTest::newRow("0.01 left is partly paid") << 100000.0 << QVariant(0.01) << false << true << 99999.99;
        QTest::newRow("nothing left") << 100000.0 << QVariant(0.0) << true << false << 100000.0;
        QTest::newRow("half paid") << 100000.0 << QVariant(50000.0) << false << true << 50000.0;
        QTest::newRow("nothing paid") << 100000.0 << QVariant(100000.0) << false << false << 0.0;
        QTest::newRow("no remaining given") << 100000.0 << QVariant() << false << false << 0.0;
        // Nothing is left here either, yet an instalment of 0 counts as neither paid nor partly
        // paid.
        QTest::newRow("zero instalment") << 0.0 << QVariant(0.0) << false << false << 0.0;
    }
    void paidState()
    {
        QFETCH(double, montant);
        QFETCH(QVariant, restant);
        QFETCH(bool, fully);
        QFETCH(bool, partly);
        QFETCH(double, paid);
        const auto state = InscriptionFeeRules::paidState(
            montant, restant.isValid() ? std::optional<double>(restant.toDouble()) : std::nullopt);
        QCOMPARE(state.fullyPaid, fully);
        QCOMPARE(state.partlyPaid, partly);
        // The tolerance absorbs rounding in doubles but still tells 100000 from 99999.995, which
        // the 0.005 row would give if the remainder were subtracted.
        QVERIFY(qAbs(state.paid - paid) < 1e-6);
    }

    void amountStillDueInEdit_data()
    {
        QTest::addColumn<double>("advance");
        QTest::addColumn<double>("alreadyPaid");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("due");
        QTest::newRow("advance beyond what was paid") << 300000.0 << 200000.0 << 0.0 << 100000.0;
        QTest::newRow("nothing more to pay") << 200000.0 << 200000.0 << 0.0 << 0.0;
        QTest::newRow("less than paid counts 0") << 100000.0 << 200000.0 << 0.0 << 0.0;
        QTest::newRow("positive fee delta added") << 300000.0 << 200000.0 << 25000.0 << 125000.0;
        // The delta counts only when positive: 300000 - 200000 = 100000 stays 100000 here, while
        // the row above adds 25000 to reach 125000.
        QTest::newRow("negative fee delta ignored") << 300000.0 << 200000.0 << -25000.0 << 100000.0;
    }
    void amountStillDueInEdit()
    {
        QFETCH(double, advance);
        QFETCH(double, alreadyPaid);
        QFETCH(double, delta);
        QFETCH(double, due);
        QCOMPARE(InscriptionFeeRules::amountStillDue(advance, alreadyPaid, delta), due);
    }

    void advanceText()
    {
        QCOMPARE(InscriptionFeeRules::parseAdvanceText(QStringLiteral(" 300 000 ")), std::optional<double>(300000));
        // The comma is a decimal mark here, whereas parseTypedAmount drops it ("50,000" gives
        // 50000), so the two parsers cannot replace each other.
        QCOMPARE(InscriptionFeeRules::parseAdvanceText(QStringLiteral("1500,5")), std::optional<double>(1500.5));
        QVERIFY(!InscriptionFeeRules::parseAdvanceText(QStringLiteral("abc")));
        // Empty text gives no value here, while parseTypedAmount reads a blank field as 0.
        QVERIFY(!InscriptionFeeRules::parseAdvanceText(QString()));
    }
};

TAVELO_TEST(InscriptionFeeRulesTest)
#include "inscription_fee_rules_test.moc"
