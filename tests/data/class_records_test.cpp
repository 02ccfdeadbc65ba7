// Class, subject-of-class, class references and sections.
#include "app/data/models/class_model.h"
#include "app/data/models/classe.h"
#include "app/data/models/classe_info.h"
#include "app/data/models/classe_stat.h"
#include "app/data/models/groupe.h"
#include "app/data/models/groupe_info.h"
#include "app/utils/json_reader.h"
#include "app/data/models/matiere_classe.h"
#include "app/data/models/section.h"
#include "tests/data/model_test_helpers.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;
using modeltest::obj;

// Fixes the reading rules of class, subject, section and group records. They differ from record to
// record in strictness and in number handling, so a conversion rule cannot simply be shared
// between them.
class ClassRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void classeRoundTrip()
    {
        // Numeric ids become text, and a missing name reads as empty. The time ends in 7
        // microseconds, so comparing it after the round trip shows that writing does not cut it to
        // milliseconds.
        const Classe c = Classe::fromMap(obj(R"({"id": 12, "cycle": "Primaire", "instance_id": 3,
            "created_at": "2024-01-01T00:00:00.000007Z", "matiere_classes": [1]})"));
        QCOMPARE(*c.id, QStringLiteral("12"));
        QCOMPARE(c.nom, QString());
        QCOMPARE(*c.instanceId, QStringLiteral("3"));
        const Classe back = Classe::fromMap(modeltest::throughText(c.toJson()));
        QCOMPARE(back.nom, QString());
        QCOMPARE(back.createdAt, c.createdAt);
        // The subject list is not part of the written map.
        QVERIFY(!c.toMap().contains("matiere_classes"));
    }

    // Both coefficients follow one rule: a value counts when it is whole, whatever its type, so
    // "2.00" gives 2. A fraction such as 2.5 is neither rounded nor cut but leaves the coefficient
    // unset.
    void coefficients_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("integer") << QVariant(qlonglong(3)) << QVariant(qlonglong(3));
        QTest::newRow("text") << QVariant("3") << QVariant(qlonglong(3));
        QTest::newRow("whole real") << QVariant(2.0) << QVariant(qlonglong(2));
        QTest::newRow("whole text with decimals") << QVariant("2.00") << QVariant(qlonglong(2));
        QTest::newRow("fraction") << QVariant(2.5) << QVariant();
        QTest::newRow("word") << QVariant("deux") << QVariant();
    }
    void coefficients()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const MatiereClasse m = MatiereClasse::fromMap({{"coefficient", value}, {"coefficient_se", value}});
        // An unset coefficient becomes an empty QVariant, to match the rows that expect none.
        QCOMPARE(m.coefficient ? QVariant(qlonglong(*m.coefficient)) : QVariant(), expected);
        QCOMPARE(m.coefficientSe ? QVariant(qlonglong(*m.coefficientSe)) : QVariant(), expected);
    }

    // A non-zero integer means true, so 5 counts, unlike a mention's is_active, where 2 does not.
    // Text is trimmed and its case ignored, yet "yes" is not recognised.
    void excludeFromAverage_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("TRUE ") << QVariant("TRUE ") << true;
        QTest::newRow("integer 5") << QVariant(qlonglong(5)) << true;
        QTest::newRow("text 1") << QVariant("1") << true;
        QTest::newRow("yes") << QVariant("yes") << false;
        QTest::newRow("integer 0") << QVariant(qlonglong(0)) << false;
        QTest::newRow("real 0.0") << QVariant(0.0) << false;
        QTest::newRow("none") << QVariant() << false;
    }
    void excludeFromAverage()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        QCOMPARE(MatiereClasse::fromMap({{"exclure_moyenne", value}}).exclureMoyenne, expected);
    }

    void competences()
    {
        // Each value may be a text, which is trimmed, or a map with a "competence" key. The empty
        // text and the map without that key are dropped, leaving two of the four.
        const MatiereClasse m = MatiereClasse::fromMap(
            obj(R"({"competences": {"a": "  Lire ", "b": {"competence": "Écrire"}, "c": "", "d": {"x": 1}}})"));
        QCOMPARE(*m.competences, (QStringList{"Lire", "Écrire"}));
        // An empty list and a plain number both leave the field unset, not set to an empty list.
        QVERIFY(!MatiereClasse::fromMap(obj(R"({"competences": []})")).competences);
        QVERIFY(!MatiereClasse::fromMap(obj(R"({"competences": 4})")).competences);
        // The subject must be a map: plain text throws, while a map without a name is accepted and
        // gives an empty one.
        QVERIFY_THROWS_EXCEPTION(json::FormatError, MatiereClasse::fromMap(obj(R"({"matiere": "Maths"})")));
        const MatiereClasse withSubject = MatiereClasse::fromMap(obj(R"({"matiere": {"id": 4, "code": "M"}})"));
        QCOMPARE(*withSubject.matiere->id, QStringLiteral("4"));
        QCOMPARE(withSubject.matiere->nom, QString());
    }

    void shortReferences()
    {
        QCOMPARE(*GroupeInfo::fromMap(obj(R"({"id": "15"})")).id, 15);
        // The whole text must be a number: "1A" gives no id, not 1. Names and cycles are stricter,
        // and a number in their place throws.
        QVERIFY(!GroupeInfo::fromMap(obj(R"({"id": "1A"})")).id);
        QVERIFY_THROWS_EXCEPTION(json::FormatError, GroupeInfo::fromMap(obj(R"({"nom": 3})")));
        QVERIFY_THROWS_EXCEPTION(json::FormatError, ClasseInfo::fromMap(obj(R"({"cycle": 2})")));
        const ClasseStat s = ClasseStat::fromMap(obj(R"({"count": "7", "amount": "abc"})"));
        // The count converts from text, and an amount that is no number becomes 0.
        QCOMPARE(s.count, 7);
        QCOMPARE(s.amount, 0.0);
    }

    void olderClassModel()
    {
        QCOMPARE(ClassModel::fromMap(obj(R"({"capacite": "40"})")).capacite, 40);
        // Text "40" is accepted but the real 40.0 is not, so the capacity falls back to 30.
        QCOMPARE(ClassModel::fromMap({{"capacite", 40.0}}).capacite, 30);
        const ClassModel red = ClassModel::fromMap(obj(R"({"couleur": {"r": 300, "g": 0, "b": 0}})"));
        // Components wrap at 256 instead of being limited to 255: 300 - 256 = 44. A missing alpha
        // reads as opaque.
        QCOMPARE(red.couleur.red(), 44);
        QCOMPARE(red.couleur.alpha(), 255);
        // A component that is not a number discards the whole colour in favour of the default.
        QCOMPARE(ClassModel::fromMap(obj(R"({"couleur": {"r": "x"}})")).couleur, ClassModel::defaultColor());
        QCOMPARE(cycleFromString(QStringLiteral("Lycée")), Cycle::lycee);
        // The text is not trimmed, so the leading space makes it unknown, and an unknown cycle
        // becomes primaire.
        QCOMPARE(cycleFromString(QStringLiteral(" Lycée")), Cycle::primaire);

        // 2164260863 is 0x80FFFFFF, white with alpha 0x80. It exceeds a signed 32-bit integer, so
        // the round trip also checks that it is not read as one.
        ClassModel m = ClassModel::fromMap(obj(R"({"id": "8", "nom": "Terminale", "cycle": "lycee",
            "couleur": 2164260863, "createdAt": "2024-05-05T05:05:05.000005"})"));
        const ClassModel back = ClassModel::fromMap(modeltest::throughText(m.toJson()));
        QCOMPARE(back.cycle, Cycle::lycee);
        QCOMPARE(back.couleur.rgba(), m.couleur.rgba());
        QCOMPARE(back.couleur.alpha(), 0x80);
        QCOMPARE(back.createdAt, m.createdAt);
        // The input has no uuid, so this compares the one the model held with the one read back.
        QCOMPARE(back.uuid, m.uuid);
        QCOMPARE(m.toString(), QStringLiteral("ClassModel{id: 8, nom: Terminale, capacite: 30, cycle: Lycée}"));
    }

    void sectionCodes_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("expected");
        // The list may arrive as JSON inside a text and is then decoded.
        QTest::newRow("json text") << "{\"codes_sessions\": \"[\\\"1er_semetre\\\", \\\"2eme_semetre\\\"]\"}"
                                   << QStringList{"1er_semetre", "2eme_semetre"};
        // Without a list the codes are built from the lower-cased code and the count: the first
        // takes "1er_" and later ones their number with "eme_", so 3 gives three codes.
        QTest::newRow("generated") << R"({"code": "Trimetre", "nombre_sessions": 3})"
                                   << QStringList{"1er_trimetre", "2eme_trimetre", "3eme_trimetre"};
        QTest::newRow("count as text") << R"({"code": "semetre", "nombre_sessions": "2"})"
                                       << QStringList{"1er_semetre", "2eme_semetre"};
        // Generation needs both parts: a missing count or a blank code gives an empty list.
        QTest::newRow("no count") << R"({"code": "trimetre"})" << QStringList{};
        QTest::newRow("blank code") << R"({"code": " ", "nombre_sessions": 3})" << QStringList{};
        // A list with nothing but blanks counts as absent, as does text that is not JSON in the
        // next row, so the codes are generated.
        QTest::newRow("blank list falls back") << R"({"codes_sessions": [" ", ""], "code": "mois", "nombre_sessions": 1})"
                                               << QStringList{"1er_mois"};
        QTest::newRow("bad json text") << R"({"codes_sessions": "pas du json", "code": "mois", "nombre_sessions": 1})"
                                       << QStringList{"1er_mois"};
    }
    void sectionCodes()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, expected);
        QCOMPARE(Section::fromMap(obj(json.toUtf8().constData())).codesSessions(), expected);
    }

    void sectionClassAndIntegers()
    {
        // The class id is held as text but written as an integer. The instance id "abc" is no
        // integer, so the written map has no valid value for it, and the class name is not
        // written.
        const Section s = Section::fromMap(obj(R"({"classe": {"id": 12, "nom": "6ème A"}, "instance_id": "abc"})"));
        QCOMPARE(*s.classeId, QStringLiteral("12"));
        QCOMPARE(*s.classeNom, QStringLiteral("6ème A"));
        const QVariantMap m = s.toMap();
        QCOMPARE(m.value("classe_id"), QVariant(qlonglong(12)));
        QVERIFY(!m.value("instance_id").isValid());
        QVERIFY(!m.contains("classe_nom"));
        // A real number is refused as a count even when whole, where coefficients accept 2.0.
        QVERIFY(!Section::fromMap({{"nombre_sessions", 3.0}}).nombreSessions);
    }

    void groupeReading()
    {
        // The instance id has several sources: "school_id" serves when it is absent, and an empty
        // "instance_id" gives way to the id of the nested instance.
        QCOMPARE(*Groupe::fromMap(obj(R"({"school_id": 4})")).instanceId, QStringLiteral("4"));
        QCOMPARE(*Groupe::fromMap(obj(R"({"instance_id": "", "instance": {"id": 9}})")).instanceId,
                 QStringLiteral("9"));
        const Groupe camel = Groupe::fromMap(obj(R"({"createdAt": "2024-01-01T10:00:00Z"})"));
        QCOMPARE(camel.createdAt, *PreciseDateTime::parseIso(QStringLiteral("2024-01-01T10:00:00Z")));
        // The time passed to the copy does not replace the creation time, which comes from the
        // original.
        const Groupe g = camel.copyWith(std::nullopt, QStringLiteral("B"), PreciseDateTime::now());
        QCOMPARE(g.createdAt, camel.createdAt);
    }
};

TAVELO_TEST(ClassRecordsTest)
#include "class_records_test.moc"
