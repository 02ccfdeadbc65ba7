// The rules of one student's file edits: the items marked missing, the
// contact phone check, the ids a request may name, the stored birth dates
// and the student a saved file becomes.
#include "tests/support/test_registry.h"

#include "app/modules/eleves/controllers/eleve_dossier_rules.h"

#include <QTest>

using namespace app;

namespace {

// A student whose file is complete but for what `blank` names.
Eleve dossierRulesStudent(const QStringList &blank = {}, const QStringList &missingFields = {})
{
    // The own phone and the parent account are left out, so telephone2 is the only number here:
    // blanking it alone leaves the student with no phone at all.
    QVariantMap map{{"id", 12},
                    {"nom", "BAH"},
                    {"prenom", "AWA"},
                    {"date_naissance", "2012-03-05"},
                    {"lieu_naissance", "Conakry"},
                    {"pere", "Mamadou"},
                    {"mere", "Fatou"},
                    {"telephone2", "622 11 22 33"},
                    {"photo", "photos/eleve-12.jpg"},
                    {"missing_fields", missingFields}};
    // A blanked key is taken out of the map instead of being set to an empty string, so fromMap
    // sees no entry for it. A key that is not in the map is ignored.
    for (const QString &key : blank)
        map.remove(key);
    return Eleve::fromMap(map);
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. A column name and type there must match the QFETCH that reads it, or
// the row fails at run time. The rules are static calls on plain values, so no service or back end
// is set up.
class EleveDossierRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void missingAtOpening_data()
    {
        // "blank" names the map keys to remove, "backEnd" becomes the student's missing_fields,
        // and "expected" is compared in order.
        QTest::addColumn<QStringList>("blank");
        QTest::addColumn<QStringList>("backEnd");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("complete, no list") << QStringList{} << QStringList{} << QStringList{};
        // The local rule: father blank, no phone anywhere (no parent).
        QTest::newRow("local rule") << QStringList{"pere", "telephone2"} << QStringList{}
                                    << QStringList{"pere", "contact_telephone"};
        // The blanks are given with the parents first, yet the result starts with the birth date
        // and place: the order is the rule's own. The telephone2 field is reported under the key
        // contact_telephone.
        QTest::newRow("local rule, every item")
            << QStringList{"pere", "mere", "telephone2", "date_naissance", "lieu_naissance", "photo"} << QStringList{}
            << QStringList{"date_naissance", "lieu_naissance", "pere", "mere", "contact_telephone", "photo"};
        // The back end's list wins, even with the father's name empty.
        QTest::newRow("back end photo only") << QStringList{"pere"} << QStringList{"photo"} << QStringList{"photo"};
        // The second "photo" is dropped and the first keeps its place, while "classe", which the
        // local rule does not produce, still passes through.
        QTest::newRow("back end repeats and unknown keys")
            << QStringList{} << QStringList{"photo", "photo", "classe"} << QStringList{"photo", "classe"};
    }
    void missingAtOpening()
    {
        QFETCH(QStringList, blank);
        QFETCH(QStringList, backEnd);
        QFETCH(QStringList, expected);
        QCOMPARE(EleveDossierRules::missingAtOpening(dossierRulesStudent(blank, backEnd)), expected);
    }

    // The contact number of the local rule: contact phone, own phone, then
    // the parent account's; fewer than eight digits is missing.
    void contactNumberOfLocalRule()
    {
        Eleve withOwn = dossierRulesStudent({"telephone2"});
        // With telephone2 gone the own phone counts. It holds twelve digits once the plus and
        // spaces are left out, well over the eight needed.
        withOwn.telephone = QStringLiteral("+224 664 00 11 22");
        QVERIFY(!EleveDossierRules::computeMissingLocally(withOwn).contains("contact_telephone"));
        Eleve shortOwn = dossierRulesStudent({"telephone2"});
        // This text is eight characters long but has only six digits, so it shows that digits are
        // counted and not characters.
        shortOwn.telephone = QStringLiteral("62-11-22");
        QVERIFY(EleveDossierRules::computeMissingLocally(shortOwn).contains("contact_telephone"));
        Eleve withParent = dossierRulesStudent({"telephone2"});
        // Neither of the student's own numbers is set, so the lookup falls through to the
        // telephone entry of the account map.
        withParent.utilisateur = QVariantMap{{"id", 40}, {"telephone", "622112233"}};
        QCOMPARE(EleveDossierRules::contactPhoneOf(withParent), QStringLiteral("622112233"));
    }

    void contactPhoneRule_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("nine digits with plus and spaces") << "+224 622 11 22" << true << true;
        QTest::newRow("nine digits, not missing") << "622 11 22 33" << false << true;
        QTest::newRow("six digits with dashes") << "62-11-22" << true << false;
        // The missing flag decides only whether an empty entry passes. A number that is too short
        // is refused with the flag on or off.
        QTest::newRow("six digits with dashes, not missing") << "62-11-22" << false << false;
        // Seven digits here and eight in the next row sit on either side of the limit.
        QTest::newRow("seven digits") << "6221122" << false << false;
        QTest::newRow("eight digits") << "62211223" << true << true;
        QTest::newRow("empty outside completion") << "" << false << true;
        // An entry without a single digit is treated like an empty one, so it passes when the
        // phone was not marked missing.
        QTest::newRow("letters only outside completion") << "aucun" << false << true;
        QTest::newRow("empty when missing") << "" << true << false;
        // Spaces and a dash do not count as an entry, so the missing phone is still not given.
        QTest::newRow("blank when missing") << "  - " << true << false;
    }
    void contactPhoneRule()
    {
        QFETCH(QString, entry);
        QFETCH(bool, missing);
        QFETCH(bool, accepted);
        // An empty result means accepted. Otherwise it is a translation key, the same one for a
        // short number and for an absent one.
        const QString error = EleveDossierRules::contactPhoneError(entry, missing);
        QCOMPARE(error.isEmpty(), accepted);
        if (!accepted)
            QCOMPARE(error, QStringLiteral("eleve_edit_dossier_phone_invalid"));
    }

    void serverIds_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("positive") << QVariant(12) << qint64(12);
        QTest::newRow("positive text") << QVariant("7") << qint64(7);
        // Only a positive whole number is an id the back end can know, so a negative one gives
        // none.
        QTest::newRow("negative temporary") << QVariant(-3) << qint64(0);
        QTest::newRow("zero") << QVariant(0) << qint64(0);
        QTest::newRow("empty") << QVariant("") << qint64(0);
        QTest::newRow("none") << QVariant() << qint64(0);
        QTest::newRow("uuid") << QVariant("9b2f0c1e-5d7a-4a7e-9a51-2f7f3f1f0c11") << qint64(0);
        QTest::newRow("decimal") << QVariant("12.5") << qint64(0);
    }
    void serverIds()
    {
        QFETCH(QVariant, id);
        QFETCH(qint64, expected);
        QVariantMap map{{"nom", "BAH"}};
        // The "none" row holds an invalid QVariant and leaves the key out of the map, which is a
        // different case from the "empty" row, where the id is present as empty text.
        if (id.isValid())
            map.insert("id", id);
        const std::optional<qint64> read = EleveDossierRules::serverIdOf(Eleve::fromMap(map));
        // An absent id reads as 0 here, so the rows expecting 0 are the ones that must give no
        // positive id.
        QCOMPARE(read.value_or(0), expected);
    }

    void birthDates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("plain") << "2012-03-05" << QDate(2012, 3, 5);
        // The written day is kept as it stands: midnight UTC on 5 March stays 5 March.
        QTest::newRow("iso with Z") << "2012-03-05T00:00:00.000000Z" << QDate(2012, 3, 5);
        // 05/03 must read as 5 March; a month-first reading would give 3 May.
        QTest::newRow("day first") << "05/03/2012" << QDate(2012, 3, 5);
        QTest::newRow("blank") << "  " << QDate();
        QTest::newRow("nonsense") << "mars 2012" << QDate();
    }
    void birthDates()
    {
        QFETCH(QString, stored);
        QFETCH(QDate, expected);
        // A null QDate stands for no date, so text that cannot be read must not turn into some
        // default day.
        QCOMPARE(EleveDossierRules::parseBirthDate(stored).value_or(QDate()), expected);
    }

    void genderChoices()
    {
        QCOMPARE(EleveDossierRules::genderChoiceOf(QStringLiteral("Féminin")), std::optional<QString>("Féminin"));
        QCOMPARE(EleveDossierRules::genderChoiceOf(QStringLiteral("Masculin")), std::optional<QString>("Masculin"));
        // The short form is not widened to "Féminin"; only a text equal to a choice gives one.
        QVERIFY(!EleveDossierRules::genderChoiceOf(QStringLiteral("F")));
        QVERIFY(!EleveDossierRules::genderChoiceOf(std::nullopt));
    }

    // Without the back end's student the opened one takes the edit, keeps
    // its photo, and is complete when no item is said missing.
    void updatedStudent()
    {
        // The father is both blank and listed as missing, so the edit has to fill the name and the
        // old list has to go.
        const Eleve opened = dossierRulesStudent({"pere"}, {"pere"});
        EleveDossierRules::Edit edit;
        edit.nom = QStringLiteral("BAH");
        edit.prenom = QStringLiteral("AWA");
        edit.pere = QStringLiteral("Mamadou");
        edit.dateNaissance = QDate(2012, 3, 5);
        // The empty map is an answer with neither a student nor a list of missing items.
        const Eleve plain = EleveDossierRules::updatedEleve(opened, edit, QVariantMap{});
        QCOMPARE(plain.pere, std::optional<QString>("Mamadou"));
        QCOMPARE(plain.photo, opened.photo);
        // The edit holds a QDate, and the student gets it back as year-first text.
        QCOMPARE(plain.dateNaissance, std::optional<QString>("2012-03-05"));
        QVERIFY(plain.missingFields.isEmpty());
        QCOMPARE(plain.dossierComplet, std::optional<bool>(true));

        // The empty entry is dropped, which leaves one item, and one item is enough to make the
        // file incomplete.
        const Eleve stillMissing =
            EleveDossierRules::updatedEleve(opened, edit, QVariantMap{{"missing_fields", QVariantList{"photo", ""}}});
        QCOMPARE(stillMissing.missingFields, QStringList{"photo"});
        QCOMPARE(stillMissing.dossierComplet, std::optional<bool>(false));

        // When the answer carries a student under "eleve", its photo replaces the one the opened
        // student had.
        const Eleve fromBackEnd = EleveDossierRules::updatedEleve(
            opened, edit, QVariantMap{{"eleve", QVariantMap{{"id", 12}, {"nom", "BAH"}, {"photo", "photos/new.png"}}}});
        QCOMPARE(fromBackEnd.photo, std::optional<QString>("photos/new.png"));
    }
};

TAVELO_TEST(EleveDossierRulesTest)
#include "eleve_dossier_rules_test.moc"
