/*
 * Checks petty cash entries, expenses and the statistics of both. Entries and expenses are read
 * strictly: a malformed amount or text raises FormatError, while a nested value that is not an
 * object is dropped. The statistics have looser rules of their own for spaces and missing figures.
 * Other slots fix the order in which an entry picks its source label and the number of keys each
 * model writes.
 */
#include "tests/support/test_registry.h"

#include "app/data/models/depense_api_model.h"
#include "app/data/models/depense_stats.h"
#include "app/utils/json_reader.h"
#include "app/data/models/petite_caise_api_model.h"
#include "app/data/models/petite_caise_stats.h"
#include "tests/data/finance/finance_test_support.h"

#include <QTest>

using app::DepenseApiModel;
using app::DepenseStats;
using app::PetiteCaiseApiModel;
using app::PetiteCaiseStats;
using financetest::obj;
using financetest::opt;

class FinancePetiteCaiseDepenseTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void amounts_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QVariant>("expected"); // invalid: the reading fails
        // Plain numeric text is accepted and null counts as 0. A space inside the digits is
        // refused, so "15 000" fails here although the fee models read such text as a number.
        QTest::newRow("text") << QByteArray("\"15000\"") << QVariant(15000.0);
        QTest::newRow("decimal text") << QByteArray("\"15000.50\"") << QVariant(15000.5);
        QTest::newRow("null") << QByteArray("null") << QVariant(0.0);
        QTest::newRow("spaced text") << QByteArray("\"15 000\"") << QVariant();
        QTest::newRow("letters") << QByteArray("\"quinze\"") << QVariant();
    }
    void amounts()
    {
        QFETCH(QByteArray, value);
        QFETCH(QVariant, expected);
        const QVariantMap json = financetest::one("montant", value);
        // The early return is needed: the comparisons below would call fromMap again and let the
        // exception escape from the slot.
        if (!expected.isValid()) {
            QVERIFY_THROWS_EXCEPTION(app::json::FormatError, PetiteCaiseApiModel::fromMap(json));
            QVERIFY_THROWS_EXCEPTION(app::json::FormatError, DepenseApiModel::fromMap(json));
            return;
        }
        QCOMPARE(PetiteCaiseApiModel::fromMap(json).montant, expected.toDouble());
        QCOMPARE(DepenseApiModel::fromMap(json).montant, expected.toDouble());
    }

    void strictTextsFail()
    {
        // The last of these three failures sits inside the nested user, which shows that an error
        // in a nested object makes the whole expense fail.
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError, PetiteCaiseApiModel::fromMap(obj(R"({"uuid": 12})")));
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError, DepenseApiModel::fromMap(obj(R"({"date": {"y": 2024}})")));
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError,
                                 DepenseApiModel::fromMap(obj(R"({"utilisateur": {"nom": 5}})")));
        // Nested values that are not objects are ignored.
        const PetiteCaiseApiModel p =
            PetiteCaiseApiModel::fromMap(obj(R"({"annee": "2024", "utilisateur": [1], "compte_journalier": 3})"));
        QVERIFY(!p.annee && !p.utilisateur && !p.compteJournalier);
    }

    // The deduction flag takes 1 as a number or as text, and the boolean true, but not the word
    // "true" as text.
    void deduction_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("text one") << QByteArray("\"1\"") << true;
        QTest::newRow("one") << QByteArray("1") << true;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("text true") << QByteArray("\"true\"") << false;
    }
    void deduction()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        QCOMPARE(PetiteCaiseApiModel::fromMap(financetest::one("deduire_frais_inscription", value)).deduireFraisInscription,
                 expected);
    }

    void sourceLabel_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        // This fragment is completed by the rows that need an account with both name and number.
        const QByteArray account = R"("compte_journalier": {"nom_compte": "Banque", "numero_compte": "001"})";
        // The nested account counts only when compte_journalier_id is present, so the source wins
        // here.
        QTest::newRow("source without account id") << R"({"source_financement": "Don", )" + account + "}" << "Don";
        // With the id present, the account comes before the source, and its label is built as name
        // followed by the number in brackets.
        QTest::newRow("account label first") << R"({"source_financement": "Don", "compte_journalier_id": 4, )" + account + "}"
                                             << "Banque (001)";
        // The id alone gives no account label, so the source is used, with its outer spaces
        // trimmed.
        QTest::newRow("source when no reference")
            << QByteArray(R"({"source_financement": " Don ", "compte_journalier_id": 4})") << "Don";
        // An account object without name or number gives an empty label, which also falls back to
        // the source.
        QTest::newRow("source when empty label")
            << QByteArray(R"({"source_financement": "Don", "compte_journalier_id": 4, "compte_journalier": {}})") << "Don";
        // The last resort is the bare id: 12 becomes "#12". It applies only when neither an
        // account label nor a source exists.
        QTest::newRow("account id only") << QByteArray(R"({"compte_journalier_id": 12})") << "#12";
        // A source made of spaces counts as absent and leaves the label empty.
        QTest::newRow("blank source") << QByteArray(R"({"source_financement": "   "})") << "";
        QTest::newRow("nothing") << QByteArray("{}") << "";
    }
    void sourceLabel()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, label);
        QCOMPARE(PetiteCaiseApiModel::fromMap(obj(json)).sourceLabel(), label);
    }

    void entryWritesAllKeys()
    {
        const PetiteCaiseApiModel p = PetiteCaiseApiModel::fromMap(obj(R"({"id": 3, "montant": 5000,
            "utilisateur": {"id": 1, "nom": "Bah", "prenom": "Sory"}})"));
        const QJsonObject json = p.toJson();
        // All thirteen keys are written even though only three were given; absent values appear as
        // null. Adding or removing a written key means changing this number.
        QCOMPARE(json.size(), 13);
        QCOMPARE(json.value(QStringLiteral("montant")).toDouble(), 5000.0);
        QVERIFY(json.value(QStringLiteral("annee")).isNull());
        // The first name comes before the family name.
        QCOMPARE(p.utilisateur->fullName(), QStringLiteral("Sory Bah"));
    }

    void expenseRoundTrip()
    {
        const DepenseApiModel d = DepenseApiModel::fromMap(obj(R"({"id": "9", "uuid": "u", "date": "2024-05-01",
            "montant": "12000", "description": "Craies", "justificatif": "depenses/1.pdf", "is_deleted": 1,
            "created_at": "2024-05-01 10:00:00", "annee": {"id": 2, "nom": "2024-2025"},
            "utilisateur": {"id": 1, "nom": "Bah"}})"));
        // The id, the amount and the deletion flag arrive as text or number and are converted on
        // the first reading. Writing and reading again must then give an equal object, nested year
        // and user included.
        QCOMPARE(DepenseApiModel::fromJson(d.toJson()), d);
        // The input has ten keys and the output eleven, so a key that was not given is written
        // too.
        QCOMPARE(d.toJson().size(), 11);
        // Without a first name the full name is the family name alone, with no leading space.
        QCOMPARE(d.utilisateur->fullName(), QStringLiteral("Bah"));
        QVERIFY(d.isDeleted);
    }

    void pettyCashStatistics()
    {
        QVariantMap map = obj(R"({"totalRemaining": "250000", "totalOperations": "3"})");
        // Inserted by hand as a double: a count held as a real number is not accepted as a whole
        // number, so the field stays empty, while the text "3" is read as 3.
        map.insert(QStringLiteral("operationsThisMonth"), 3.0);
        const PetiteCaiseStats s = PetiteCaiseStats::fromMap(map);
        QCOMPARE(s.totalRemaining, 250000.0);
        // A missing amount becomes 0, whereas an unusable count stays without value.
        QCOMPARE(s.totalAmount, 0.0);
        QCOMPARE(opt(s.totalOperations), QVariant(3LL));
        QVERIFY(!s.operationsThisMonth);
        // The empty count still has its key, so the size is four in any case.
        QCOMPARE(s.toJson().size(), 4);
    }

    void expenseStatistics()
    {
        // A null balance is replaced by totalRemaining. The total accepts a space between digits,
        // so "15 000" gives 15000, unlike the amount of a single expense.
        const DepenseStats a = DepenseStats::fromMap(obj(R"({"soldeDisponible": null, "totalRemaining": 250000,
                                                             "totalDepenses": "15 000"})"));
        QCOMPARE(opt(a.soldeDisponible), QVariant(250000.0));
        QCOMPARE(a.totalDepenses, 15000.0);

        // With neither balance key there is no value to fall back on: the balance stays empty and
        // is written as null, so an unknown balance can be told apart from 0.
        const DepenseStats b = DepenseStats::fromMap(obj("{}"));
        QVERIFY(!b.soldeDisponible);
        QVERIFY(b.toJson().value(QStringLiteral("soldeDisponible")).isNull());
        QCOMPARE(opt(b.copyWith(1200).soldeDisponible), QVariant(1200.0));

        // Tolerance for spaces does not extend to words: text that holds no number still fails.
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError, DepenseStats::fromMap(obj(R"({"totalDepenses": "n/a"})")));
    }
};

TAVELO_TEST(FinancePetiteCaiseDepenseTest)
#include "finance_petite_caise_depense_test.moc"
