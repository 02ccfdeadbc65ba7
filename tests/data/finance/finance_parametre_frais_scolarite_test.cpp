/*
 * Checks the fee settings record, above all how its list of instalment amounts is parsed. That
 * list may come as a JSON list or as text holding one, and bad input gives an empty list instead
 * of an error. Nested class and year records are stricter and throw FormatError when a needed part
 * is missing or of the wrong kind. The remaining tests cover defaults, alternative key names,
 * dates, the written keys and copying.
 */
#include "tests/support/test_registry.h"

#include "app/utils/json_reader.h"
#include "app/data/models/parametre_frais_scolarite.h"
#include "tests/data/finance/finance_test_support.h"

#include <QTest>

#include <limits>

using app::ParametreFraisScolarite;
using financetest::obj;
using financetest::opt;
using financetest::val;

class FinanceParametreFraisScolariteTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void instalments_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("text of a list") << QByteArray(R"("[100000, 100000, 150000]")")
                                        << QList<qint64>{100000, 100000, 150000};
        QTest::newRow("list") << QByteArray("[100000, 100000, 150000]") << QList<qint64>{100000, 100000, 150000};
        // A list that adds up to nothing is treated as no instalments and comes back empty; in the
        // next row 50000 is enough to keep the zero beside it.
        QTest::newRow("all zero") << QByteArray(R"("[0, 0]")") << QList<qint64>{};
        QTest::newRow("zeros kept") << QByteArray(R"("[50000, 0]")") << QList<qint64>{50000, 0};
        // Elements are converted one by one: 99999.5 rounds to 100000, "75 000" loses its space,
        // and null becomes 0 so that later instalments keep their position.
        QTest::newRow("mixed elements") << QByteArray(R"([99999.5, "75 000", null])") << QList<qint64>{100000, 75000, 0};
        QTest::newRow("decimal texts") << QByteArray(R"(["150000.00", "1500.50"])") << QList<qint64>{150000, 1501};
        // Text elements lose their sign, as in amountInText, so "-5000" counts as 5000.
        QTest::newRow("sign lost") << QByteArray(R"(["-5000", 1000])") << QList<qint64>{5000, 1000};
        QTest::newRow("null text") << QByteArray(R"("null")") << QList<qint64>{};
        QTest::newRow("empty text") << QByteArray(R"("  ")") << QList<qint64>{};
        // Text that does not parse as JSON gives an empty list, not an exception.
        QTest::newRow("not json") << QByteArray(R"("100000;200000")") << QList<qint64>{};
        QTest::newRow("object") << QByteArray(R"({"a": 1})") << QList<qint64>{};
        QTest::newRow("text of an object") << QByteArray("\"{\\\"a\\\": 1}\"") << QList<qint64>{};
        QTest::newRow("null") << QByteArray("null") << QList<qint64>{};
    }
    void instalments()
    {
        QFETCH(QByteArray, value);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(ParametreFraisScolarite::parseMontantsTranches(val(value)), expected);
    }

    // Adding two maximal values overflows qint64, which is undefined behaviour in C++, so the test
    // for an all-zero list cannot rest on a plain qint64 sum. The amounts must also come back
    // exact; a detour through double would lose their low digits.
    void hugeAmountsDoNotOverflowTheTotal()
    {
        const qint64 max = std::numeric_limits<qint64>::max();
        const QVariantList huge{QVariant(max), QVariant(max)};
        QCOMPARE(ParametreFraisScolarite::parseMontantsTranches(huge), (QList<qint64>{max, max}));
        // These two cancel out, and the result is empty although neither is zero: the total
        // decides, not the single elements.
        const QVariantList cancelling{QVariant(max), QVariant(-max)};
        QCOMPARE(ParametreFraisScolarite::parseMontantsTranches(cancelling), QList<qint64>{});
    }

    void readingDefaultsAndAliases()
    {
        // A null "classe_id" does not block the other spelling, so 7 is taken from "classeId". The
        // amount arrives as a number and is kept as the text "450000".
        QVariantMap map = obj(R"({"montant": 450000, "montantsTranches": [150000, 300000], "classe_id": null,
                                  "classeId": 7, "annee_id": "12", "remise_famille": 25000})");
        // A real is no valid id, even a whole one, so the field stays absent, while the text "12"
        // for the year is accepted.
        map.insert(QStringLiteral("instance_id"), 12.0);
        const ParametreFraisScolarite p = ParametreFraisScolarite::fromMap(map);
        QCOMPARE(p.montant, QStringLiteral("450000"));
        QCOMPARE(p.status, QStringLiteral("actif"));
        QCOMPARE(p.montantsTranches, (QList<qint64>{150000, 300000}));
        QCOMPARE(opt(p.classeId), QVariant(7LL));
        QCOMPARE(opt(p.anneeId), QVariant(12LL));
        QVERIFY(!p.instanceId);
        QCOMPARE(opt(p.remiseFamille), QVariant(QStringLiteral("25000")));
        QCOMPARE(ParametreFraisScolarite::fromMap({}).montant, QStringLiteral("0"));
    }

    void nestedClassAndYear()
    {
        const ParametreFraisScolarite p = ParametreFraisScolarite::fromMap(obj(R"({
            "classe": {"id": "3", "nom": "CM2", "cycle": "Primaire"},
            "annee": {"id": 1, "anneePrecedente": 2024, "annee_en_cours": 2025}})"));
        QCOMPARE(p.classe->id, 3);
        QCOMPARE(opt(p.classe->cycle), QVariant(QStringLiteral("Primaire")));
        QCOMPARE(p.annee->anneePrecedente, 2024);
        QCOMPARE(p.annee->anneeEnCours, 2025);

        // Each of these must fail: text in place of the class object, a class without id, a number
        // as its name, and a year given as text. The id itself may be text, as "3" above shows.
        for (const char *json : {R"({"classe": "CM2"})", R"({"classe": {"nom": "CM2"}})",
                                 R"({"classe": {"id": 1, "nom": 5}})", R"({"annee": {"id": 1, "annee_en_cours": "2025"}})"})
            QVERIFY_THROWS_EXCEPTION(app::json::FormatError, ParametreFraisScolarite::fromMap(obj(json)));
    }

    void dates()
    {
        // Has to come before fromMap, which logs the message while reading.
        QTest::ignoreMessage(QtWarningMsg, "Erreur de conversion de date: Invalid date format pour la valeur: demain");
        const ParametreFraisScolarite p = ParametreFraisScolarite::fromMap(obj(R"({"created_at": "demain"})"));
        // An unreadable creation date is replaced by the current time. The clock is read again
        // here, so the check allows a minute of difference and not equality.
        QVERIFY(qAbs(p.createdAt.toMillisecondsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 60000);
    }

    void toJsonWritesEveryKey()
    {
        const QJsonObject json = ParametreFraisScolarite::fromMap(obj(R"({"montants_tranches": "[1000, 2000]"})")).toJson();
        // Keys without a value are written as null and counted too, so this number changes with
        // the set of keys in toJson().
        QCOMPARE(json.size(), 14);
        // The list came in as text but is written as a real JSON array of numbers.
        QCOMPARE(json.value(QStringLiteral("montants_tranches")).toArray(), (QJsonArray{1000, 2000}));
        QVERIFY(json.value(QStringLiteral("classe")).isNull());
        QVERIFY(json.value(QStringLiteral("updated_at")).isNull());
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        const ParametreFraisScolarite p = ParametreFraisScolarite::fromMap(
            obj(R"({"id": 5, "montant": "9", "status": "inactif", "updated_at": "2024-01-02T03:04:05"})"));
        ParametreFraisScolarite::Changes c;
        // The one field that is replaced.
        c.montantsTranches = QList<qint64>{3, 6};
        const ParametreFraisScolarite q = p.copyWith(c);
        QCOMPARE(q.montantsTranches, (QList<qint64>{3, 6}));
        // Copying does not refresh the update time; a caller that wants a new one has to set it.
        QCOMPARE(q.updatedAt, p.updatedAt);
        QCOMPARE(q.status, p.status);
        QCOMPARE(q.id, p.id);
        QCOMPARE(q.montant, p.montant);
    }
};

TAVELO_TEST(FinanceParametreFraisScolariteTest)
#include "finance_parametre_frais_scolarite_test.moc"
