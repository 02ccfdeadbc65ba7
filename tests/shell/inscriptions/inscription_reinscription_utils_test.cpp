// The readings a re-enrolment starts from: class levels and the next class
// of a cycle, lycée options as the back end stores them, genders, birth
// dates, and the student map built from a student on file.
#include "tests/support/test_registry.h"

#include "app/modules/inscriptions/utils/inscription_class_levels.h"
#include "app/modules/inscriptions/utils/inscription_lycee_option_helper.h"
#include "app/modules/inscriptions/utils/inscription_reinscription_eleve_mapper.h"

#include <QTest>

using namespace app;

namespace inscription_reinscription_utils_test {

// Checks, one small function at a time, how stored text and maps are read when a student is
// enrolled again. Class names become numeric levels, and the choice of the next class rests on
// those levels within one cycle. Lycée options, genders and birth dates are brought to one form,
// and the student's record becomes the map, the parent key and the setter calls. Most checks are
// tables of rows, with an empty expected string standing for no result; nothing here needs a
// database or a back end.
QVariantMap classe(const QString &id, const QString &nom, const QString &cycle)
{
    return {{"id", id}, {"nom", nom}, {"cycle", cycle}};
}

} // namespace inscription_reinscription_utils_test

class InscriptionReinscriptionUtilsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void classLevels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("level");
        // The table of names is tried before the digits: CM2 is level 5, not 2.
        QTest::newRow("CM2 A") << "CM2 A" << 5;
        // "Terminale" comes before the "Terminal" options in the table.
        QTest::newRow("Terminale SM") << "Terminale SM" << 12;
        // One letter decides here: "Terminale SM" is 12, while the "Terminal" options have levels
        // of their own, 15 for SM and 13 for SS.
        QTest::newRow("Terminal SM") << "Terminal SM" << 15;
        QTest::newRow("Terminal SS") << "Terminal SS" << 13;
        // This name contains "petite section", which is level 1, so the longer name has to win for
        // the result to be 0.
        QTest::newRow("Toute petite section") << "Toute petite section" << 0;
        QTest::newRow("Petite section B") << "Petite section B" << 1;
        QTest::newRow("7ème année") << "7ème année" << 7;
        // Written out, Cinquième is level 7, while 5ème on the next row is read by its digit and
        // gives 5. The two spellings are not interchangeable.
        QTest::newRow("Cinquième") << "Cinquième" << 7;
        QTest::newRow("5ème") << "5ème" << 5;
        // The same split as above: the word gives 11, while "1ère Année" gives 1.
        QTest::newRow("Première année") << "Première année" << 11;
        QTest::newRow("1ère Année") << "1ère Année" << 1;
        QTest::newRow("lower case table name") << "cm1" << 4;
        QTest::newRow("plain digits") << "Classe 3 B" << 3;
        // Of the two numbers, 10 is taken because it carries the ordinal ending.
        QTest::newRow("ordinal before other digits") << "10e groupe 2" << 10;
        // An unknown name gives 0, the same level as "Toute petite section", so 0 alone does not
        // tell the two apart.
        QTest::newRow("no digits, no table name") << "Salle verte" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void classLevels()
    {
        QFETCH(QString, name);
        QFETCH(int, level);
        QCOMPARE(InscriptionClassLevels::levelOf(name), level);
    }

    void nextClass_data()
    {
        using inscription_reinscription_utils_test::classe;
        QTest::addColumn<QVariantList>("classes");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<QString>("expectedId");
        // CM1 is level 4, both CM2 classes are 5 and 7ème année is 7. The list is not sorted by
        // level, so a result cannot come from position alone.
        const QVariantList primaire{classe("1", "CM1", "Primaire"), classe("2", "CE2", "Primaire"),
                                    classe("3", "CM2 A", "Primaire"), classe("4", "CM2 B", "Primaire"),
                                    classe("9", "7ème année", "Collège")};
        // Above 3 there are CM1 at 4 and the CM2 classes at 5; the lowest, id 1, is chosen.
        QTest::newRow("lowest level above") << primaire << 3 << "Primaire" << "1";
        // Both CM2 classes are one step above 4, and the earlier in the list, id 3, is kept.
        QTest::newRow("same level: first in list") << primaire << 4 << "Primaire" << "3";
        // 7ème année is above 5 but belongs to Collège, so no class is found.
        QTest::newRow("highest class of the cycle: none") << primaire << 5 << "Primaire" << "";
        QTest::newRow("never leaves the cycle") << primaire << 5 << "Collège" << "9";
        // The lower case initial matches no class, although CM1 would be above level 1.
        QTest::newRow("cycle compared exactly") << primaire << 1 << "primaire" << "";
        // Salle verte is 0 and so not above 0. Petite section, at 1, is chosen although Moyenne
        // section stands before it in the list.
        QTest::newRow("level 0 passes to the lowest above 0")
            << QVariantList{classe("5", "Salle verte", "Maternelle"), classe("6", "Moyenne section", "Maternelle"),
                            classe("7", "Petite section", "Maternelle")}
            << 0 << "Maternelle" << "7";
        QTest::newRow("no classes") << QVariantList{} << 1 << "Primaire" << "";
    }
    void nextClass()
    {
        QFETCH(QVariantList, classes);
        QFETCH(int, level);
        QFETCH(QString, cycle);
        QFETCH(QString, expectedId);
        const std::optional<QVariantMap> next = InscriptionClassLevels::findNextClass(classes, level, cycle);
        // No next class is turned into an empty string, which matches the rows without an expected
        // id.
        QCOMPARE(next ? next->value("id").toString() : QString(), expectedId);
    }

    void lyceeOptions_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        // Spaces around the text are dropped and the case does not matter.
        QTest::newRow("ss with spaces") << QVariant(" ss ") << "SS";
        QTest::newRow("SE") << QVariant("SE") << "SE";
        QTest::newRow("Sciences Expérimentales") << QVariant("Sciences Expérimentales") << "SE";
        QTest::newRow("Sciences Mathématiques") << QVariant("Sciences Mathématiques") << "SM";
        QTest::newRow("Sciences sociales") << QVariant("Sciences sociales") << "SS";
        // Ignoring case has to cover the accented É as well, not just the plain letters.
        QTest::newRow("SCIENCES MATHÉMATIQUES") << QVariant("SCIENCES MATHÉMATIQUES") << "SM";
        // Text that names none of the three options gives no value instead of being passed
        // through.
        QTest::newRow("other text") << QVariant("Littéraire") << "";
        QTest::newRow("blank") << QVariant("   ") << "";
        QTest::newRow("none") << QVariant() << "";
    }
    void lyceeOptions()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        const std::optional<QString> option = InscriptionLyceeOptionHelper::normalizeFromApi(stored);
        QCOMPARE(option.value_or(QString()), expected);
        // Tells a missing option from one that is present but empty, which the comparison above
        // cannot do.
        QCOMPARE(option.has_value(), !expected.isEmpty());
    }

    void genders_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("F") << QVariant("F") << "Féminin";
        QTest::newRow("femme") << QVariant("femme") << "Féminin";
        QTest::newRow("féminin") << QVariant("féminin") << "Féminin";
        QTest::newRow("Féminin") << QVariant("Féminin") << "Féminin";
        QTest::newRow("M") << QVariant("M") << "Masculin";
        QTest::newRow("homme") << QVariant("homme") << "Masculin";
        // An empty or missing gender falls back to Masculin, so the result is never blank.
        QTest::newRow("empty") << QVariant("") << "Masculin";
        QTest::newRow("none") << QVariant() << "Masculin";
    }
    void genders()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        QCOMPARE(InscriptionReinscriptionEleveMapper::genreFrom(stored), expected);
    }

    void birthDates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date") << "2012-03-05" << QDate(2012, 3, 5) << "05/03/2012";
        // The day is taken as written in the stamp. Shifting midnight UTC to a zone behind it
        // would give 4 March.
        QTest::newRow("UTC stamp keeps its day") << "2012-03-05T00:00:00Z" << QDate(2012, 3, 5) << "05/03/2012";
        QTest::newRow("microseconds") << "2012-11-25T00:00:00.000000Z" << QDate(2012, 11, 25) << "25/11/2012";
        QTest::newRow("space separated") << "2012-11-25 08:30:00" << QDate(2012, 11, 25) << "25/11/2012";
        // The form used for display is not accepted as input, so a shown date cannot be read back
        // through this function.
        QTest::newRow("not a date") << "05/03/2012" << QDate() << "";
        QTest::newRow("empty") << "" << QDate() << "";
    }
    void birthDates()
    {
        QFETCH(QString, stored);
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        const std::optional<QDate> read = InscriptionReinscriptionEleveMapper::parseBirthDate(stored);
        // An invalid QDate stands for no date here, and two invalid dates compare equal.
        QCOMPARE(read.value_or(QDate()), date);
        QCOMPARE(read ? InscriptionReinscriptionEleveMapper::formatBirthDate(*read) : QString(), shown);
    }

    void parentKey()
    {
        // Both places hold an id; the one inside the parent map, 44, wins over utilisateur_id, 45.
        // The number comes back as text.
        Eleve withParent = Eleve::fromMap({{"id", 1}, {"utilisateur", QVariantMap{{"id", 44}}}, {"utilisateur_id", 45}});
        QCOMPARE(InscriptionReinscriptionEleveMapper::parentKeyFromEleve(withParent), std::optional<QString>("44"));
        Eleve idOnly = Eleve::fromMap({{"id", 2}, {"utilisateur_id", 45}});
        QCOMPARE(InscriptionReinscriptionEleveMapper::parentKeyFromEleve(idOnly), std::optional<QString>("45"));
        // An empty id in the map does not count, so the key falls back to 46.
        Eleve blankParentId = Eleve::fromMap({{"id", 3}, {"utilisateur", QVariantMap{{"id", ""}}}, {"utilisateur_id", 46}});
        QCOMPARE(InscriptionReinscriptionEleveMapper::parentKeyFromEleve(blankParentId), std::optional<QString>("46"));
        QVERIFY(!InscriptionReinscriptionEleveMapper::parentKeyFromEleve(Eleve::fromMap({{"id", 4}})));
    }

    void dataFromEleve()
    {
        // The student has a matricule, a parent id without a parent map, and two enrolments, the
        // first of which is taken as the latest.
        const Eleve eleve = Eleve::fromMap(
            {{"id", 12},
             {"uuid", "u-12"},
             {"matricule", "MAT-12"},
             {"nom", "BAH"},
             {"prenom", "Awa"},
             {"genre", "F"},
             {"telephone", "622112233"},
             {"date_naissance", "2012-03-05"},
             {"utilisateur_id", 44},
             {"inscriptions",
              QVariantList{QVariantMap{{"classe", QVariantMap{{"id", 7}, {"nom", "CM2 A"}, {"cycle", "Primaire"}}},
                                       {"groupe_id", 3}},
                           QVariantMap{{"classe", QVariantMap{{"id", 6}}}}}}});
        const QVariantMap data = InscriptionReinscriptionEleveMapper::buildDataFromEleve(eleve);
        const QStringList identity{"id", "uuid", "nom", "prenom", "genre", "telephone", "telephone2", "email",
                                   "adresse", "pere", "mere", "date_naissance", "lieu_naissance", "photo"};
        // These keys must be present even when the student has no value for them, as with the
        // email, which is there but null.
        for (const QString &key : identity)
            QVERIFY2(data.contains(key), qPrintable(key));
        // The matricule is left out although the student has one, MAT-12.
        QVERIFY(!data.contains("matricule"));
        QCOMPARE(data.value("nom").toString(), QString("BAH"));
        QVERIFY(data.value("email").isNull());
        // No parent map: the parent user id alone.
        QCOMPARE(data.value("utilisateur").toMap(), (QVariantMap{{"id", 44}}));
        // Only the latest enrolment.
        const QVariantList inscription = data.value("inscription").toList();
        QCOMPARE(inscription.size(), 1);
        QCOMPARE(inscription.first().toMap().value("classe").toMap().value("nom").toString(), QString("CM2 A"));

        // Unlike the identity keys, the parent and enrolment keys are left out altogether when
        // there is nothing to put in them.
        const QVariantMap bare = InscriptionReinscriptionEleveMapper::buildDataFromEleve(Eleve::fromMap({{"id", 5}}));
        QVERIFY(!bare.contains("utilisateur"));
        QVERIFY(!bare.contains("inscription"));
    }

    void parentSetters()
    {
        // Each setter writes its name and value into one list, so the order of the calls is
        // checked along with their values.
        QStringList calls;
        InscriptionReinscriptionEleveMapper::ParentSetters setters;
        setters.parentId = [&](const QString &v) { calls << "id=" + v; };
        setters.nom = [&](const QString &v) { calls << "nom=" + v; };
        setters.prenom = [&](const QString &v) { calls << "prenom=" + v; };
        setters.telephone = [&](const QString &v) { calls << "telephone=" + v; };
        setters.email = [&](const QString &v) { calls << "email=" + v; };
        setters.adresse = [&](const QString &v) { calls << "adresse=" + v; };
        setters.profession = [&](const QString &v) { calls << "profession=" + v; };

        InscriptionReinscriptionEleveMapper::populateParentFromEleveData(
            {{"utilisateur", QVariantMap{{"id", 44}, {"nom", "BAH"}, {"prenom", "Ibrahima"}, {"telephone", "622001122"}}}},
            setters);
        // Fields missing from the map are still set, to empty text, so that values from an earlier
        // parent do not remain. The id is set last, after all the others.
        QCOMPARE(calls, (QStringList{"nom=BAH", "prenom=Ibrahima", "telephone=622001122", "email=", "adresse=",
                                     "profession=", "id=44"}));

        calls.clear();
        // Here the parent entry is text and not a map, so no setter is called.
        InscriptionReinscriptionEleveMapper::populateParentFromEleveData({{"utilisateur", "44"}}, setters);
        InscriptionReinscriptionEleveMapper::populateParentFromEleveData(
            {{"utilisateur", QVariantMap{{"nom", "DIALLO"}}}}, setters);
        // No parent map: nothing; a map without id: no id setter.
        QCOMPARE(calls.size(), 6);
        QVERIFY(!calls.join(',').contains("id="));
    }
};

TAVELO_TEST(InscriptionReinscriptionUtilsTest)
#include "inscription_reinscription_utils_test.moc"
