// The small rules of the accounts screens, as tables of cases: the external
// accounts ticked in the form and their default, the journal's date presets,
// the balance as the screens write it and as the form takes it, and the
// account a journal route names.
#include "tests/support/test_registry.h"

#include "app/modules/comptes_journaliers/controllers/api_externe_selection.h"
#include "app/modules/comptes_journaliers/controllers/compte_journalier_form.h"
#include "app/modules/comptes_journaliers/controllers/historique_journaux_comptable_controller.h"
#include "app/modules/comptes_journaliers/utils/compte_journalier_display.h"
#include "app/modules/comptes_journaliers/utils/historique_journal_date_presets.h"
#include "app/modules/comptes_journaliers/utils/historique_journal_display.h"

#include <QTest>

using namespace app;

// Calls the rule code of the accounts screens directly, with no back end and no database, and
// compares each result with an expected value. A slot ending in _data fills a table, and QtTest
// runs the slot of the same name once per row, so the column names and types declared in one must
// match what the other fetches. The slots share no state, so a case can be added or moved without
// touching the others. Amounts and dates are expected as literal texts, so a change of display
// format has to be carried into these rows.
class ComptesJournaliersRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Tick 3 then 5: 3 is the default; untick 3: 5 is; untick 5: none;
    // tick 5 again: 5. A default can only be a ticked one.
    void defaultExternalAccount()
    {
        ApiExterneSelection s;
        s.toggle(3);
        s.toggle(5);
        QCOMPARE(s.ticked(), (QList<qint64>{3, 5}));
        QCOMPARE(s.defaultId(), std::optional<qint64>(3));
        // 9 is not ticked, so the request is ignored and 3 stays the default.
        s.setDefault(9);
        QCOMPARE(s.defaultId(), std::optional<qint64>(3));
        s.toggle(3);
        QCOMPARE(s.defaultId(), std::optional<qint64>(5));
        s.toggle(5);
        QCOMPARE(s.defaultId(), std::nullopt);
        s.toggle(5);
        QCOMPARE(s.defaultId(), std::optional<qint64>(5));
        s.toggle(7);
        s.setDefault(7);
        QCOMPARE(s.defaultId(), std::optional<qint64>(7));
        // The new default is checked against the new ticked set: 4 is not among 1 and 2, so no
        // default is left, and the first ticked account does not take its place.
        s.reset({1, 2}, 4);
        QCOMPARE(s.defaultId(), std::nullopt);
    }

    void datePresets_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("weekStart");
        QTest::addColumn<QString>("monthStart");
        // Weeks start on Monday. Sunday the 16th is the last day of its week and goes back six
        // days to the 10th, where a week starting on Sunday would give the 16th itself.
        QTest::newRow("sunday") << QDate(2025, 3, 16) << "2025-03-10" << "2025-03-01";
        QTest::newRow("monday") << QDate(2025, 3, 10) << "2025-03-10" << "2025-03-01";
        // 1 March 2025 is a Saturday, so its week starts five days earlier, in February, while the
        // month preset starts on the day itself.
        QTest::newRow("first of the month") << QDate(2025, 3, 1) << "2025-02-24" << "2025-03-01";
        QTest::newRow("week across a year") << QDate(2025, 1, 2) << "2024-12-30" << "2025-01-01";
    }
    void datePresets()
    {
        QFETCH(QDate, day);
        QFETCH(QString, weekStart);
        QFETCH(QString, monthStart);
        const QString today = day.toString(QStringLiteral("yyyy-MM-dd"));
        // A preset is a pair of ISO dates, start then end, and the end is the given day, not the
        // end of the week or month.
        QCOMPARE(HistoriqueJournalDatePresets::week(day), qMakePair(weekStart, today));
        QCOMPARE(HistoriqueJournalDatePresets::month(day), qMakePair(monthStart, today));
        QCOMPARE(HistoriqueJournalDatePresets::today(day), qMakePair(today, today));
        // The upper bound moves with the day passed in, 365 days ahead; the lower bound is a fixed
        // date.
        QCOMPARE(HistoriqueJournalDatePresets::lastSelectable(day), day.addDays(365));
        QCOMPARE(HistoriqueJournalDatePresets::firstSelectable(), QDate(2020, 1, 1));
    }

    void balanceText_data()
    {
        QTest::addColumn<QString>("solde");
        QTest::addColumn<bool>("absent");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("tone");
        QTest::newRow("negative") << "-2500" << false << "-2 500 GNF" << int(CompteJournalierDisplay::Tone::Negative);
        QTest::newRow("zero") << "0" << false << "0 GNF" << int(CompteJournalierDisplay::Tone::Neutral);
        // No stored balance reads as zero, in the text and in the tone; the empty solde of this
        // row is not used, because the absent flag turns it into nullopt.
        QTest::newRow("absent") << "" << true << "0 GNF" << int(CompteJournalierDisplay::Tone::Neutral);
        QTest::newRow("grouped") << "1500000" << false << "1 500 000 GNF" << int(CompteJournalierDisplay::Tone::Positive);
        // A balance with decimals is padded to two places and keeps its thousands together, unlike
        // the whole amount in the row above.
        QTest::newRow("decimal") << "1250.5" << false << "1250.50 GNF" << int(CompteJournalierDisplay::Tone::Positive);
        // A balance that is no number is shown as it stands with the currency after it, and takes
        // the neutral tone.
        QTest::newRow("text") << "abc" << false << "abc GNF" << int(CompteJournalierDisplay::Tone::Neutral);
    }
    void balanceText()
    {
        QFETCH(QString, solde);
        QFETCH(bool, absent);
        QFETCH(QString, shown);
        QFETCH(int, tone);
        const std::optional<QString> value = absent ? std::nullopt : std::optional<QString>(solde);
        QCOMPARE(CompteJournalierDisplay::formatMontant(value), shown);
        QCOMPARE(int(CompteJournalierDisplay::soldeTone(value)), tone);
    }

    // The form takes whole francs only; an empty balance goes out as 0, the
    // payment method is the chosen type's trimmed name.
    void balanceField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digits") << "250000" << true;
        QTest::newRow("minus") << "-2500" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("decimal") << "12.5" << false;
        // The grouped form the screens display is refused as input, so a shown balance cannot be
        // passed to the form unchanged.
        QTest::newRow("spaces inside") << "2 500" << false;
    }
    void balanceField()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        CompteJournalierForm form;
        // Name and type are filled in first so that the balance alone decides whether the form
        // validates.
        form.setValue(CompteJournalierForm::kNom, QStringLiteral("Caisse"));
        form.setSelectedTypeId(4);
        form.setValue(CompteJournalierForm::kSolde, typed);
        QCOMPARE(form.validate(), accepted);
        if (!accepted) {
            QCOMPARE(form.errorOf(CompteJournalierForm::kSolde)->key, QStringLiteral("compte_journalier_solde_invalid"));
            return;
        }
        const QVariantMap payload = form.payload(QStringLiteral("  Banque "));
        // A typed balance goes into the payload as it was entered, sign included: "-2500" stays
        // "-2500".
        QCOMPARE(payload.value("montant_solde").toString(), typed.isEmpty() ? QStringLiteral("0") : typed);
        QCOMPARE(payload.value("methode_paiement").toString(), QStringLiteral("Banque"));
        QCOMPARE(payload.value("type_compte_journalier_id").toLongLong(), 4);
    }

    void requiredFields()
    {
        CompteJournalierForm form;
        // One validate call reports both missing fields, so the user sees the two errors together.
        // The empty balance raises none.
        QVERIFY(!form.validate());
        QCOMPARE(form.errorOf(CompteJournalierForm::kNom)->key, QStringLiteral("compte_journalier_nom_required"));
        QCOMPARE(form.errorOf(CompteJournalierForm::kType)->key, QStringLiteral("compte_journalier_type_required"));
    }

    void routeArgument_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<qlonglong>("compte");
        QTest::newRow("integer") << QVariant(qlonglong(12)) << 12LL;
        QTest::newRow("int") << QVariant(12) << 12LL;
        QTest::newRow("map of text") << QVariant(QVariantMap{{"compte_journalier_id", "12"}}) << 12LL;
        QTest::newRow("map not a number") << QVariant(QVariantMap{{"compte_journalier_id", "douze"}}) << -1LL;
        // A bare text is refused even when it holds digits; text is parsed only as the value of
        // the map's compte_journalier_id entry.
        QTest::newRow("text") << QVariant(QStringLiteral("12")) << -1LL;
        QTest::newRow("none") << QVariant() << -1LL;
    }
    void routeArgument()
    {
        QFETCH(QVariant, argument);
        QFETCH(qlonglong, compte);
        const auto read = HistoriqueJournauxComptableController::compteFilterFrom(argument);
        // The result is optional, and -1 marks "no account" in the table, so -1 cannot serve as a
        // real id in a row.
        QCOMPARE(read.value_or(-1), compte);
    }

    void journalDates_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "-";
        QTest::newRow("not a date") << "hier" << "hier";
        // The time carries no zone offset, so it is read as local time and the expected text holds
        // in whatever zone the test runs.
        QTest::newRow("local") << "2025-03-07T09:05:00" << "07/03/2025 09:05";
    }
    void journalDates()
    {
        QFETCH(QString, createdAt);
        QFETCH(QString, shown);
        QCOMPARE(HistoriqueJournalDisplay::formatDate(createdAt), shown);
        QCOMPARE(HistoriqueJournalDisplay::formatMontant(-2500), QStringLiteral("-2 500 GNF"));
    }
};

// The class uses Q_OBJECT inside a .cpp, so the .moc include below has to stay after its
// declaration.
TAVELO_TEST(ComptesJournaliersRulesTest)
#include "comptes_journaliers_rules_test.moc"
