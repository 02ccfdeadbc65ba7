/*
 * Checks reading and writing of a payment with its nested records, and of the statistics kept per
 * month, payment method and class. Reading is lenient in some places and strict in others: some
 * numbers become text, some wrong kinds are dropped, and some throw FormatError. Several tests
 * write the result back with toJson() to show which keys survive and which become null.
 */
#include "tests/support/test_registry.h"

#include "app/utils/json_reader.h"
#include "app/data/models/paiement_inscription_api_model.h"
#include "app/data/models/paiement_inscription_stats.h"
#include "tests/data/finance/finance_test_support.h"

#include <QTest>

using app::PaiementInscriptionApiModel;
using app::PaiementInscriptionStats;
using financetest::jsonObj;
using financetest::obj;
using financetest::opt;

class FinancePaiementInscriptionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // With no "mode" key, the value comes from "moyen_paiement", and writing puts it under both
    // keys. The receipt number arrives as the number 42 and is kept as text.
    void modeFallsBackToMoyenPaiement()
    {
        const PaiementInscriptionApiModel p =
            PaiementInscriptionApiModel::fromMap(obj(R"({"moyen_paiement": "Orange Money", "numero_recu": 42})"));
        QCOMPARE(opt(p.mode), QVariant(QStringLiteral("Orange Money")));
        QCOMPARE(opt(p.numeroRecu), QVariant(QStringLiteral("42")));
        const QJsonObject json = p.toJson();
        QCOMPARE(json.value(QStringLiteral("mode")).toString(), QStringLiteral("Orange Money"));
        QCOMPARE(json.value(QStringLiteral("moyen_paiement")).toString(), QStringLiteral("Orange Money"));
        // Fixes the number of written keys, missing values included, so adding or removing a key
        // in toJson() changes this number.
        QCOMPARE(json.size(), 17);
    }

    void receipt_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("hasReceipt");
        QTest::newRow("missing") << QByteArray("{}") << false;
        QTest::newRow("empty") << QByteArray(R"({"recu_genere": ""})") << false;
        // The text is not trimmed: two spaces count as a receipt, and only the empty or missing
        // text does not.
        QTest::newRow("spaces") << QByteArray(R"({"recu_genere": "  "})") << true;
        QTest::newRow("offline") << QByteArray("{\"recu_genere\": \"local://recu_inscription_12\"}") << true;
    }
    void receipt()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, hasReceipt);
        QCOMPARE(PaiementInscriptionApiModel::fromMap(obj(json)).hasReceipt(), hasReceipt);
    }

    // These keys take text alone: a number throws, both at the top level and inside "classe",
    // unlike "numero_recu", which turns 42 into "42".
    void textKeysRejectOtherKinds()
    {
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError, PaiementInscriptionApiModel::fromMap(obj(R"({"recu_genere": 1})")));
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError,
                                 PaiementInscriptionApiModel::fromMap(obj(R"({"classe": {"nom": 6}})")));
    }

    void nestedReferences()
    {
        const PaiementInscriptionApiModel p = PaiementInscriptionApiModel::fromMap(obj(R"({
            "inscription": {"id": "8", "classe": "6e A", "groupe": {"id": 2, "nom": "B"}},
            "eleve": {"telephone_parent": "", "telephone2": "   ", "telephone": " 620 11 ", "nom_parent": "  "},
            "compte_journalier": {"id": "3", "nom_compte": "Caisse", "numero_compte": 77}})"));
        QCOMPARE(opt(p.inscription->id), QVariant(8LL));
        // The class is sent here as the text "6e A", which is dropped without an error; the
        // written record then has null under "classe".
        QVERIFY(!p.inscription->classe);
        QCOMPARE(opt(p.inscription->groupe->nom), QVariant(QStringLiteral("B")));
        // The empty and the blank number are passed over, and the remaining one is trimmed from "
        // 620 11 " to "620 11".
        QCOMPARE(opt(p.eleve->phoneDisplay()), QVariant(QStringLiteral("620 11")));
        QVERIFY(!p.eleve->parentFullNameDisplay());
        QCOMPARE(opt(p.compteJournalier->id), QVariant(3LL));
        QCOMPARE(opt(p.compteJournalier->numeroCompte), QVariant(QStringLiteral("77")));

        const QJsonObject written = p.toJson();
        QVERIFY(written.value(QStringLiteral("inscription")).toObject().value(QStringLiteral("classe")).isNull());
        // Three keys were read but four are written, so a field without a value still gets its
        // key.
        QCOMPARE(written.value(QStringLiteral("compte_journalier")).toObject().size(), 4);
    }

    void statistics()
    {
        const PaiementInscriptionStats s = PaiementInscriptionStats::fromMap(obj(R"({
            "totalCount": "12",
            "monthlyTrends": {"Jan": 1500, "Fév": "2000"},
            "paymentMethods": {"Espèces": {"count": 2, "amount": "3000"}, "Carte": 4},
            "classeStats": {"6A": {"count": null, "amount": "n/a"}, "6B": {"count": "x", "amount": 5}}})"));
        QCOMPARE(opt(s.totalCount), QVariant(12LL));
        // No total amount was sent, yet the field holds 0.0 and is not empty.
        QCOMPARE(opt(s.totalAmount), QVariant(0.0));
        // "Fév" is left out because its value is text; monthly figures have to be numbers, while
        // the amount "3000" of a payment method is read.
        QCOMPARE(s.monthlyTrends->keys(), QStringList{QStringLiteral("Jan")});
        // "Carte" has a bare 4 where an object is needed, so the whole entry is dropped.
        QCOMPARE(s.paymentMethods->keys(), QStringList{QStringLiteral("Espèces")});
        QCOMPARE(s.paymentMethods->value(QStringLiteral("Espèces")).amount, 3000.0);
        // Unreadable figures inside an entry become 0 and the entry stays: null, "n/a" and "x" all
        // end up as zero.
        QCOMPARE(s.classeStats->value(QStringLiteral("6A")).count, 0);
        QCOMPARE(s.classeStats->value(QStringLiteral("6A")).amount, 0.0);
        QCOMPARE(s.classeStats->value(QStringLiteral("6B")).count, 0);

        // A list in place of the map leaves the field absent, not empty, and toJson() writes it as
        // null.
        const PaiementInscriptionStats empty = PaiementInscriptionStats::fromMap(obj(R"({"classeStats": [1]})"));
        QVERIFY(!empty.classeStats && !empty.paymentMethods && !empty.monthlyTrends);
        QVERIFY(empty.toJson().value(QStringLiteral("classeStats")).isNull());

        const QJsonObject written = s.toJson();
        QCOMPARE(written.value(QStringLiteral("paymentMethods")).toObject().value(QStringLiteral("Espèces")).toObject(),
                 jsonObj(R"({"count": 2, "amount": 3000.0})"));
    }
};

TAVELO_TEST(FinancePaiementInscriptionTest)
#include "finance_paiement_inscription_test.moc"
