// Booleans, cycles, session codes, sections, active classes and payment means.
#include "app/data/models/section.h"
#include "app/utils/api_bool.h"
#include "app/utils/classe_active_filter.h"
#include "app/utils/finance_payment_mode.h"
#include "app/utils/pedagogical_cycle.h"
#include "app/data/section_resolution.h"
#include "app/utils/section_session_codes.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;

namespace {
// Loosely written values are reduced to one fixed form, and the slots pin down which spellings
// meet and what is answered for none, blank and unknown ones. The cycle names matter beyond their
// own table, since finding a section and detecting a conflict both compare normalized cycles. This
// helper builds a Section from the four values those lookups need and leaves the others empty; it
// reads its texts as UTF-8 because of the accents.
Section section(const char *nom, const char *cycle, std::optional<QString> classeId, QStringList codes)
{
    return Section(std::nullopt, QString::fromUtf8(nom), QString::fromUtf8(cycle), std::nullopt, std::nullopt, codes,
                   classeId, std::nullopt, std::nullopt);
}
} // namespace

class ValueNormalizationTest : public QObject
{
    Q_OBJECT

private slots:
    void apiBool_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("expected");
        QTest::newRow("YES with blanks") << QVariant(" YES ") << false << true;
        QTest::newRow("integer 2") << QVariant(qlonglong(2)) << false << true;
        // The fallback is the opposite of the expected value here, so the row cannot pass by
        // falling back.
        QTest::newRow("real 0.0") << QVariant(0.0) << true << false;
        // Numbers and texts follow different rules: the integer 2 is true, but the text "2" is not
        // a known word and gives the fallback.
        QTest::newRow("text 2 gives fallback") << QVariant("2") << true << true;
        QTest::newRow("null gives fallback") << QVariant() << true << true;
        // An empty text is an answer, false, while a null in the row above is no answer and takes
        // the fallback.
        QTest::newRow("empty text is false") << QVariant("") << true << false;
        QTest::newRow("blanks are false") << QVariant("   ") << true << false;
        QTest::newRow("off") << QVariant("Off") << true << false;
    }
    void apiBool()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, fallback);
        QFETCH(bool, expected);
        QCOMPARE(parseApiBool(value, fallback), expected);
    }

    void cycle_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks") << QVariant("  ") << "";
        QTest::newRow("none") << QVariant() << "";
        QTest::newRow("0") << QVariant("0") << "";
        // A number can stand for a class level and gives its cycle, here 5 for Primaire. A number
        // that is not recognized, like 8, gives an empty text.
        QTest::newRow("5") << QVariant(" 5 ") << "Primaire";
        QTest::newRow("8") << QVariant("8") << "";
        QTest::newRow("PS") << QVariant("PS") << "Maternelle";
        // The name of a class leads to the cycle it belongs to.
        QTest::newRow("Terminale SM") << QVariant("Terminale SM") << "Lycée";
        QTest::newRow("supérieur") << QVariant("supérieur") << "Supérieur";
        QTest::newRow("enseignement supérieur") << QVariant("enseignement supérieur") << "Enseignement supérieur";
        // When a text names two cycles, the result is one of them: Maternelle here, Collège in the
        // next row.
        QTest::newRow("maternelle et primaire") << QVariant("maternelle et primaire") << "Maternelle";
        QTest::newRow("collège-lycée") << QVariant("collège-lycée") << "Collège";
        QTest::newRow("College") << QVariant("College") << "Collège";
        QTest::newRow("SECONDAIRE") << QVariant("SECONDAIRE") << "Secondaire";
        // An unknown word is not dropped but kept with a capital first letter, unlike an unknown
        // number.
        QTest::newRow("cp1") << QVariant("cp1") << "Cp1";
    }
    void cycle()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        // toString() would turn a missing value into an empty text, so the missing case is passed
        // on as nullopt to be tested by itself.
        const std::optional<QString> v = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        QCOMPARE(normalizePedagogicalCycle(v), expected);
    }

    void cycleTests()
    {
        QVERIFY(isLyceePedagogicalCycle(QStringLiteral("lycee")));
        // The test is wider than the name of the cycle: garderie counts as primaire too.
        QVERIFY(isPrimairePedagogicalCycle(QStringLiteral("garderie")));
        QVERIFY(!isPrimairePedagogicalCycle(QStringLiteral("Collège")));
    }

    void sessionCodes()
    {
        // The type is trimmed and lowered before it goes into the codes. The first ordinal takes
        // "er" and the others "eme".
        QCOMPARE(SectionSessionCodes::generate(QStringLiteral(" Trimetre "), 3),
                 (QStringList{"1er_trimetre", "2eme_trimetre", "3eme_trimetre"}));
        QVERIFY(SectionSessionCodes::generate(QStringLiteral(""), 3).isEmpty());
        // A count of zero, a blank type or missing arguments give an empty list and no error.
        QVERIFY(SectionSessionCodes::generate(QStringLiteral("mois"), 0).isEmpty());
        QVERIFY(SectionSessionCodes::generate(std::nullopt, std::nullopt).isEmpty());
        QCOMPARE(SectionSessionCodes::ordinalPrefix(0), QStringLiteral("0eme"));
        QCOMPARE(SectionSessionCodes::ordinalPrefix(10), QStringLiteral("10eme"));
        // A known code gives a translation key. One without a key, like 4eme_trimetre below, is
        // shown as it is with the underscore made a blank.
        QCOMPARE(SectionSessionCodes::labelFor(QStringLiteral("2eme_semetre")), QStringLiteral("notes_semester_2"));
        QCOMPARE(SectionSessionCodes::labelFor(QStringLiteral("4eme_trimetre")), QStringLiteral("4eme trimetre"));
        QVERIFY(SectionSessionCodes::isTranslationKey(QStringLiteral("1er_trimetre")));
        QVERIFY(!SectionSessionCodes::isTranslationKey(QStringLiteral("4eme_trimetre")));
    }

    void resolveSection()
    {
        // Each section covers one case: a class without codes, a whole cycle without a class, a
        // class id with blanks around it, and an empty class id, which counts as no class.
        const QList<Section> sections{
            section("Vide", "Primaire", QStringLiteral("12"), {}),
            section("Cycle", "primaire", std::nullopt, {"1er_trimetre"}),
            section("Classe 7", "Primaire", QStringLiteral(" 7 "), {"1er_semetre"}),
            section("Lycée", "Lycée", QString(), {"1er_semetre"}),
        };
        // The class wins over the cycle, although the section for the whole cycle comes earlier in
        // the list and fits as well.
        QCOMPARE(resolveSectionFor(QStringLiteral("7"), QStringLiteral("Primaire"), sections)->nom,
                 QStringLiteral("Classe 7"));
        // A class that no section names, or whose section has no codes, takes the cycle's.
        QCOMPARE(resolveSectionFor(QStringLiteral("99"), QStringLiteral("Primaire"), sections)->nom,
                 QStringLiteral("Cycle"));
        QCOMPARE(resolveSectionFor(QStringLiteral("12"), QStringLiteral("Primaire"), sections)->nom,
                 QStringLiteral("Cycle"));
        // Terminale is normalized to Lycée before the comparison, so no section needs to carry the
        // name typed.
        QCOMPARE(resolveSectionFor(std::nullopt, QStringLiteral("Terminale"), sections)->nom, QStringLiteral("Lycée"));
        // No section names class 1 and a blank cycle matches nothing, so there is no result.
        QVERIFY(!resolveSectionFor(QStringLiteral("1"), QStringLiteral(" "), sections));
        QVERIFY(!resolveSectionFor(QStringLiteral("1"), QStringLiteral("Collège"), sections));
    }

    void sectionConflicts()
    {
        // Two sections conflict when class, cycle and session type all agree after blanks and case
        // are ignored.
        QVERIFY(sectionsConflict(QStringLiteral("3"), QStringLiteral("Primaire"), QStringLiteral(" Trimestres "),
                                 QStringLiteral(" 3"), QStringLiteral("primaire"), QStringLiteral("trimestres")));
        // A section for one class and one for the whole cycle can stand side by side.
        QVERIFY(!sectionsConflict(QStringLiteral("3"), QStringLiteral("Primaire"), QStringLiteral("T"), std::nullopt,
                                  QStringLiteral("Primaire"), QStringLiteral("T")));
        // A missing class and an empty one are the same, and Terminale equals Lycée, so these two
        // collide.
        QVERIFY(sectionsConflict(std::nullopt, QStringLiteral("Lycée"), QStringLiteral("S"), QStringLiteral(""),
                                 QStringLiteral("Terminale"), QStringLiteral("s")));
    }

    void activeClasses()
    {
        QVERIFY(ClasseActiveFilter::isDeleted(QVariant("TRUE ")));
        // This flag is stricter than parseApiBool: the real 1.0 and the integer 2 do not mark a
        // deletion, the integer 1 does.
        QVERIFY(!ClasseActiveFilter::isDeleted(QVariant(1.0)));
        QVERIFY(!ClasseActiveFilter::isDeleted(QVariant(qlonglong(2))));
        QVERIFY(ClasseActiveFilter::isDeleted(QVariant(qlonglong(1))));
        // The list mixes a flag as number, a flag as text, an entry that is not a map and a map
        // without the flag.
        const QVariantList items{QVariantMap{{"id", 1}, {"is_deleted", 0}}, QVariantMap{{"id", 2}, {"is_deleted", "1"}},
                                 QVariant("x"), QVariantMap{{"id", 3}}};
        const QList<QVariantMap> active = ClasseActiveFilter::onlyActiveMaps(items);
        // Ids 1 and 3 stay, in their order: a map without the flag is active, and the entry that
        // is not a map is skipped.
        QCOMPARE(active.size(), 2);
        QCOMPARE(active.at(0).value("id").toInt(), 1);
        QCOMPARE(active.at(1).value("id").toInt(), 3);
    }

    void paymentModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("key");
        QTest::newRow("Orange Money") << "Orange Money" << "mobile_money";
        QTest::newRow("MoMo") << "MoMo" << "mobile_money";
        // Accents and case are folded, so the key is plain ASCII; "CASH" in the next row reaches
        // the same key.
        QTest::newRow("Espèces") << "Espèces" << "especes";
        QTest::newRow("cash") << "CASH" << "especes";
        QTest::newRow("Chèque") << "Chèque" << "cheque";
        QTest::newRow("bank transfer") << "Bank transfer" << "virement";
        QTest::newRow("Djomy") << "djomy" << "djomy";
        // A means of payment outside the known groups keeps its own words, joined by an
        // underscore.
        QTest::newRow("Carte bancaire") << "Carte bancaire" << "carte_bancaire";
        QTest::newRow("blanks") << "   " << "autre";
        // Nothing is left once the separators are gone, so it counts as blank. The word "unknown"
        // in the next row is sent to autre as well.
        QTest::newRow("underscores") << "___" << "autre";
        QTest::newRow("unknown") << "unknown" << "autre";
    }
    void paymentModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, key);
        QCOMPARE(normalizeFinancePaymentModeKey(mode), key);
    }

    void paymentModeLabels()
    {
        // Stands in for the translation tables and gives back the key itself when it has no text
        // for it.
        const TranslationLookup translate = [](const QString &key) {
            if (key == QLatin1String("finance_vue_ensemble_mode_especes"))
                return QStringLiteral("Espèces");
            if (key == QLatin1String("finance_vue_ensemble_mode_autre"))
                return QStringLiteral("Autre");
            return key;
        };
        QCOMPARE(financePaymentModeLabel(QStringLiteral("cash"), translate), QStringLiteral("Espèces"));
        // carte_bancaire has no translation in this lookup, so the label falls back to the text
        // received, trimmed, and not to the raw key.
        QCOMPARE(financePaymentModeLabel(QStringLiteral(" Carte bancaire "), translate), QStringLiteral("Carte bancaire"));
        QCOMPARE(financePaymentModeLabel(QStringLiteral(""), translate), QStringLiteral("Autre"));
    }
};

TAVELO_TEST(ValueNormalizationTest)
#include "value_normalization_test.moc"
