/*
 * Checks how payment parameters, supply fees and registration fees are read from key-value maps
 * and written back out. Where a slot has a twin ending in _data, Qt Test runs the slot once per
 * row of that table, and QFETCH picks up the columns by name. Most slots decode JSON text with
 * obj(), pass it to a fromMap and compare single fields. Optional fields go through opt(), so an
 * invalid QVariant stands for a field with no value.
 */
#include "tests/support/test_registry.h"

#include "app/data/models/frais_fourniture.h"
#include "app/data/models/frais_inscription.h"
#include "app/utils/json_reader.h"
#include "app/data/models/parametre_paiement.h"
#include "tests/data/finance/finance_test_support.h"

#include <QRegularExpression>
#include <QTest>

using app::FraisFourniture;
using app::FraisInscription;
using app::ParametrePaiement;
using financetest::obj;
using financetest::opt;

class FinanceParametrePaiementTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Amounts are read leniently here: spaces between digits are dropped, so "25 000" gives 25000,
    // and a word, a boolean or a missing key gives 0 instead of an error.
    void amount_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("expected");
        QTest::newRow("spaced text") << QByteArray(R"({"montant": "25 000"})") << 25000.0;
        QTest::newRow("decimal text") << QByteArray(R"({"montant": "150000.00"})") << 150000.0;
        QTest::newRow("letters") << QByteArray(R"({"montant": "gratuit"})") << 0.0;
        QTest::newRow("boolean") << QByteArray(R"({"montant": true})") << 0.0;
        QTest::newRow("missing") << QByteArray("{}") << 0.0;
    }
    void amount()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, expected);
        // The same map goes through both models, so a change to the amount rule of one must be
        // made in the other as well.
        QCOMPARE(ParametrePaiement::fromMap(obj(json)).montant, expected);
        QCOMPARE(FraisFourniture::fromMap(obj(json)).montant, expected);
    }

    // The two spellings of the deletion key follow different rules: is_deleted accepts the number
    // 1, while isDeleted accepts true but reads 1 as not deleted.
    void deletionAndCahierChargeFlags_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QVariant>("cahier");
        QTest::newRow("is_deleted 1") << QByteArray(R"({"is_deleted": 1})") << true << QVariant();
        QTest::newRow("camel true") << QByteArray(R"({"isDeleted": true})") << true << QVariant();
        QTest::newRow("camel 1") << QByteArray(R"({"isDeleted": 1})") << false << QVariant();
        // A null under the first spelling does not settle the value; reading goes on to the
        // camel-case key, which gives true.
        QTest::newRow("cahier alias") << QByteArray(R"({"is_cahier_charge": null, "isCahierCharge": true})") << false
                                      << QVariant(true);
    }
    void deletionAndCahierChargeFlags()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, deleted);
        QFETCH(QVariant, cahier);
        const ParametrePaiement p = ParametrePaiement::fromMap(obj(json));
        QCOMPARE(p.isDeleted, deleted);
        QCOMPARE(opt(p.isCahierCharge), cahier);
    }

    void malformedParametersFail()
    {
        // Each map holds one value of the wrong kind: a number for a flag, a number for a text, a
        // list for a text. Unlike an unreadable amount, these raise FormatError, and
        // is_cahier_charge refuses the 1 that is_deleted accepts.
        for (const char *json : {R"({"is_cahier_charge": 1})", R"({"nom": 12})", R"({"description": []})"})
            QVERIFY_THROWS_EXCEPTION(app::json::FormatError, ParametrePaiement::fromMap(obj(json)));
    }

    void labels()
    {
        // The year label is joined from the two nested years, 2024 and 2025, giving "2024-2025".
        // The nested class name holds nothing usable, so the flat classe_nom is taken.
        const ParametrePaiement a = ParametrePaiement::fromMap(obj(R"({
            "annee": {"annee_precedente": 2024, "annee_en_cours": 2025},
            "classe": {"nom": ""}, "classe_nom": "6e A"})"));
        QCOMPARE(opt(a.anneeLabel), QVariant(QStringLiteral("2024-2025")));
        QCOMPARE(opt(a.classeNom), QVariant(QStringLiteral("6e A")));

        // The reverse case: an empty annee object yields no label and the flat annee_label is
        // used, while a filled nested class name needs no flat key.
        const ParametrePaiement b = ParametrePaiement::fromMap(obj(R"({"annee": {}, "annee_label": "2023-2024",
                                                                      "classe": {"nom": "CP"}})"));
        QCOMPARE(opt(b.anneeLabel), QVariant(QStringLiteral("2023-2024")));
        QCOMPARE(opt(b.classeNom), QVariant(QStringLiteral("CP")));
        // The dash is kept when the first year is missing, so the label starts with it.
        QCOMPARE(opt(ParametrePaiement::labelFromAnnee(financetest::val(R"({"annee_en_cours": 2025})"))),
                 QVariant(QStringLiteral("-2025")));
    }

    void writing()
    {
        ParametrePaiement p = ParametrePaiement::fromMap(
            obj(R"({"id": 3, "nom": "frais_inscription", "montant": 150000, "is_deleted": true, "annee_id": "4"})"));
        QJsonObject json = p.toJson();
        // Labels that have no value are left out of the JSON, not written as null.
        QVERIFY(!json.contains(QStringLiteral("annee_label")));
        QVERIFY(!json.contains(QStringLiteral("classe_nom")));
        // The flag was read from true but is written as the number 1.
        QCOMPARE(json.value(QStringLiteral("is_deleted")).toInteger(), 1);
        // The text form shows a whole amount with one decimal, the year id read from the text "4"
        // as a number, and an absent class id as null.
        QCOMPARE(p.toString(), QStringLiteral("ParametrePaiement(id: 3, nom: frais_inscription, montant: 150000.0, "
                                              "anneeId: 4, classeId: null)"));
        p.classeNom = QStringLiteral("CP");
        QCOMPARE(p.toJson().value(QStringLiteral("classe_nom")).toString(), QStringLiteral("CP"));
    }

    // The status defaults to true when absent. Text is compared without regard to case and only
    // the word for true counts, so "TRUE" passes and "oui" does not; the number 2 counts as true.
    void suppliesFlags_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("statut");
        QTest::newRow("absent") << QByteArray() << true;
        QTest::newRow("False") << QByteArray("\"False\"") << false;
        QTest::newRow("TRUE") << QByteArray("\"TRUE\"") << true;
        QTest::newRow("two") << QByteArray("2") << true;
        QTest::newRow("oui") << QByteArray("\"oui\"") << false;
    }
    void suppliesFlags()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, statut);
        const FraisFourniture f = FraisFourniture::fromMap(financetest::one("statut", value));
        QCOMPARE(f.statut, statut);
        QVERIFY(!f.isDeleted);
    }

    void suppliesFee()
    {
        // Input mixes camel-case and snake-case keys and gives the id as text. The written form
        // uses snake case throughout.
        const FraisFourniture f = FraisFourniture::fromMap(obj(R"({"id": "4", "nom": "Kit", "instanceId": 2,
            "annee": {"description": "2024-2025"}, "syncStatus": "pending", "created_at": "pas une date"})"));
        QCOMPARE(opt(f.id), QVariant(4LL));
        QCOMPARE(opt(f.instanceId), QVariant(2LL));
        QCOMPARE(opt(f.anneeLabel), QVariant(QStringLiteral("2024-2025")));
        QVERIFY(f.isPendingSync());
        // An unreadable date falls back to the current time, so the check allows a minute between
        // reading and comparing.
        QVERIFY(qAbs(f.createdAt.toMillisecondsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 60000);

        const QJsonObject json = f.toJson();
        // QJsonObject returns its keys sorted, so this list must stay alphabetical. The nested
        // annee comes back as the flat annee_label, and the creation date is not written.
        QCOMPARE(json.keys(), (QStringList{"annee_label", "id", "instance_id", "is_deleted", "montant", "nom",
                                           "statut", "sync_status"}));

        // An empty set of changes keeps the other fields, the creation date included; the sync
        // status is passed on its own.
        const FraisFourniture synced = f.copyWith(QStringLiteral("synced"), {});
        QVERIFY(!synced.isPendingSync());
        QCOMPARE(synced.nom, f.nom);
        QCOMPARE(synced.anneeLabel, f.anneeLabel);
        QCOMPARE(synced.createdAt, f.createdAt);
        FraisFourniture::Changes c;
        c.montant = 30000;
        QCOMPARE(f.copyWith(QStringLiteral("pending"), c).montant, 30000.0);
    }

    void olderRegistrationFee()
    {
        FraisInscription f(QStringLiteral("7"), QStringLiteral("2"), 100000);
        // The expected message must be announced before toMap() logs it. Qt Test also fails the
        // slot if the message never arrives.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Converting FraisInscription to JSON: ")));
        const QVariantMap m = f.toMap();
        QVERIFY(!m.contains(QStringLiteral("id")));
        // The map carries the date as a QDateTime, not as text.
        QCOMPARE(m.value(QStringLiteral("createdAt")).typeId(), QMetaType::QDateTime);
        // Arguments are positional: std::nullopt keeps the current value, and the third one
        // replaces the amount.
        const FraisInscription g = f.copyWith(std::nullopt, std::nullopt, 120000.0);
        QCOMPARE(g.montant, 120000.0);
        QCOMPARE(g.anneeId, f.anneeId);
        QCOMPARE(g.createdAt, f.createdAt);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
TAVELO_TEST(FinanceParametrePaiementTest)
#include "finance_parametre_paiement_test.moc"
