// The enrolment fees computed from the local tables of a real database file
// (the class's tuition setting, the registration fee, the active year and
// the cached form data), then replaced by the back end's answer only when
// it succeeds. Beside them, the two discount rules and the money reading.
#include "tests/services/inscriptions/inscription_test_env.h"
#include "tests/support/test_registry.h"

#include "app/data/models/annee.h"
#include "app/data/models/parametre_frais_scolarite.h"
#include "app/data/models/parametre_paiement.h"
#include "app/database/daos/annee_dao.h"
#include "app/database/daos/parametre_frais_scolarite_dao.h"
#include "app/database/daos/parametre_paiement_dao.h"
#include "app/services/inscriptions/inscription_frais_calculator.h"
#include "app/services/inscriptions/inscription_remise_helper.h"

#include <QJsonArray>
#include <QTest>

using namespace app;
using testsupport::Envelope;
using testsupport::InscriptionTestEnv;
using testsupport::ScriptedAnswer;

namespace {

// Class and year ids under which storeFraisSetting() files both the tuition setting and the
// registration fee. The tests ask for the class by the same number, as text, so changing one side
// alone would leave getFrais() without the rows it is meant to read.
constexpr qint64 kFraisClasse = 7;
constexpr qint64 kFraisAnnee = 5;

// Money is text here because the stored spelling is itself under test: "1500000.00" and
// "1.500.000" are both rows of localComputation_data(). An empty tranches list means that no
// amounts are configured per tranche.
struct FraisSetting {
    QString montant;
    QList<qint64> tranches;
    QString remiseAnnuelle;
    QString remiseFamille;
};

// Fills the three tables the local computation reads, for one class and one year. Each write is
// waited for, so the rows are in the database before a test calls getFrais().
void storeFraisSetting(InscriptionTestEnv &env, const FraisSetting &s)
{
    Annee annee;
    annee.id = QString::number(kFraisAnnee);
    // These two years give the label "2024-2025" that localComputation() expects under "annee".
    annee.anneePrecedente = QStringLiteral("2024");
    annee.anneeEnCours = QStringLiteral("2025");
    annee.schoolId = QString::number(testsupport::FeatureFixture::kInstance);
    annee.isCurrent = true;
    QCoro::waitFor(AnneeDao(*env.f.database).insertOrUpdate(annee, true));

    ParametreFraisScolarite setting;
    setting.id = QStringLiteral("1");
    setting.montant = s.montant;
    setting.montantsTranches = s.tranches;
    setting.remiseAnnuelle = s.remiseAnnuelle;
    setting.remiseFamille = s.remiseFamille;
    // A stored normal discount that must not slip into the results: with a typed discount of "0"
    // the expected net is the full tuition, not the tuition less 5 000.
    setting.remiseNormale = QStringLiteral("5000");
    setting.anneeId = kFraisAnnee;
    setting.classeId = kFraisClasse;
    setting.instanceId = testsupport::FeatureFixture::kInstance;
    QCoro::waitFor(ParametreFraisScolariteDao(*env.f.database).insertOrUpdate(setting, true));

    // The registration fee is the fixed part of each local total: a net tuition of 1 200 000 gives
    // a total_net of 1 350 000.
    ParametrePaiement fee;
    fee.id = 1;
    fee.nom = QStringLiteral("frais_inscription");
    fee.montant = 150000;
    fee.instanceId = testsupport::FeatureFixture::kInstance;
    fee.anneeId = kFraisAnnee;
    fee.classeId = kFraisClasse;
    QCoro::waitFor(ParametrePaiementDao(*env.f.database).insertOrUpdate(fee, true));
}

// Flattens the "montants_tranches" maps into plain amounts, keeping their order. A missing key
// gives an empty list, which is what the rows paid by month expect. An entry without a readable
// "montant" reads as 0, so it looks the same as a tranche that is really worth 0.
QList<qint64> trancheAmounts(const QVariantMap &data)
{
    QList<qint64> out;
    for (const QVariant &t : data.value(QStringLiteral("montants_tranches")).toList())
        out << t.toMap().value(QStringLiteral("montant")).toLongLong();
    return out;
}

} // namespace

// Qt Test runs a slot once per row of the slot of the same name ending in _data, and pairs them by
// that name. Renaming one of the two without the other breaks the pair. discountRules() has no
// table and runs once.
class InscriptionFraisTest : public QObject {
    Q_OBJECT
private slots:
    void localComputation_data();
    void localComputation();
    void backEndAnswerReplacesOnlyWhenItSucceeds_data();
    void backEndAnswerReplacesOnlyWhenItSucceeds();
    void discountRules();
    void moneyTexts_data();
    void moneyTexts();
};

// Each row gives the stored tuition, the cached form data and the typed inputs, then the expected
// figures. For the two advance counts, -1 leaves the input unset, while 0 is passed on as a real
// value; one row below depends on that difference.
void InscriptionFraisTest::localComputation_data()
{
    QTest::addColumn<QString>("montant");
    QTest::addColumn<QList<qint64>>("configured");
    QTest::addColumn<QString>("formData"); // JSON of the cached form data
    QTest::addColumn<QString>("modalite");
    QTest::addColumn<QString>("payerAvance");
    QTest::addColumn<int>("avanceMois");   // -1: none
    QTest::addColumn<int>("avanceTranches"); // -1: none
    QTest::addColumn<QString>("remise");
    QTest::addColumn<QString>("remiseType");
    QTest::addColumn<int>("eleves");
    QTest::addColumn<qint64>("expectedNet");
    QTest::addColumn<QList<qint64>>("expectedTranches");
    QTest::addColumn<double>("expectedAvance");
    // The typed discount once turned into francs, as text: "10" as a percentage of 1 000 000 is
    // expected back as "100000".
    QTest::addColumn<QString>("expectedSaisie");
    QTest::addColumn<QString>("expectedFamille");

    // Serves twice: as "no configured amounts" on the input side and as "no tranches" on the
    // expected side.
    const QList<qint64> none;
    const QString noCache = QStringLiteral("{}");
    // With empty form data the count falls back to three: 1 200 000 / 3 = 400 000 each.
    QTest::newRow("three equal tranches by default")
        << "1200000" << none << noCache << "tranche" << "NON" << -1 << -1 << "0" << "montant" << 1 << qint64(1200000)
        << QList<qint64>{400000, 400000, 400000} << 0.0 << "0" << "0";
    // 1 000 000 / 3 is cut to 333 333, and the franc left over is not added to the last tranche:
    // the parts add up to 999 999 while the net stays 1 000 000.
    QTest::newRow("equal parts keep their rounding")
        << "1000000" << none << noCache << "tranche" << "NON" << -1 << -1 << "0" << "montant" << 1 << qint64(1000000)
        << QList<qint64>{333333, 333333, 333333} << 0.0 << "0" << "0";
    // The configured amounts act as weights, since they add up to 700 000 and not to the net. The
    // first is 900 000 x 4 / 7 = 514 286 after rounding, and the second is the 385 714 that
    // remains, so the sum is exact.
    QTest::newRow("configured amounts, two tranches")
        << "900000" << QList<qint64>{400000, 300000} << R"({"nombre_tranches":2})" << "tranche" << "NON" << -1 << -1
        << "0" << "montant" << 1 << qint64(900000) << QList<qint64>{514286, 385714} << 0.0 << "0" << "0";
    // The weights total 1 000 000, giving 360 000, 270 000 and 270 000. The fourth tranche has no
    // configured amount and is added as 0, so the list still has the announced length.
    QTest::newRow("configured amounts padded to four")
        << "900000" << QList<qint64>{400000, 300000, 300000} << R"({"nombre_tranches":4})" << "tranche" << "NON" << -1
        << -1 << "0" << "montant" << 1 << qint64(900000) << QList<qint64>{360000, 270000, 270000, 0} << 0.0 << "0" << "0";
    // Three percentages overrule the announced count of 2. One of them is text, "30", and must
    // weigh the same as the number 30.
    QTest::newRow("percentages give the count")
        << "1000000" << none << R"({"nombre_tranches":2,"pourcentages_tranches":[40,"30",30]})" << "tranche" << "NON"
        << -1 << -1 << "0" << "montant" << 1 << qint64(1000000) << QList<qint64>{400000, 300000, 300000} << 0.0 << "0"
        << "0";
    QTest::newRow("a tranche count of 0 counts as one")
        << "900000" << none << R"({"nombre_tranches":0})" << "tranche" << "NON" << -1 << -1 << "0" << "montant" << 1
        << qint64(900000) << QList<qint64>{900000} << 0.0 << "0" << "0";
    // The first half of -200 000 is -100 000 and stays negative. The last configured tranche takes
    // what remains, again -100 000, and that one is raised to 0, so the parts no longer add up to
    // the net.
    QTest::newRow("negative net: last configured tranche clamped to 0")
        << "100000" << QList<qint64>{50000, 50000} << R"({"nombre_tranches":2})" << "tranche" << "NON" << -1 << -1
        << "300000" << "montant" << 1 << qint64(-200000) << QList<qint64>{-100000, 0} << 0.0 << "300000" << "0";
    // 10 % of 1 000 000 is 100 000, leaving 900 000. Payment by month yields no tranche list.
    QTest::newRow("ten percent of the gross")
        << "1000000" << none << noCache << "mois" << "NON" << -1 << -1 << "10" << "pourcentage" << 1 << qint64(900000)
        << none << 0.0 << "100000" << "0";
    // Above 100 the figure is taken as francs: 1 000 000 - 150 = 999 850. InscriptionRemiseHelper
    // treats the same input differently, capping it at 100 %, as discountRules() checks; the two
    // rules must not be merged without changing one of the results.
    QTest::newRow("a percentage above 100 is an amount")
        << "1000000" << none << noCache << "mois" << "NON" << -1 << -1 << "150" << "pourcentage" << 1 << qint64(999850)
        << none << 0.0 << "150" << "0";
    QTest::newRow("an unreadable percentage is nothing")
        << "1000000" << none << noCache << "mois" << "NON" << -1 << -1 << "abc" << "pourcentage" << 1
        << qint64(1000000) << none << 0.0 << "0" << "0";
    QTest::newRow("typed amount with a space")
        << "1000000" << none << noCache << "mois" << "NON" << -1 << -1 << "12 500" << "montant" << 1 << qint64(987500)
        << none << 0.0 << "12500" << "0";
    // The form data gives no threshold here. Three students earn the stored 50 000, and the next
    // row shows that one student does not.
    QTest::newRow("family discount from the threshold")
        << "1000000" << none << noCache << "mois" << "NON" << -1 << -1 << "0" << "montant" << 3 << qint64(950000)
        << none << 0.0 << "0" << "50000";
    QTest::newRow("one student: no family discount")
        << "1000000" << none << noCache << "mois" << "NON" << -1 << -1 << "0" << "montant" << 1 << qint64(1000000)
        << none << 0.0 << "0" << "0";
    QTest::newRow("a threshold of 1 acts as 2")
        << "1000000" << none << R"({"instance":{"remise_famille_nb_enfants":1}})" << "mois" << "NON" << -1 << -1 << "0"
        << "montant" << 2 << qint64(950000) << none << 0.0 << "0" << "50000";
    // 99 students would miss a threshold of 150, so getting the 50 000 proves that the threshold
    // was lowered to 99.
    QTest::newRow("a threshold of 150 acts as 99")
        << "1000000" << none << R"({"instance":{"remise_famille_nb_enfants":150}})" << "mois" << "NON" << -1 << -1
        << "0" << "montant" << 99 << qint64(950000) << none << 0.0 << "0" << "50000";
    QTest::newRow("a student count of 0 acts as 1")
        << "1000000" << none << noCache << "mois" << "NON" << -1 << -1 << "0" << "montant" << 0 << qint64(1000000)
        << none << 0.0 << "0" << "0";
    // 900 000 / 9 months x 3 = 300 000. The advance is reported beside the net and does not reduce
    // it.
    QTest::newRow("three months ahead of nine")
        << "900000" << none << R"({"instance":{"mois_scolarite":9}})" << "mois" << "OUI" << 3 << -1 << "0" << "montant"
        << 1 << qint64(900000) << none << 300000.0 << "0" << "0";
    // The number of months is left unset, so the cached "avance_scolarite" of 2 applies: 900 000 /
    // 9 x 2 = 200 000. The school months are also read from the top level, and as text, where the
    // row above has them as a number under "instance".
    QTest::newRow("default months ahead")
        << "900000" << none << R"({"mois_scolarite":"9","avance_scolarite":2})" << "mois" << "OUI" << -1 << -1 << "0"
        << "montant" << 1 << qint64(900000) << none << 200000.0 << "0" << "0";
    // Three months are asked for, but without the length of the school year there is no monthly
    // share to multiply, so the advance is 0.
    QTest::newRow("no school months: no advance")
        << "900000" << none << noCache << "mois" << "OUI" << 3 << -1 << "0" << "montant" << 1 << qint64(900000) << none
        << 0.0 << "0" << "0";
    // The advance adds up the first tranches in order: 400 000 + 300 000 = 700 000.
    QTest::newRow("two tranches ahead")
        << "1000000" << QList<qint64>{400000, 300000, 300000} << noCache << "tranche" << "OUI" << -1 << 2 << "0"
        << "montant" << 1 << qint64(1000000) << QList<qint64>{400000, 300000, 300000} << 700000.0 << "0" << "0";
    // The count is set to 0 here, not left unset, and still the first tranche, 400 000, is due.
    QTest::newRow("no tranche count: the first tranche")
        << "1000000" << QList<qint64>{400000, 300000, 300000} << noCache << "tranche" << "OUI" << -1 << 0 << "0"
        << "montant" << 1 << qint64(1000000) << QList<qint64>{400000, 300000, 300000} << 400000.0 << "0" << "0";
    // "NON" wins over the count of 2 that is still filled in.
    QTest::newRow("no advance paid")
        << "1000000" << QList<qint64>{400000, 300000, 300000} << noCache << "tranche" << "NON" << -1 << 2 << "0"
        << "montant" << 1 << qint64(1000000) << QList<qint64>{400000, 300000, 300000} << 0.0 << "0" << "0";
    // The net goes down to 500 000 - 600 000 = -100 000 and is reported as it is, while the
    // advance stays at 0 instead of becoming a third of a negative sum.
    QTest::newRow("discount above the tuition: negative net, no advance")
        << "500000" << none << R"({"instance":{"mois_scolarite":9}})" << "mois" << "OUI" << 3 << -1 << "600000"
        << "montant" << 1 << qint64(-100000) << none << 0.0 << "600000" << "0";
    // The two digits after the dot are decimals and are dropped; joining all the digits would give
    // 150 000 000. In the next row the dots stand between groups of three and are removed instead.
    QTest::newRow("stored amount with decimals")
        << "1500000.00" << none << noCache << "mois" << "NON" << -1 << -1 << "0" << "montant" << 1 << qint64(1500000)
        << none << 0.0 << "0" << "0";
    QTest::newRow("stored amount with dots between thousands")
        << "1.500.000" << none << noCache << "mois" << "NON" << -1 << -1 << "0" << "montant" << 1 << qint64(1500000)
        << none << 0.0 << "0" << "0";
}

// Runs one row through getFrais() with the back end out of reach, so that the figures can come
// from the local tables alone, then checks the parts of the answer against the row.
void InscriptionFraisTest::localComputation()
{
    QFETCH(QString, montant);
    QFETCH(QList<qint64>, configured);
    QFETCH(QString, formData);
    QFETCH(QString, modalite);
    QFETCH(QString, payerAvance);
    QFETCH(int, avanceMois);
    QFETCH(int, avanceTranches);
    QFETCH(QString, remise);
    QFETCH(QString, remiseType);
    QFETCH(int, eleves);
    QFETCH(qint64, expectedNet);
    QFETCH(QList<qint64>, expectedTranches);
    QFETCH(double, expectedAvance);
    QFETCH(QString, expectedSaisie);
    QFETCH(QString, expectedFamille);

    InscriptionTestEnv env;
    env.f.goOffline();
    // An annual discount of 30 000 is stored for each row, yet "remise_annuelle" is expected to be
    // "0": the inputs do not ask for it, and a stored discount must not apply by itself.
    storeFraisSetting(env, {montant, configured, QStringLiteral("30000"), QStringLiteral("50000")});
    env.cacheFormData(QJsonDocument::fromJson(formData.toUtf8()).object());

    InscriptionFraisCalculator::Inputs in;
    in.classe = QString::number(kFraisClasse);
    in.modalitePaiement = modalite;
    in.payerAvance = payerAvance;
    // Assigning -1 would make it a real count; skipping the assignment keeps the optional empty,
    // which is what lets the default from the form data apply.
    if (avanceMois >= 0)
        in.nombreAvanceMois = avanceMois;
    if (avanceTranches >= 0)
        in.nombreAvanceTranches = avanceTranches;
    in.remise = remise;
    in.remiseType = remiseType;
    in.nombreEleves = eleves;
    const QVariantMap result = QCoro::waitFor(env.service->getFrais(in));
    QVERIFY(result.value("success").toBool());
    QVERIFY(result.value("fromCache").toBool());
    const QVariantMap data = result.value("data").toMap();
    const QVariantMap scolarite = data.value("frais_scolarite").toMap();
    QCOMPARE(scolarite.value("montant_net").toLongLong(), expectedNet);
    // The total follows a negative net too: 150 000 - 200 000 = -50 000.
    QCOMPARE(data.value("total_net").toLongLong(), 150000 + expectedNet);
    QCOMPARE(trancheAmounts(data), expectedTranches);
    QCOMPARE(data.value("avance_payer").toDouble(), expectedAvance);
    QCOMPARE(scolarite.value("remise_normale_saisie").toString(), expectedSaisie);
    QCOMPARE(scolarite.value("remise_famille").toString(), expectedFamille);
    QCOMPARE(scolarite.value("remise_annuelle").toString(), QStringLiteral("0"));
    QCOMPARE(data.value("annee").toString(), QStringLiteral("2024-2025"));
    // Offline, not even an attempt may reach the fake back end.
    QCOMPARE(env.f.backend.count("POST", "/inscriptions/frais"), 0);
}

// The HTTP status also decides the envelope's success flag in the test, so the two agree in each
// row; a 200 that carries a failure is not covered.
void InscriptionFraisTest::backEndAnswerReplacesOnlyWhenItSucceeds_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("backEndWins");
    QTest::newRow("200 with success") << 200 << true;
    QTest::newRow("422 keeps the local fees") << 422 << false;
    QTest::newRow("500 keeps the local fees") << 500 << false;
}

// The same local tables as above, but online: the local fees can be computed in each row, and the
// status decides whether they or the answer come back.
void InscriptionFraisTest::backEndAnswerReplacesOnlyWhenItSucceeds()
{
    QFETCH(int, status);
    QFETCH(bool, backEndWins);
    InscriptionTestEnv env;
    storeFraisSetting(env, {QStringLiteral("1000000"), {}, QStringLiteral("30000"), QStringLiteral("50000")});
    // 999 is far from the local total of 1 020 000, so "total_net" alone tells which side supplied
    // the result.
    const QJsonObject serverFees{{"total_net", 999}, {"frais_scolarite", QJsonObject{{"montant_net", 849}}}};
    Envelope envelope;
    envelope.success(status == 200).data(serverFees);
    if (status != 200)
        envelope.message(QStringLiteral("Refusé")).errors({{"classe", QJsonArray{"invalide"}}});
    env.f.backend.on("POST", "/inscriptions/frais", ScriptedAnswer::json(status, envelope));

    InscriptionFraisCalculator::Inputs in;
    in.classe = QString::number(kFraisClasse);
    in.appliquerRemiseAnnuelle = true;
    in.remise = QStringLiteral("10");
    in.remiseType = QStringLiteral("pourcentage");
    const QVariantMap result = QCoro::waitFor(env.service->getFrais(in));
    // True for 422 and 500 as well: a refusal by the back end does not make the call fail while
    // local fees are available.
    QVERIFY(result.value("success").toBool());
    QCOMPARE(env.f.backend.count("POST", "/inscriptions/frais"), 1);
    const QJsonObject sent = env.f.backend.requestsTo("POST", "/inscriptions/frais").first().json().toObject();
    // The flag travels as the number 1. QJsonValue::toInt() gives 0 for a JSON boolean, so sending
    // true would fail here.
    QCOMPARE(sent.value("appliquer_remise_annuelle").toInt(), 1);
    // The typed "10" must not end up under this key, which carries "0".
    QCOMPARE(sent.value("remise_inscription").toString(), QStringLiteral("0"));
    QCOMPARE(sent.value("remise_type").toString(), QStringLiteral("pourcentage"));
    const QVariantMap data = result.value("data").toMap();
    if (backEndWins) {
        // The key has to be absent, not merely false, for an answer from the back end.
        QVERIFY(!result.contains("fromCache"));
        QCOMPARE(data.value("total_net").toLongLong(), qint64(999));
    } else {
        QVERIFY(result.value("fromCache").toBool());
        // 1 000 000 - 30 000 annual - 100 000 typed, plus the 150 000 fee.
        QCOMPARE(data.value("total_net").toLongLong(), qint64(1020000));
    }
}

// Checks InscriptionRemiseHelper by itself, without a database: first the conversion of a typed
// discount into francs, then the conditions for the annual discount.
void InscriptionFraisTest::discountRules()
{
    // A comma is read as the decimal sign: 12.5 % of 1 000 000 is 125 000.
    QCOMPARE(InscriptionRemiseHelper::resolveMontantGnf(1000000.0, "pourcentage", "12,5"), qint64(125000));
    // Capped at 100 %, so the discount equals the whole amount and does not exceed it.
    QCOMPARE(InscriptionRemiseHelper::resolveMontantGnf(1000000.0, "pourcentage", "150"), qint64(1000000));
    QCOMPARE(InscriptionRemiseHelper::resolveMontantGnf(1000000.0, "montant", "25 000"), qint64(25000));
    QCOMPARE(InscriptionRemiseHelper::resolveMontantGnf(1000000.0, "montant", ""), qint64(0));
    // A percentage of an unknown amount is 0, not an error.
    QCOMPARE(InscriptionRemiseHelper::resolveMontantGnf(std::nullopt, "pourcentage", "10"), qint64(0));

    // The yardsticks for a full payment: nine months, three tranches or 1 500 000 francs.
    const QVariantMap frais{{"mois_scolarite", 9},
                            {"nombre_tranches", 3},
                            {"frais_scolarite", QVariantMap{{"montant_net", 1500000}}}};
    // Three tranches paid out of three are enough, even with an amount of "0".
    QVERIFY(InscriptionRemiseHelper::shouldApplyRemiseAnnuelle("0", frais, "tranche", std::nullopt, 3, "OUI", 0));
    // Neither count is given; the last argument, 9, matches the nine school months by itself.
    QVERIFY(InscriptionRemiseHelper::shouldApplyRemiseAnnuelle("0", frais, "mois", std::nullopt, std::nullopt, "OUI", 9));
    // Eight months fall short, but the amount paid equals the net tuition, and reaching it is
    // enough.
    QVERIFY(InscriptionRemiseHelper::shouldApplyRemiseAnnuelle("1 500 000", frais, "mois", std::nullopt, std::nullopt, "OUI", 8));
    // Short on both measures: 8 of 9 months and 1 000 000 of 1 500 000.
    QVERIFY(!InscriptionRemiseHelper::shouldApplyRemiseAnnuelle("1 000 000", frais, "mois", std::nullopt, std::nullopt, "OUI", 8));
    // The amount and the months would each qualify, but "NON" for the advance rules the discount
    // out.
    QVERIFY(!InscriptionRemiseHelper::shouldApplyRemiseAnnuelle("9 000 000", frais, "mois", 9, std::nullopt, "NON", 9));
}

// The value is a QVariant because parseMoneyInt() must take text, a number or nothing at all. Text
// it cannot read and a missing value both give 0, so a caller cannot tell them from a true zero.
void InscriptionFraisTest::moneyTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("francs");
    QTest::newRow("spaces") << QVariant("1 500 000") << qint64(1500000);
    QTest::newRow("dots") << QVariant("1.500.000") << qint64(1500000);
    QTest::newRow("decimals") << QVariant("1500000.00") << qint64(1500000);
    QTest::newRow("plain") << QVariant("1500000") << qint64(1500000);
    QTest::newRow("negative") << QVariant("-25 000") << qint64(-25000);
    QTest::newRow("number") << QVariant(750000) << qint64(750000);
    QTest::newRow("unreadable") << QVariant("abc") << qint64(0);
    QTest::newRow("none") << QVariant() << qint64(0);
}

void InscriptionFraisTest::moneyTexts()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, francs);
    QCOMPARE(InscriptionFraisCalculator::parseMoneyInt(value), francs);
}

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included below,
// after the class definition.
TAVELO_TEST(InscriptionFraisTest)
#include "inscription_frais_test.moc"
