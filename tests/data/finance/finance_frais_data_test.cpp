/*
 * Checks how the fee models FraisData and FormData, with their nested parts, turn loosely typed
 * JSON into typed fields. The data-driven tests pin one field each across number, text, null and
 * missing input; the others read larger objects and look at the parts together. Three outcomes are
 * kept apart throughout: a value that is left absent, a value replaced by a default, and an
 * app::json::FormatError for a wrong structure. Optional fields go through opt() so that an absent
 * one can be compared with an empty QVariant.
 */
#include "tests/support/test_registry.h"

#include "app/data/models/form_data.h"
#include "app/data/models/frais_data.h"
#include "app/utils/json_reader.h"
#include "tests/data/finance/finance_test_support.h"

#include <QTest>

using app::FormData;
using app::FraisData;
using app::FraisDetail;
using financetest::obj;
using financetest::opt;

class FinanceFraisDataTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fee amounts may have decimals. Spaces and a trailing currency are removed and a comma is
    // read as the decimal point. An empty QVariant in the second column means that the field must
    // be absent, not zero.
    void feeAmounts_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("spaced with currency") << QByteArray("\"1 500 000 GNF\"") << QVariant(1500000.0);
        // With two dots the text is not a single number, so the amount is left absent instead of
        // being taken as 1500000.
        QTest::newRow("dotted thousands") << QByteArray("\"1.500.000\"") << QVariant();
        QTest::newRow("decimal comma") << QByteArray("\"12,5\"") << QVariant(12.5);
        QTest::newRow("decimal text") << QByteArray("\"150000.00\"") << QVariant(150000.0);
        QTest::newRow("number") << QByteArray("450000") << QVariant(450000.0);
        QTest::newRow("null") << QByteArray("null") << QVariant();
    }
    void feeAmounts()
    {
        QFETCH(QByteArray, value);
        QFETCH(QVariant, expected);
        QCOMPARE(opt(FraisDetail::fromMap(financetest::one("montant", value)).montant), expected);
    }

    // Discounts are whole numbers, unlike the fee amounts above, and text without digits leaves
    // them absent.
    void discounts_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("spaced text") << QByteArray("\"50 000\"") << QVariant(50000LL);
        QTest::newRow("integer") << QByteArray("50000") << QVariant(50000LL);
        // A whole amount sent as a real or with decimals is that amount.
        QTest::newRow("real") << QByteArray("50000.0") << QVariant(50000LL);
        QTest::newRow("decimal text") << QByteArray("\"50000.00\"") << QVariant(50000LL);
        QTest::newRow("letters") << QByteArray("\"aucune\"") << QVariant();
        QTest::newRow("null") << QByteArray("null") << QVariant();
    }
    void discounts()
    {
        QFETCH(QByteArray, value);
        QFETCH(QVariant, expected);
        // The same value goes into two fields, which must follow the same rules.
        const FraisDetail d = FraisDetail::fromMap(
            {{QStringLiteral("remise_annuelle"), financetest::val(value)},
             {QStringLiteral("remise_normale_saisie"), financetest::val(value)}});
        QCOMPARE(opt(d.remiseAnnuelle), expected);
        QCOMPARE(opt(d.remiseNormaleSaisie), expected);
    }

    // The default of 3 applies to a missing or null count only. Unreadable text such as "four"
    // leaves the count absent, so callers cannot assume that there is always a value.
    void instalmentCount_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("missing") << QByteArray("{}") << QVariant(3LL);
        QTest::newRow("null") << QByteArray(R"({"nombre_tranches": null})") << QVariant(3LL);
        QTest::newRow("text") << QByteArray(R"({"nombre_tranches": "4"})") << QVariant(4LL);
        QTest::newRow("word") << QByteArray(R"({"nombre_tranches": "four"})") << QVariant();
    }
    void instalmentCount()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, expected);
        QCOMPARE(opt(FraisData::fromMap(obj(json)).nombreTranches), expected);
        // FormData reads the count from the same key and must agree with FraisData on all rows,
        // including the absent one.
        QCOMPARE(opt(FormData::fromMap(obj(json)).nombreTranches), expected);
    }

    void feeComputation()
    {
        // Mixes numbers, numeric text, nulls and stray entries in one object, to show that an odd
        // value in one part does not disturb the others.
        const FraisData f = FraisData::fromMap(obj(R"({
            "frais_inscription": {"montant": "100 000", "montant_net": 100000},
            "frais_scolarite": {"montant": 900000, "remise_famille": "45 000"},
            "total_net": 955000, "avance_payer": "n/a", "annee": 2024, "mois_scolarite": "9",
            "montants_tranches": [{"tranche": 9, "pourcentage": "40", "montant": 360000}, {"montant": "x"}],
            "frais_fourniture": {"enabled": "1", "montant": null,
                                 "items": [{"id": 3, "nom": "Kit", "montant": "25000"}, {"montant": 1}, 7]}})"));
        QCOMPARE(opt(f.fraisInscription->montant), QVariant(100000.0));
        QCOMPARE(opt(f.fraisScolarite->remiseFamille), QVariant(45000LL));
        QCOMPARE(opt(f.totalNet), QVariant(955000.0));
        // Unreadable text makes this optional amount absent; it neither throws nor becomes zero.
        QVERIFY(!f.avancePayer);
        // The year is kept as text, so the number 2024 arrives as "2024".
        QCOMPARE(opt(f.annee), QVariant(QStringLiteral("2024")));
        QCOMPARE(opt(f.moisScolarite), QVariant(9LL));
        QCOMPARE(f.montantsTranches->size(), 2);
        QCOMPARE(f.montantsTranches->at(0).pourcentage, 40.0);
        // Inside an instalment the amount is a plain number, not an optional one, so the
        // unreadable "x" becomes 0 and the entry stays in the list.
        QCOMPARE(f.montantsTranches->at(1).montant, 0.0);
        QVERIFY(f.fraisFournitureEnabled);
        QCOMPARE(f.fraisFournitureMontant, 0.0);
        // The bare 7 is skipped and the two objects remain. The second has no id and no name, so
        // it gets 0 and a default label.
        QCOMPARE(f.fraisFournitureItems.size(), 2);
        QCOMPARE(f.fraisFournitureItems.at(0).montant, 25000.0);
        QCOMPARE(f.fraisFournitureItems.at(1).id, 0);
        QCOMPARE(f.fraisFournitureItems.at(1).nom, QStringLiteral("Frais de fournitures"));
    }

    // The flag is stricter than its input might suggest: the number 1 counts, and so does the text
    // "1" in feeComputation, but the text "true" does not.
    void suppliesFlag_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("missing") << QByteArray("{}") << false;
        // A bare true in place of the object is ignored rather than taken as the flag, and it does
        // not throw.
        QTest::newRow("not an object") << QByteArray(R"({"frais_fourniture": true})") << false;
        QTest::newRow("number one") << QByteArray(R"({"frais_fourniture": {"enabled": 1}})") << true;
        QTest::newRow("text true") << QByteArray(R"({"frais_fourniture": {"enabled": "true"}})") << false;
    }
    void suppliesFlag()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, enabled);
        const FraisData f = FraisData::fromMap(obj(json));
        QCOMPARE(f.fraisFournitureEnabled, enabled);
        QVERIFY(f.fraisFournitureItems.isEmpty());
    }

    // A wrong structure is reported, unlike a wrong single value. Text where a fee object belongs
    // throws, and so does a non-object among the instalments, although the supplies list skips
    // such entries.
    void malformedAnswersFail()
    {
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError, FraisData::fromMap(obj(R"({"frais_scolarite": "900000"})")));
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError,
                                 FraisData::fromMap(obj(R"({"montants_tranches": [{"montant": 1}, 2]})")));
        // When the whole instalment list is not a list, it is treated as absent. Only a bad entry
        // inside a real list throws.
        QVERIFY(!FraisData::fromMap(obj(R"({"montants_tranches": "[]"})")).montantsTranches);
        // In FormData a present value of the wrong kind throws for all three keys: a list instead
        // of an object, an object instead of a list, and text instead of a list.
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError, FormData::fromMap(obj(R"({"instance": []})")));
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError, FormData::fromMap(obj(R"({"classes": {}})")));
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError, FormData::fromMap(obj(R"({"type_documents": "x"})")));
    }

    void formData()
    {
        // A null list and empty lists are accepted here, in contrast to the wrongly typed ones in
        // malformedAnswersFail.
        const FormData f = FormData::fromMap(obj(R"({"groupes": null, "classes": [], "mois": [],
            "instance": {"mois_scolarite": "9", "avance_scolarite": 2.5, "is_frais_fourniture": "1",
                         "frais_fourniture_montant": "15000"},
            "frais_fourniture": {"items": [{"id": "5"}]}})"));
        // No payment mode is given in the JSON, so this is the default.
        QCOMPARE(f.modalitePaiement, QStringLiteral("mois"));
        QCOMPARE(opt(f.instance->moisScolarite), QVariant(9LL));
        // The advance has to be a whole number: 2.5 is left absent and is not rounded.
        QVERIFY(!f.instance->avanceScolarite);
        QVERIFY(f.instance->isFraisFourniture);
        QCOMPARE(f.instance->fraisFournitureMontant, 15000.0);
        QCOMPARE(f.fraisFournitureItems.at(0).id, 5);
    }

    // The count is held between 2 and 99: 1 is raised to 2 and 150 is cut to 99. Missing or
    // unreadable input also gives 2, so a result of 2 does not show that a count was sent.
    void familyChildren_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("missing") << QByteArray() << qint64(2);
        QTest::newRow("one") << QByteArray("1") << qint64(2);
        QTest::newRow("text") << QByteArray("\"3\"") << qint64(3);
        QTest::newRow("too many") << QByteArray("150") << qint64(99);
        QTest::newRow("letters") << QByteArray("\"x\"") << qint64(2);
    }
    void familyChildren()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, expected);
        QCOMPARE(app::InstanceData::fromMap(financetest::one("remise_famille_nb_enfants", value)).remiseFamilleNbEnfants,
                 expected);
    }
};

TAVELO_TEST(FinanceFraisDataTest)
#include "finance_frais_data_test.moc"
