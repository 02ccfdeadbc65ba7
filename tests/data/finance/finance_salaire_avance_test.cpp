/*
 * Checks the models behind salary lists and salary advances: rows, lookup lists, counts, permitted
 * actions and staff names. Salary and advance amounts are kept as text, so their form on input
 * matters, while counts are whole numbers and refuse reals. The table for advances ties each state
 * to the five actions it permits. Maps are mostly decoded from JSON text, but some are built by
 * hand so that a value is certain to be a double.
 */
#include "tests/support/test_registry.h"

#include "app/data/models/avance_salaire_item.h"
#include "app/data/models/avance_salaire_staff_option.h"
#include "app/data/models/avance_salaire_stats.h"
#include "app/utils/json_reader.h"
#include "app/data/models/salaire_personnel_list_item.h"
#include "app/data/models/salaire_personnel_meta.h"
#include "app/data/models/salaire_personnel_stats.h"
#include "tests/data/finance/finance_test_support.h"

#include <QTest>

using app::AvanceSalaireItem;
using app::AvanceSalaireStaffOption;
using app::AvanceSalaireStats;
using app::SalairePersonnelListItem;
using app::SalairePersonnelMeta;
using app::SalairePersonnelStats;
using financetest::obj;
using financetest::opt;
using financetest::val;

class FinanceSalaireAvanceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void salaryRows()
    {
        // The number 1 does not set has_salaire; the row below needs the boolean true. A missing
        // user gives a user with an empty id instead of a failure.
        const SalairePersonnelListItem bare = SalairePersonnelListItem::fromMap(obj(R"({"has_salaire": 1})"));
        QVERIFY(!bare.salaire);
        QVERIFY(!bare.hasSalaire);
        QCOMPARE(bare.utilisateur.id, QString());

        const SalairePersonnelListItem row = SalairePersonnelListItem::fromMap(obj(R"({"has_salaire": true,
            "utilisateur": {"id": 8, "nom": " Bah", "prenom": "Sory ", "role": {"id": 2, "nom": "Enseignant"}},
            "salaire": {"salaire_base": 1500000, "salaire_net": "1350000.00", "is_cnss": "1",
                        "primes": [{"type_prime_id": 1, "nom": "Transport", "montant": 50000, "legacy_key": "t"}, 3,
                                   {"nom": "Logement"}],
                        "banque": {"id": 4, "code_banque": "BICI"}}})"));
        QVERIFY(row.hasSalaire);
        // The id arrives as the number 8 and is kept as text.
        QCOMPARE(row.utilisateur.id, QStringLiteral("8"));
        // The name parts are joined without trimming each one: "Sory " plus a space plus " Bah"
        // leaves three spaces in the middle.
        QCOMPARE(row.utilisateur.fullName(), QStringLiteral("Sory   Bah"));
        QCOMPARE(opt(row.utilisateur.role->nom), QVariant(QStringLiteral("Enseignant")));
        // Amounts become text without being normalised: the number 1500000 turns into "1500000",
        // while "1350000.00" keeps its decimals.
        QCOMPARE(opt(row.salaire->salaireBase), QVariant(QStringLiteral("1500000")));
        QCOMPARE(opt(row.salaire->salaireNet), QVariant(QStringLiteral("1350000.00")));
        // The text "1" does not set this flag. The number 1 does, as the check further down shows.
        QVERIFY(!row.salaire->isCnss);
        // The bare 3 in the list is skipped, and the bonus that has only a name is kept, so two of
        // three entries remain.
        QCOMPARE(row.salaire->primes.size(), 2);
        QCOMPARE(opt(row.salaire->primes.at(0).montant), QVariant(QStringLiteral("50000")));
        // A bank without nom_banque gets an empty name instead of failing.
        QCOMPARE(row.salaire->banque->nomBanque, QString());

        QVERIFY(SalairePersonnelListItem::fromMap(obj(R"({"salaire": {"is_cnss": 1}})")).salaire->isCnss);
        // A user that is present but not an object fails, whereas a missing one is accepted.
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError, SalairePersonnelListItem::fromMap(obj(R"({"utilisateur": "Bah"})")));
    }

    void metadata()
    {
        const SalairePersonnelMeta meta = SalairePersonnelMeta::fromMap(obj(R"({
            "types_prime": [{"id": 1, "nom": "Transport"}, {"nom": "Sans id"}, {"id": "", "nom": "Vide"}, 7],
            "banques": [{"id": 3, "nom_banque": "A"}, {"id": 5, "nom_banque": "C"}, {"id": "", "nom_banque": "X"},
                        {"id": "3", "nom_banque": "B"}],
            "prime_flags": {}, "rts_options": []})"));
        // Only the first entry has a usable id; the others are dropped, including the bare 7.
        QCOMPARE(meta.typesPrime.size(), 1);
        // Ids are compared as text, so 3 and "3" are the same bank. The later entry replaces the
        // earlier one but keeps its place: B stands first, before C, and the entry without a
        // usable id is dropped.
        QCOMPARE(meta.banques.size(), 2);
        QCOMPARE(meta.banques.at(0).id, QStringLiteral("3"));
        QCOMPARE(meta.banques.at(0).nomBanque, QStringLiteral("B"));
        QCOMPARE(meta.banques.at(1).nomBanque, QStringLiteral("C"));

        // A null list reads as empty, but an object in place of a list is an error.
        QVERIFY(SalairePersonnelMeta::fromMap(obj(R"({"banques": null})")).banques.isEmpty());
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError, SalairePersonnelMeta::fromMap(obj(R"({"banques": {}})")));
    }

    void salaryStatistics_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("notConfigured");
        // When not_configured is missing it is computed as total minus configured, 10 - 4 = 6. A
        // value that was sent wins, even if it does not match the difference, as 5 does in the
        // next row.
        QTest::newRow("derived") << QByteArray(R"({"total": 10, "configured": 4})") << qint64(10) << qint64(6);
        QTest::newRow("as sent") << QByteArray(R"({"total": 10, "configured": 4, "not_configured": "5"})") << qint64(10)
                                 << qint64(5);
    }
    void salaryStatistics()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, total);
        QFETCH(qint64, notConfigured);
        const SalairePersonnelStats s = SalairePersonnelStats::fromMap(obj(json));
        QCOMPARE(s.total, total);
        QCOMPARE(s.notConfigured, notConfigured);
    }

    void wholeRealCountsAreNotWholeNumbers()
    {
        const SalairePersonnelStats s =
            SalairePersonnelStats::fromMap({{QStringLiteral("total"), 10.0}, {QStringLiteral("configured"), 4}});
        // 10.0 is not taken as a whole number, so the total reads as 0. The missing count is then
        // 0 - 4 = -4, and it is not raised to zero.
        QCOMPARE(s.total, 0);
        QCOMPARE(s.notConfigured, -4);
    }

    // Each row gives a state and the five expected answers, in the order edit, submit, validate,
    // pay out, repay.
    void advanceActions_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("submit");
        QTest::addColumn<bool>("validate");
        QTest::addColumn<bool>("payOut");
        QTest::addColumn<bool>("repay");
        // An advance without a state is treated as a draft, the only row here that may be
        // submitted.
        QTest::newRow("no state is a draft") << QByteArray("{}") << true << true << false << false << false;
        QTest::newRow("submitted") << QByteArray(R"({"statut": "soumis"})") << false << false << true << false << false;
        QTest::newRow("approved") << QByteArray(R"({"statut": "validé"})") << false << false << false << true << false;
        // States are matched by exact spelling: without its accent the approved state is unknown
        // and permits nothing.
        QTest::newRow("approved without accent") << QByteArray(R"({"statut": "valide"})") << false << false << false
                                                 << false << false;
        // A refused advance may be edited again but not submitted directly.
        QTest::newRow("refused") << QByteArray(R"({"statut": "refusé"})") << true << false << false << false << false;
        QTest::newRow("repaid") << QByteArray(R"({"statut": "soldé"})") << false << false << false << false << false;
        // Being in repayment is not enough: the remaining amount must also be above zero, and
        // "0.00" is not.
        QTest::newRow("repaying, nothing left")
            << QByteArray(R"({"statut": "en_cours_remboursement", "montant_restant": "0.00"})") << false << false
            << false << false << false;
        QTest::newRow("repaying, decimals left")
            << QByteArray(R"({"statut": "en_cours_remboursement", "montant_restant": "150000.00"})") << false << false
            << false << false << true;
        // The remaining amount may carry spaces and a currency code and is still read as a
        // positive number.
        QTest::newRow("repaying, formatted")
            << QByteArray(R"({"statut": "en_cours_remboursement", "montant_restant": "1 500 000 GNF"})") << false
            << false << false << false << true;
        QTest::newRow("repaying, number") << QByteArray(R"({"statut": "en_cours_remboursement", "montant_restant": 250})")
                                          << false << false << false << false << true;
        // Text without a number counts as nothing left, so repayment stays closed.
        QTest::newRow("repaying, unreadable")
            << QByteArray(R"({"statut": "en_cours_remboursement", "montant_restant": "n/a"})") << false << false
            << false << false << false;
    }
    void advanceActions()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, editable);
        QFETCH(bool, submit);
        QFETCH(bool, validate);
        QFETCH(bool, payOut);
        QFETCH(bool, repay);
        const AvanceSalaireItem a = AvanceSalaireItem::fromMap(obj(json));
        QCOMPARE(a.isEditable(), editable);
        QCOMPARE(a.canSubmit(), submit);
        QCOMPARE(a.canValidate(), validate);
        QCOMPARE(a.canDecaisser(), payOut);
        QCOMPARE(a.canRembourser(), repay);
    }

    void advanceReading()
    {
        // The map is built by hand so that the amount is a real number. It becomes the text
        // "500000.0", and the missing remaining amount becomes "0".
        const AvanceSalaireItem a = AvanceSalaireItem::fromMap(
            {{QStringLiteral("id"), QStringLiteral("42")}, {QStringLiteral("montant"), 500000.0}});
        QCOMPARE(a.id, 42);
        QCOMPARE(a.montant, QStringLiteral("500000.0"));
        QCOMPARE(a.montantRestant, QStringLiteral("0"));
        QCOMPARE(a.utilisateur, app::AvanceSalaireUserRef{});
        // An id given as a real number is not accepted and falls back to 0, while the text "42"
        // above is read.
        QCOMPARE(AvanceSalaireItem::fromMap({{QStringLiteral("id"), 42.0}}).id, 0);

        const AvanceSalaireItem b = AvanceSalaireItem::fromMap(
            obj(R"({"utilisateur": {"id": "x", "nom": "Bah", "full_name": "Sory Bah"}})"));
        // A user id that is not numeric is left empty without failing, and the rest of the user is
        // still read.
        QVERIFY(!b.utilisateur.id);
        QCOMPARE(opt(b.utilisateur.fullName), QVariant(QStringLiteral("Sory Bah")));
    }

    void staffOptions_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("fullName");
        // The name is built with the family name first, the opposite of the order used for salary
        // rows.
        QTest::newRow("family name first") << QByteArray(R"({"nom": "Bah", "prenom": "Sory"})") << "Bah Sory";
        // A full name that was sent is kept unchanged, capitals included, and is not rebuilt from
        // the parts.
        QTest::newRow("as sent") << QByteArray(R"({"nom": "Bah", "full_name": "Sory BAH"})") << "Sory BAH";
        QTest::newRow("first name only") << QByteArray(R"({"prenom": "Sory"})") << "Sory";
    }
    void staffOptions()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, fullName);
        QCOMPARE(AvanceSalaireStaffOption::fromMap(obj(json)).fullName, fullName);
    }

    void advanceStatistics()
    {
        // No statistics at all, an invalid QVariant, reads as zeros.
        const AvanceSalaireStats none = AvanceSalaireStats::fromVariant(QVariant());
        QCOMPARE(none.total, 0);
        QCOMPARE(none.montantEnCours, 0.0);
        QCOMPARE(AvanceSalaireStats::fromVariant(val(R"({"montant_en_cours": 250000.5})")).montantEnCours, 250000.5);
        // An unreadable amount becomes 0 here and raises no error, while a count sent as text is
        // converted.
        QCOMPARE(AvanceSalaireStats::fromVariant(val(R"({"montant_en_cours": "beaucoup"})")).montantEnCours, 0.0);
        QCOMPARE(AvanceSalaireStats::fromVariant(val(R"({"en_cours": "3", "valide": 2})")).enCours, 3);
    }
};

TAVELO_TEST(FinanceSalaireAvanceTest)
#include "finance_salaire_avance_test.moc"
