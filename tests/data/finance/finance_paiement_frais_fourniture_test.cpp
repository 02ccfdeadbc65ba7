/*
 * Checks how payments, the groups that hold them and their statistics are read from maps built out
 * of JSON text. Unreadable amounts and counts fall back to zero, but a payment list of the wrong
 * kind fails the whole group. Groups and single payments accept spaces inside an amount; the
 * statistics do not.
 */
#include "tests/support/test_registry.h"

#include "app/utils/json_reader.h"
#include "app/data/models/paiement_frais_fourniture_eleve_group.h"
#include "app/data/models/paiement_frais_fourniture_stats.h"
#include "tests/data/finance/finance_test_support.h"

#include <QTest>

using app::PaiementFraisFournitureApiModel;
using app::PaiementFraisFournitureEleveGroup;
using app::PaiementFraisFournitureStats;
using financetest::obj;
using financetest::val;

class FinancePaiementFraisFournitureTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void studentGroups_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<int>("payments");
        QTest::newRow("count from the list") << QByteArray(R"({"paiements": [{"id": 1}, {"id": 2}, {"id": 3}]})")
                                             << qint64(3) << 3;
        // A count that was sent wins over the length of the list, even when they disagree: 5
        // announced, one payment held.
        QTest::newRow("count as sent") << QByteArray(R"({"payments_count": "5", "paiements": [{"id": 1}]})")
                                       << qint64(5) << 1;
        // The 4 is no object and is dropped before counting, so the count is 2 and not 3.
        QTest::newRow("others dropped") << QByteArray(R"({"paiements": [{"id": 1}, 4, {"id": 2}]})") << qint64(2) << 2;
        QTest::newRow("null list") << QByteArray(R"({"paiements": null})") << qint64(0) << 0;
        QTest::newRow("absent list") << QByteArray("{}") << qint64(0) << 0;
    }
    void studentGroups()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, count);
        QFETCH(int, payments);
        const PaiementFraisFournitureEleveGroup g = PaiementFraisFournitureEleveGroup::fromMap(obj(json));
        QCOMPARE(g.paymentsCount, count);
        QCOMPARE(g.paiements.size(), payments);
    }

    // An object in place of the list throws, whereas null or a missing key gives an empty list.
    void malformedListFails()
    {
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError,
                                 PaiementFraisFournitureEleveGroup::fromMap(obj(R"({"paiements": {"id": 1}})")));
    }

    void payments()
    {
        QCOMPARE(PaiementFraisFournitureApiModel::fromMap(obj(R"({"montant": "25 000"})")).montant, 25000.0);
        // Text without a number becomes 0.0 and does not throw, so a zero amount may also mean
        // unreadable input.
        QCOMPARE(PaiementFraisFournitureApiModel::fromMap(obj(R"({"montant": "beaucoup"})")).montant, 0.0);
        QCOMPARE(PaiementFraisFournitureEleveGroup::fromMap(obj(R"({"total_amount": "12 500"})")).totalAmount, 12500.0);
    }

    // Each part is trimmed, blank parts are left out, and the rest are joined by one space; with
    // nothing left, a dash is shown. Payment and group must give the same name for the same keys.
    void fullName_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << QByteArray(R"({"eleve_prenom": "  Awa ", "eleve_nom": "Diallo"})") << "Awa Diallo";
        QTest::newRow("none") << QByteArray("{}") << "—";
        QTest::newRow("family only") << QByteArray(R"({"eleve_nom": "Diallo", "eleve_prenom": " "})") << "Diallo";
        QTest::newRow("first only") << QByteArray(R"({"eleve_prenom": "Awa"})") << "Awa";
    }
    void fullName()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(PaiementFraisFournitureApiModel::fromMap(obj(json)).eleveFullName(), expected);
        QCOMPARE(PaiementFraisFournitureEleveGroup::fromMap(obj(json)).eleveFullName(), expected);
    }

    void statistics()
    {
        // Input that is not a map gives all zeros instead of failing.
        const PaiementFraisFournitureStats zero = PaiementFraisFournitureStats::fromVariant(val("\"1\""));
        QCOMPARE(zero.totalCount, 0);
        QCOMPARE(zero.elevesCount, 0);
        QCOMPARE(zero.totalAmount, 0.0);
        QVariantMap map = financetest::obj(R"({"total_count": "12", "total_amount": "25 000"})");
        // Stored as a double, so it is not accepted as a count: the result is 0 and not 4, while
        // the text "12" is read as 12.
        map.insert(QStringLiteral("eleves_count"), 4.0);
        const PaiementFraisFournitureStats s = PaiementFraisFournitureStats::fromVariant(map);
        QCOMPARE(s.totalCount, 12);
        QCOMPARE(s.elevesCount, 0);
        // The inner space makes "25 000" unreadable here, though a group reads "12 500" as 12500.
        QCOMPARE(s.totalAmount, 0.0);
        QCOMPARE(PaiementFraisFournitureStats::fromMap(obj(R"({"total_amount": "2500.50"})")).totalAmount, 2500.5);
    }
};

TAVELO_TEST(FinancePaiementFraisFournitureTest)
#include "finance_paiement_frais_fourniture_test.moc"
