/*
 * Checks school fee records, their instalment lines and the fee statistics. A record is read from
 * a map, its lines are judged paid or unpaid, and the short list of unpaid labels is derived from
 * them. Missing amounts read as 0, but unreadable ones stay empty, and the paid test depends on
 * that difference. The last slots compare written JSON with its input and read figures grouped by
 * class and by month.
 */
#include "tests/support/test_registry.h"

#include "app/utils/json_reader.h"
#include "app/data/models/scolarite_api_model.h"
#include "app/data/models/scolarite_stats.h"
#include "tests/data/finance/finance_test_support.h"

#include <QTest>

#include <cmath>
#include <limits>

using app::ScolariteApiModel;
using app::ScolariteStats;
using app::scolarite::MoisInfo;
using financetest::obj;
using financetest::opt;

namespace {
// Builds an instalment line directly, without fromMap, so that a test can set states such as an
// empty or not-a-number remaining amount.
MoisInfo line(const QString &label, std::optional<double> remaining)
{
    MoisInfo m;
    m.mois = label;
    m.montantRestant = remaining;
    return m;
}
} // namespace

class FinanceScolariteTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void amounts_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("text") << QByteArray("\"450000\"") << QVariant(450000.0);
        QTest::newRow("decimal text") << QByteArray("\"450000.00\"") << QVariant(450000.0);
        // A space inside the digits makes the amount unreadable: it stays empty, with no exception
        // and no 0. Null gives 0, like the missing key checked in the slot.
        QTest::newRow("spaced text") << QByteArray("\"450 000\"") << QVariant();
        QTest::newRow("null") << QByteArray("null") << QVariant(0.0);
        QTest::newRow("real") << QByteArray("1500.5") << QVariant(1500.5);
    }
    void amounts()
    {
        QFETCH(QByteArray, value);
        QFETCH(QVariant, expected);
        QCOMPARE(opt(ScolariteApiModel::fromMap(financetest::one("montant_total", value)).montantTotal), expected);
        QCOMPARE(opt(ScolariteApiModel::fromMap(obj("{}")).montantTotal), QVariant(0.0));
    }

    // Each value is read under two keys, as an id and as the reminder flag, to show where the
    // rules differ. The number 1 suits both, true is only a flag, and "17" is only an id.
    void idsAndReminder_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<bool>("reminder");
        QTest::newRow("integer one") << QByteArray("1") << QVariant(1LL) << true;
        QTest::newRow("true") << QByteArray("true") << QVariant() << true;
        QTest::newRow("text") << QByteArray("\"17\"") << QVariant(17LL) << false;
        QTest::newRow("text true") << QByteArray("\"true\"") << QVariant() << false;
        QTest::newRow("letters") << QByteArray("\"17a\"") << QVariant() << false;
        // A real number is no id even when it is whole, and it does not set the flag.
        QTest::newRow("real") << QByteArray("17.0") << QVariant() << false;
        QTest::newRow("zero") << QByteArray("0") << QVariant(0LL) << false;
    }
    void idsAndReminder()
    {
        QFETCH(QByteArray, value);
        QFETCH(QVariant, id);
        QFETCH(bool, reminder);
        const ScolariteApiModel s =
            ScolariteApiModel::fromMap({{QStringLiteral("id"), financetest::val(value)},
                                        {QStringLiteral("can_send_payment_reminder"), financetest::val(value)}});
        QCOMPARE(opt(s.id), id);
        QCOMPARE(s.canSendPaymentReminder, reminder);
    }

    void textKeysRejectOtherKinds()
    {
        // A wrong kind in a text key fails, also when it sits inside one line of the list.
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError, ScolariteApiModel::fromMap(obj(R"({"status": 3})")));
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError,
                                 ScolariteApiModel::fromMap(obj(R"({"mois": [{"mois": ["Octobre"]}]})")));
        // Any-to-text keys take any kind.
        QCOMPARE(opt(ScolariteApiModel::fromMap(obj(R"({"recu_piece_jointe": 12})")).recuPieceJointe),
                 QVariant(QStringLiteral("12")));
    }

    void nestedLists()
    {
        // Of the four entries in mois only the two objects are kept. An object where a list is
        // expected, or text where an object is expected, leaves the field empty without failing.
        const ScolariteApiModel s = ScolariteApiModel::fromMap(
            obj(R"({"mois": [{"mois": "Octobre", "montant_restant": 0}, 3, "x", {"mois": "Novembre"}],
                    "paiements": {"id": 1}, "eleve": "Diallo", "classe": {"id": "4", "nom": "6e A"}})"));
        QCOMPARE(s.mois->size(), 2);
        QVERIFY(!s.paiements);
        QVERIFY(!s.eleve);
        QCOMPARE(opt(s.classe->id), QVariant(4LL));

        // A record without a list must still answer the instalment questions: no lines, zero paid,
        // and no label text.
        const ScolariteApiModel noList = ScolariteApiModel::fromMap(obj(R"({"mois": {"mois": "Octobre"}})"));
        QVERIFY(!noList.mois);
        QVERIFY(!noList.hasEcheanceLines());
        QCOMPARE(noList.echeancesPaidCount(), 0);
        QVERIFY(!noList.echeancesUnpaidLabelsShort());
    }

    void paidLines_data()
    {
        QTest::addColumn<QByteArray>("remaining");
        QTest::addColumn<bool>("paid");
        // A missing or null remaining amount reads as 0, so the line counts as paid; so does a
        // negative one.
        QTest::newRow("missing") << QByteArray() << true;
        QTest::newRow("null") << QByteArray("null") << true;
        QTest::newRow("zero") << QByteArray("0") << true;
        QTest::newRow("overpaid") << QByteArray("-500") << true;
        QTest::newRow("decimal zero text") << QByteArray("\"0.00\"") << true;
        QTest::newRow("something left") << QByteArray("\"150000.00\"") << false;
        // An unreadable remaining amount must not pass for paid.
        QTest::newRow("letters") << QByteArray("\"inconnu\"") << false;
        QTest::newRow("spaced text") << QByteArray("\"150 000\"") << false;
    }
    void paidLines()
    {
        QFETCH(QByteArray, remaining);
        QFETCH(bool, paid);
        QVariantMap entry = financetest::one("montant_restant", remaining);
        // The label is needed for the unpaid case: lines with a blank label are skipped, and the
        // label text would then be empty for an unpaid line too.
        entry.insert(QStringLiteral("mois"), QStringLiteral("Octobre"));
        const ScolariteApiModel s = ScolariteApiModel::fromMap({{QStringLiteral("mois"), QVariantList{entry}}});
        // The record has a single line, so exactly one of the two results must show it: either the
        // paid count is 1, or there is a label text.
        QCOMPARE(s.echeancesPaidCount(), paid ? 1 : 0);
        QCOMPARE(s.echeancesUnpaidLabelsShort().has_value(), !paid);
    }

    void notANumberIsUnpaid()
    {
        // Comparisons such as greater than or less than are false for NaN. A paid test phrased as
        // "not above zero" would therefore accept it, so the remaining amount has to be shown to
        // be zero or less.
        QVERIFY(!line(QStringLiteral("Octobre"), std::numeric_limits<double>::quiet_NaN()).isPaid());
        // An empty optional means the amount is unknown and counts as unpaid, whereas a key
        // missing from the input has already become 0 by this point.
        QVERIFY(!line(QStringLiteral("Octobre"), std::nullopt).isPaid());
    }

    void unpaidLabels_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QVariant>("expected");
        // At most four labels are shown. A fifth adds an ellipsis right after the fourth, while
        // exactly four get none.
        QTest::newRow("five") << QStringList{"Octobre", "Novembre", "Décembre", "Janvier", "Février"}
                              << QVariant(QStringLiteral("Octobre, Novembre, Décembre, Janvier…"));
        QTest::newRow("four") << QStringList{"Octobre", "Novembre", "Décembre", "Janvier"}
                              << QVariant(QStringLiteral("Octobre, Novembre, Décembre, Janvier"));
        // Labels are trimmed, and blank ones are skipped without leaving a stray comma.
        QTest::newRow("blank skipped") << QStringList{" Tranche 1 ", "   ", "Tranche 3"}
                                       << QVariant(QStringLiteral("Tranche 1, Tranche 3"));
        // If no label can be shown, the result is empty even though an unpaid line exists, so an
        // empty result does not prove that all is paid.
        QTest::newRow("only blank") << QStringList{"  "} << QVariant();
    }
    void unpaidLabels()
    {
        QFETCH(QStringList, labels);
        QFETCH(QVariant, expected);
        ScolariteApiModel s;
        // The first line has nothing left to pay. It must not appear among the labels, and it
        // accounts for the paid count of 1 in each row.
        QList<MoisInfo> lines{line(QStringLiteral("Septembre"), 0.0)};
        for (const QString &l : labels)
            lines.append(line(l, 1000.0));
        s.mois = lines;
        QCOMPARE(opt(s.echeancesUnpaidLabelsShort()), expected);
        QCOMPARE(s.echeancesPaidCount(), 1);
    }

    void toJsonLeavesOutOptionalKeys()
    {
        const QJsonObject json = ScolariteApiModel::fromMap(obj(R"({"id": 3})")).toJson();
        // These four keys are left out when they have no value, while the four in the next loop
        // must be present and null.
        for (const char *key : {"mode_paiement", "recu_piece_jointe", "compte_journalier_id", "can_send_payment_reminder"})
            QVERIFY2(!json.contains(QLatin1String(key)), key);
        for (const char *key : {"recu", "eleve", "paiements", "mois"}) {
            QVERIFY2(json.contains(QLatin1String(key)), key);
            QVERIFY(json.value(QLatin1String(key)).isNull());
        }

        const QJsonObject full = financetest::jsonObj(R"({"id": 3, "mode_paiement": "tranche", "montant_total": 450000.0,
            "compte_journalier_id": 2, "eleve": {"id": 9, "nom": "Diallo", "prenom": "Awa", "matricule": "M1",
            "telephone_parent": "620", "email_parent": null, "nom_parent": "Diallo"},
            "mois": [{"id": 1, "mois": "Tranche 1", "montant": 150000.0, "montant_restant": 0.0, "status": "payé"}],
            "paiements": [{"id": -4, "montant": 150000.0, "modalite": "Tranche 1", "recu": null,
                           "date_paiement": "2024-10-01", "created_at": null}]})");
        const QJsonObject written = ScolariteApiModel::fromJson(full).toJson();
        // Values are compared with their JSON type, nested objects and lists included. A null in
        // the input must come back as a written null, because a missing key gives an undefined
        // value, which is not equal to null.
        for (auto it = full.begin(); it != full.end(); ++it)
            QCOMPARE(written.value(it.key()), it.value());
    }

    void statistics()
    {
        const ScolariteStats s = ScolariteStats::fromMap(obj(R"({"totalPaid": "1000",
            "classeStats": {"6A": {"paid": 10}, "6B": 5}, "monthlyTrends": {"Oct": "n/a", "Nov": 250.5, "Déc": "12"}})"));
        // A total sent as text is converted, and a missing total reads as 0 instead of staying
        // empty.
        QCOMPARE(opt(s.totalPaid), QVariant(1000.0));
        QCOMPARE(opt(s.totalInvoiced), QVariant(0.0));
        const auto a = s.classeStats->value(QStringLiteral("6A"));
        QCOMPARE(opt(a.paid), QVariant(10.0));
        // Inside a class object, missing figures become 0. The class whose value is the bare
        // number 5 has no figures at all.
        QCOMPARE(opt(a.total), QVariant(0.0));
        QCOMPARE(opt(a.collectionRate), QVariant(0.0));
        const auto b = s.classeStats->value(QStringLiteral("6B"));
        QVERIFY(!b.paid && !b.total && !b.collectionRate);
        // An unreadable month reads as 0 and does not disturb the other months; numeric text is
        // converted.
        QCOMPARE(s.monthlyTrends->value(QStringLiteral("Oct")), 0.0);
        QCOMPARE(s.monthlyTrends->value(QStringLiteral("Nov")), 250.5);
        QCOMPARE(s.monthlyTrends->value(QStringLiteral("Déc")), 12.0);
        // Without the classeStats key the field has no value, which differs from an empty set of
        // classes.
        QVERIFY(!ScolariteStats::fromMap({}).classeStats);
    }
};

TAVELO_TEST(FinanceScolariteTest)
#include "finance_scolarite_test.moc"
