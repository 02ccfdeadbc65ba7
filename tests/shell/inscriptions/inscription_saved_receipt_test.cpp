// The receipt of a saved enrolment built from its detail map: amounts read
// leniently, stored receipt references reduced, the date's candidates in
// order, the lines, totals, parent and discount, and nothing to print.
#include "tests/support/test_registry.h"

#include "app/modules/inscriptions/utils/inscription_saved_receipt.h"

#include <QTest>

using namespace app;

namespace inscription_saved_receipt_test {

// One detail map that holds a usable value and an edge case for most inputs: an amount with
// grouping spaces, a blank phone, a list entry that is no map, an empty month name, and an amount
// too small to print. The map is returned by value, so a test can remove keys from its own copy.
// The expected figures further down follow from these numbers, so a change here must be carried
// over to them.
QVariantMap fullDetail()
{
    return {
        {QStringLiteral("eleve"), QVariantMap{{QStringLiteral("nom"), QStringLiteral("Camara")},
                                              {QStringLiteral("prenom"), QStringLiteral("Aïssatou")},
                                              {QStringLiteral("matricule"), QStringLiteral("MAT-7")},
                                              {QStringLiteral("telephone"), QStringLiteral("620000001")},
                                              {QStringLiteral("telephone2"), QStringLiteral(" ")}}},
        {QStringLiteral("classe"), QVariantMap{{QStringLiteral("nom"), QStringLiteral("CM2 A")}}},
        {QStringLiteral("groupe"), QVariantMap{{QStringLiteral("nom"), QStringLiteral("Matin")}}},
        {QStringLiteral("annee"), QVariantMap{{QStringLiteral("nom"), QStringLiteral("2024-2025")}}},
        {QStringLiteral("parent"), QVariantMap{{QStringLiteral("prenom"), QStringLiteral(" Mamadou ")},
                                               {QStringLiteral("nom"), QString()},
                                               {QStringLiteral("telephone"), QStringLiteral(" ")}}},
        {QStringLiteral("created_at"), QStringLiteral("2024-09-01T08:00:00Z")},
        {QStringLiteral("paiements_inscription"),
         QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("42")},
                                  {QStringLiteral("montant"), QStringLiteral("150 000")},
                                  {QStringLiteral("recu"), QStringLiteral("recus/2024/recu_paiement_42.pdf")},
                                  {QStringLiteral("date_paiement"), QStringLiteral("2024-09-05T10:00:00+02:00")}},
                      QStringLiteral("not a map")}},
        {QStringLiteral("scolarite"),
         QVariantMap{{QStringLiteral("montant_restant"), QStringLiteral("300 000")},
                     {QStringLiteral("reduction"), QStringLiteral("2 500,5")},
                     {QStringLiteral("recu"), QStringLiteral("SC-99")},
                     {QStringLiteral("mois"),
                      QVariantList{QVariantMap{{QStringLiteral("mois"), QStringLiteral(" Octobre ")},
                                               {QStringLiteral("montant_paye"), 100000}},
                                   QVariantMap{{QStringLiteral("mois"), QStringLiteral("Novembre")},
                                               {QStringLiteral("montant_paye"), QStringLiteral("0,005")}},
                                   QVariantMap{{QStringLiteral("mois"), QString()},
                                               {QStringLiteral("montant_paye"), QStringLiteral("50000")}}}}}},
        {QStringLiteral("paiements_frais_fourniture"),
         QVariantList{QVariantMap{{QStringLiteral("montant"), 10000},
                                  {QStringLiteral("frais_fourniture_nom"), QStringLiteral("Cahiers")}},
                      QVariantMap{{QStringLiteral("montant"), 5000}, {QStringLiteral("frais_fourniture_nom"), QString()}}}},
    };
}

} // namespace inscription_saved_receipt_test

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row. The column names and types must match
// the QFETCH lines, or the fetch fails at run time.
class InscriptionSavedReceiptTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void amountsAreReadLeniently_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("expected");
        // An absent value, unreadable text and blank text give 0 rather than an error, so a caller
        // cannot tell them from a real zero.
        QTest::newRow("absent") << QVariant() << 0.0;
        QTest::newRow("number") << QVariant(1250.5) << 1250.5;
        QTest::newRow("integer") << QVariant(qint64(1500000)) << 1500000.0;
        QTest::newRow("grouped text") << QVariant(QStringLiteral("1 500 000")) << 1500000.0;
        // The grouping space goes and the comma is read as the decimal point: "2 500,5" gives
        // 2500.5, neither 25005 nor 2500.
        QTest::newRow("decimal comma") << QVariant(QStringLiteral("2 500,5")) << 2500.5;
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 0.0;
        QTest::newRow("blank") << QVariant(QStringLiteral("  ")) << 0.0;
    }
    void amountsAreReadLeniently()
    {
        QFETCH(QVariant, value);
        QFETCH(double, expected);
        // QCOMPARE on doubles allows a tiny relative difference, but against 0.0 only an exact
        // zero passes, so the rows expecting 0.0 are strict.
        QCOMPARE(InscriptionSavedReceipt::parseReceiptAmount(value), expected);
    }

    void storedReferencesAreReduced_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected"); // "<none>" for none
        QTest::newRow("absent") << QVariant() << QStringLiteral("<none>");
        QTest::newRow("blank") << QVariant(QStringLiteral("  ")) << QStringLiteral("<none>");
        QTest::newRow("path") << QVariant(QStringLiteral("storage/recus/recu_paiement_42.pdf"))
                              << QStringLiteral("recu_paiement_42");
        // A backslash separates folders as a slash does, and the extension is recognised in
        // capitals: the last part "R-7.JPEG" is reduced to "R-7".
        QTest::newRow("windows path") << QVariant(QStringLiteral("C:\\recus\\R-7.JPEG")) << QStringLiteral("R-7");
        QTest::newRow("plain number") << QVariant(QStringLiteral(" SC-12 ")) << QStringLiteral("SC-12");
        // Nothing is left after the last slash, and in the next row nothing is left before the
        // extension. Both must give no reference at all, so that a receipt number is not printed
        // empty.
        QTest::newRow("only a folder") << QVariant(QStringLiteral("recus/")) << QStringLiteral("<none>");
        QTest::newRow("extension only") << QVariant(QStringLiteral("a/.png")) << QStringLiteral("<none>");
    }
    void storedReferencesAreReduced()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        const auto ref = InscriptionSavedReceipt::displayableRecuRef(value);
        QCOMPARE(ref.value_or(QStringLiteral("<none>")), expected);
    }

    void dateTakesTheFirstUsableCandidate_data()
    {
        QTest::addColumn<QVariantMap>("detail");
        QTest::addColumn<QVariantMap>("item");
        QTest::addColumn<QString>("expected");
        // Three dates compete here, and the payment's own date must win over the payment's
        // creation (2024-01-01) and the enrolment's creation (2023-01-01).
        const QVariantMap paidOn{{QStringLiteral("paiements_inscription"),
                                  QVariantList{QVariantMap{{QStringLiteral("date_paiement"), QStringLiteral("2024-09-05")},
                                                           {QStringLiteral("created_at"), QStringLiteral("2024-01-01")}}}},
                                 {QStringLiteral("created_at"), QStringLiteral("2023-01-01")}};
        QTest::newRow("payment date") << paidOn << QVariantMap() << QStringLiteral("2024-09-05");
        const QVariantMap createdOnly{{QStringLiteral("paiements_inscription"),
                                       QVariantList{QVariantMap{{QStringLiteral("created_at"),
                                                                 QStringLiteral("2024-02-03T11:00:00Z")}}}}};
        QTest::newRow("payment creation") << createdOnly << QVariantMap() << QStringLiteral("2024-02-03");
        // This text is not an ISO date, yet it is neither skipped nor replaced by today: its first
        // ten characters, "15/09/2024", are kept as they stand and the time is dropped.
        const QVariantMap unreadable{{QStringLiteral("created_at"), QStringLiteral("15/09/2024 10:00")}};
        QTest::newRow("unreadable cut to ten") << unreadable << QVariantMap() << QStringLiteral("15/09/2024");
        // A blank text does not count as a candidate. Were it taken, the date would come out empty
        // instead of coming from the item.
        const QVariantMap blank{{QStringLiteral("created_at"), QStringLiteral("  ")}};
        QTest::newRow("blank skipped to the item")
            << blank << QVariantMap{{QStringLiteral("created_at"), QStringLiteral("2024-03-04")}}
            << QStringLiteral("2024-03-04");
        QTest::newRow("none gives today") << QVariantMap() << QVariantMap() << QStringLiteral("2026-12-18");
    }
    void dateTakesTheFirstUsableCandidate()
    {
        QFETCH(QVariantMap, detail);
        QFETCH(QVariantMap, item);
        QFETCH(QString, expected);
        // The day is passed in, so the result does not depend on the clock. No other row expects
        // 2026-12-18, so a row that wrongly fell through to today would show it.
        QCOMPARE(InscriptionSavedReceipt::receiptDate(detail, item, QDate(2026, 12, 18)), expected);
    }

    void aFullDetailGivesItsLinesTotalsAndReference()
    {
        const auto built = InscriptionSavedReceipt::build(inscription_saved_receipt_test::fullDetail(), {},
                                                          QDate(2026, 12, 18));
        // The result is either the inputs or a Failure. This check comes first because std::get
        // throws when the variant holds the other one. The reference taken next points into the
        // variant, which must stay alive as long as it is used.
        QVERIFY(std::holds_alternative<InscriptionReceiptInputs>(built));
        const auto &inputs = std::get<InscriptionReceiptInputs>(built);
        // Tuition months come first, then supplies, each in the order of its list. November is
        // dropped, as 0.005 is too small to count. The month with an empty name keeps the bare
        // tuition label, and the supply with an empty name repeats the word "Fourniture". The
        // registration amount gets no line here; it is in its own field.
        const QList<ReceiptDetailLine> expectedLines{
            {100000, QStringLiteral("Avance scolarite - Octobre")},
            {50000, QStringLiteral("Avance scolarite")},
            {10000, QStringLiteral("Fourniture · Cahiers")},
            {5000, QStringLiteral("Fourniture · Fourniture")},
        };
        QCOMPARE(inputs.lignesDetail, expectedLines);
        QCOMPARE(inputs.montantInscription, 150000.0);
        // The tuition advances are carried by the detail lines, so these two fields stay at zero
        // although 150000 was paid for months.
        QCOMPARE(inputs.montantScolarite, 0.0);
        QCOMPARE(inputs.montantPaye, 0.0);
        // 150000 for the registration plus lines of 100000, 50000, 10000 and 5000 make 315000. The
        // 0.005 of November is left out of the total too: 315000.005 would be outside the
        // tolerance of the comparison. The default of -1 cannot be mistaken for an amount, so an
        // unset total fails.
        QCOMPARE(inputs.montantTotal.value_or(-1), 315000.0);
        QCOMPARE(inputs.montantRestant.value_or(-1), 300000.0);
        // The discount is a text in whole units: 2500.5 is rounded up to 2501, not cut to 2500.
        QCOMPARE(inputs.remise.value_or(QString()), QStringLiteral("2501"));
        QCOMPARE(inputs.paiementId.value_or(0), qint64(42));
        // Both the registration payment and the tuition carry a reference; the payment's wins over
        // "SC-99" and is reduced from its stored path.
        QCOMPARE(inputs.numeroRecu.value_or(QString()), QStringLiteral("recu_paiement_42"));
        QCOMPARE(inputs.date, QStringLiteral("2024-09-05"));
        // The first name is trimmed and the empty last name adds no trailing space.
        QCOMPARE(inputs.nomParent.value_or(QString()), QStringLiteral("Mamadou"));
        // The parent's phone is blank, so is the student's second one.
        QCOMPARE(inputs.telephoneParent.value_or(QString()), QStringLiteral("620000001"));
        QCOMPARE(inputs.anneeScolaire, QStringLiteral("2024-2025"));
        QCOMPARE(inputs.classeNom, QStringLiteral("CM2 A"));
        QCOMPARE(inputs.groupeNom, QStringLiteral("Matin"));
        QCOMPARE(inputs.matricule, QStringLiteral("MAT-7"));
    }

    void theTuitionReferenceStandsInWithoutRegistrationPayment()
    {
        QVariantMap detail = inscription_saved_receipt_test::fullDetail();
        // With the payments gone, the amount, the payment id and the payment date go as well. The
        // number then comes from the tuition and the date from the enrolment's creation,
        // 2024-09-01.
        detail.remove(QStringLiteral("paiements_inscription"));
        detail.remove(QStringLiteral("parent"));
        const auto built = InscriptionSavedReceipt::build(detail, {}, QDate(2026, 12, 18));
        const auto &inputs = std::get<InscriptionReceiptInputs>(built);
        QCOMPARE(inputs.numeroRecu.value_or(QString()), QStringLiteral("SC-99"));
        QVERIFY(!inputs.paiementId);
        // Without a parent the name stays unset instead of becoming an empty string.
        QVERIFY(!inputs.nomParent);
        QCOMPARE(inputs.montantInscription, 0.0);
        QCOMPARE(inputs.date, QStringLiteral("2024-09-01"));
    }

    void onlySuppliesGiveOneLineAndNoDiscount()
    {
        const QVariantMap detail{{QStringLiteral("paiements_frais_fourniture"),
                                  QVariantList{QVariantMap{{QStringLiteral("montant"), 10000},
                                                           {QStringLiteral("frais_fourniture_nom"),
                                                            QStringLiteral("Cahiers")}}}}};
        const auto built = InscriptionSavedReceipt::build(detail, {}, QDate(2026, 12, 18));
        const auto &inputs = std::get<InscriptionReceiptInputs>(built);
        QCOMPARE(inputs.lignesDetail.size(), 1);
        QCOMPARE(inputs.lignesDetail.first().label, QStringLiteral("Fourniture · Cahiers"));
        QVERIFY(!inputs.remise);
        // With no tuition in the detail the remaining amount is still set, at zero: an unset value
        // would read as -1 here. The discount, by contrast, stays unset.
        QCOMPARE(inputs.montantRestant.value_or(-1), 0.0);
        QCOMPARE(inputs.montantTotal.value_or(-1), 10000.0);
    }

    void nothingPaidIsAFailure()
    {
        // Both amounts are 0.01, which still counts as nothing paid, so rounding dust cannot
        // produce a receipt. The registration payment and the tuition month are both present to
        // show that the limit holds for each.
        const QVariantMap detail{
            {QStringLiteral("paiements_inscription"), QVariantList{QVariantMap{{QStringLiteral("montant"), 0.01}}}},
            {QStringLiteral("scolarite"),
             QVariantMap{{QStringLiteral("mois"), QVariantList{QVariantMap{{QStringLiteral("montant_paye"), 0.01}}}}}}};
        const auto built = InscriptionSavedReceipt::build(detail, {}, QDate(2026, 12, 18));
        QVERIFY(std::holds_alternative<InscriptionSavedReceipt::Failure>(built));
        QCOMPARE(std::get<InscriptionSavedReceipt::Failure>(built).message,
                 QStringLiteral("Aucun paiement à imprimer pour cette inscription"));
    }
};

TAVELO_TEST(InscriptionSavedReceiptTest)
#include "inscription_saved_receipt_test.moc"
