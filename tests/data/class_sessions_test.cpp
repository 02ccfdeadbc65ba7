// The sessions of a class and the order its subjects are shown in: the
// canonical session codes, the section that applies, the defaults of a
// cycle, the groups in display order, and the section presets.
#include "tests/support/test_registry.h"

#include "app/data/models/section.h"
#include "app/data/section_resolution.h"
#include "app/utils/section_session_codes.h"

#include <QTest>

using namespace app;

namespace {

// A null session pointer leaves the session at its default, which is how a subject without a
// session is made. The matiere reference is set whatever the arguments are, and namesOf relies on
// that.
MatiereClasse subjectIn(const char *session, const char *nom, std::optional<qint64> ordre = std::nullopt)
{
    MatiereClasse m;
    if (session)
        m.session = QString::fromUtf8(session);
    MatiereRef ref;
    ref.nom = QString::fromUtf8(nom);
    m.matiere = ref;
    m.ordre = ordre;
    return m;
}

// Builds by position, with fixed text in the first two arguments and the last, so the sections of
// a test differ just in cycle, class, code and count. A classeId of nullopt makes a section for
// the whole cycle; an id ties it to that class.
Section sectionOf(const char *cycle, std::optional<QString> classeId, const char *code, qint64 count)
{
    return Section(QStringLiteral("1"), QStringLiteral("S"), QString::fromUtf8(cycle), QString::fromUtf8(code), count,
                   std::nullopt, std::move(classeId), std::nullopt, QStringLiteral("7"));
}

// Keeps the order of the groups, so one comparison checks both which groups exist and where they
// stand.
QStringList keysOf(const QList<MatieresOfSession> &groups)
{
    QStringList keys;
    for (const MatieresOfSession &g : groups)
        keys << g.key;
    return keys;
}

// Dereferences matiere without a test, so it may be given only subjects that have one, as those
// from subjectIn do.
QStringList namesOf(const QList<MatiereClasse> &matieres)
{
    QStringList names;
    for (const MatiereClasse &m : matieres)
        names << m.matiere->nom;
    return names;
}

// The expected codes come from generate itself. The rows that use them therefore check which
// section was picked; the spelling of the codes is checked in presetsGiveTheirSessionCodes.
QStringList monthly()
{
    return SectionSessionCodes::generate(QStringLiteral("mensuel"), 12);
}

} // namespace

// Qt Test finds the slots through the meta-object and runs a test once for each row of the slot
// that has the same name plus "_data". Renaming one of the two without the other breaks the pair.
class ClassSessionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sessionTextsAreComparedCanonical_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("canonical");
        // Canonical text has no capitals and drops the s of "trimestre": "1er_Trimestre" becomes
        // "1er_trimetre". Semesters follow the same rule.
        QTest::newRow("trimester with an s") << "1er_Trimestre" << "1er_trimetre";
        QTest::newRow("capitals and blanks") << "  2EME_TRIMESTRE " << "2eme_trimetre";
        QTest::newRow("semester") << "1ER_SEMESTRE" << "1er_semetre";
        QTest::newRow("year accented") << "Année" << "annee";
        // The school year is a synonym and not just a spelling: "annee_scolaire" ends as "annee",
        // with or without the accent.
        QTest::newRow("school year") << "annee_scolaire" << "annee";
        QTest::newRow("school year accented") << "année_scolaire" << "annee";
        QTest::newRow("a section's code") << "2eme_Mensuel" << "2eme_mensuel";
        QTest::newRow("blank") << "   " << "";
    }
    void sessionTextsAreComparedCanonical()
    {
        QFETCH(QString, written);
        QFETCH(QString, canonical);
        QCOMPARE(SectionSessionCodes::normalize(written), canonical);
        // The blank row expects false although both sides normalize to the same empty text: two
        // missing sessions do not count as the same session.
        QCOMPARE(SectionSessionCodes::sameSession(written, canonical), !canonical.isEmpty());
    }

    // "annee" first, then the section that applies (the class's own, else
    // the cycle's), else the cycle's own sessions.
    void sessionsOfAClass_data()
    {
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<QString>("classeId");
        QTest::addColumn<QList<Section>>("sections");
        QTest::addColumn<QStringList>("sessions");
        const QStringList trimesters{"1er_trimetre", "2eme_trimetre", "3eme_trimetre"};
        const QStringList semesters{"1er_semetre", "2eme_semetre"};
        // With no section at all the cycle decides: Primaire gets three trimesters, so four
        // entries with "annee", while the two rows below get two semesters.
        QTest::newRow("primary without a section") << "Primaire" << "5" << QList<Section>{}
                                                   << QStringList{"annee"} + trimesters;
        QTest::newRow("maternelle: semesters") << "Maternelle" << "5" << QList<Section>{}
                                               << QStringList{"annee"} + semesters;
        QTest::newRow("lycee") << "Lycée" << "5" << QList<Section>{} << QStringList{"annee"} + semesters;
        // The cycle's section stands first in the list and the class's own second, so taking the
        // first one that fits would give four periods here instead of twelve months.
        QTest::newRow("monthly section of the class")
            << "Primaire" << "5"
            << QList<Section>{sectionOf("Primaire", std::nullopt, "periode", 4),
                              sectionOf("Primaire", QStringLiteral("5"), "mensuel", 12)}
            << QStringList{"annee"} + monthly();
        // The mirror case: the first section belongs to class 5 and must be passed over for class
        // 6, which leaves the cycle's four periods.
        QTest::newRow("the cycle's section for another class")
            << "Primaire" << "6"
            << QList<Section>{sectionOf("Primaire", QStringLiteral("5"), "mensuel", 12),
                              sectionOf("Primaire", std::nullopt, "periode", 4)}
            << QStringList{"annee", "1er_periode", "2eme_periode", "3eme_periode", "4eme_periode"};
        // A section without a class still needs the same cycle. Collège therefore falls back to
        // its two semesters.
        QTest::newRow("a section of another cycle does not apply")
            << "Collège" << "5" << QList<Section>{sectionOf("Primaire", std::nullopt, "mensuel", 12)}
            << QStringList{"annee"} + semesters;
    }
    void sessionsOfAClass()
    {
        QFETCH(QString, cycle);
        QFETCH(QString, classeId);
        QFETCH(QList<Section>, sections);
        QFETCH(QStringList, sessions);
        QCOMPARE(sessionsForClass(classeId, cycle, sections), sessions);
        // The default session depends on the cycle alone. The row with a monthly section still
        // expects "1er_trimetre", a code its session list does not hold.
        QCOMPARE(SectionSessionCodes::defaultSession(cycle),
                 cycle == QLatin1String("Primaire") ? QStringLiteral("1er_trimetre") : QStringLiteral("1er_semetre"));
    }

    // The class's sessions that hold subjects in their order, then sessions
    // it does not list as they came, the subjects without a session last;
    // within a session by order, then by name without case.
    void subjectsAreGroupedInSessionOrder()
    {
        const QStringList primaire = sessionsForClass(QStringLiteral("5"), QStringLiteral("Primaire"), {});
        // The input is out of order on purpose: the subject without a session comes first, and the
        // first trimester is written in two spellings that must land in one group.
        const QList<MatiereClasse> subjects{subjectIn(nullptr, "Dessin"),
                                            subjectIn("3eme_trimetre", "Chant"),
                                            subjectIn("Code_Inconnu", "Éveil"),
                                            subjectIn("1er_Trimestre", "biologie", 1),
                                            subjectIn("annee", "Sport"),
                                            subjectIn("1er_trimetre", "Anglais", 1),
                                            subjectIn("1er_trimetre", "Calcul", 0),
                                            subjectIn("1er_trimetre", "Lecture")};
        const QList<MatieresOfSession> groups = groupMatieresBySession(subjects, primaire);
        // The second trimester is among the sessions but holds no subject, so it has no group. The
        // unknown code is kept as a group, under its canonical lower-case key.
        QCOMPARE(keysOf(groups), (QStringList{"annee", "1er_trimetre", "3eme_trimetre", "code_inconnu",
                                              SectionSessionCodes::kWithoutSession}));
        // Lecture has no order yet stands before the subjects of order 1. Counted as 0 it ties
        // with Calcul, and the name decides; Anglais and biologie tie at 1 in the same way.
        QCOMPARE(namesOf(groups.at(1).matieres), (QStringList{"Calcul", "Lecture", "Anglais", "biologie"}));

        // A monthly section: its codes order the groups; a trimester it does
        // not list comes after them.
        const QList<Section> sections{sectionOf("Primaire", QStringLiteral("5"), "mensuel", 12)};
        const QList<MatiereClasse> monthlySubjects{subjectIn("1er_trimetre", "Histoire"),
                                                   subjectIn("12eme_mensuel", "Chant"),
                                                   subjectIn("2eme_Mensuel", "Calcul")};
        // The second month comes before the twelfth because groups follow the position in the
        // session list. Sorted as text, "12eme_mensuel" would come first.
        QCOMPARE(keysOf(groupMatieresBySession(monthlySubjects,
                                               sessionsForClass(QStringLiteral("5"), QStringLiteral("Primaire"),
                                                                sections))),
                 (QStringList{"2eme_mensuel", "12eme_mensuel", "1er_trimetre"}));
    }

    void presetsGiveTheirSessionCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("presetNom");
        QTest::addColumn<int>("sessions");
        QTest::newRow("monthly by code") << "mensuel" << "" << "Mensuel" << 12;
        // With a blank code the name is used, whatever its outer blanks and capitals.
        QTest::newRow("periods by name") << "" << "  périodiques " << "Périodiques" << 4;
        QTest::newRow("trimesters in capitals") << " TRIMETRE " << "" << "Trimestre" << 3;
        // The code decides before the name: "Bimestre" matches no preset, as the next row shows,
        // and does no harm here.
        QTest::newRow("semesters") << "semetre" << "Bimestre" << "Semestre" << 2;
        QTest::newRow("no preset") << "bimestre" << "Bimestre" << "" << 0;
    }
    void presetsGiveTheirSessionCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, nom);
        QFETCH(QString, presetNom);
        QFETCH(int, sessions);
        const auto preset = SectionSessionCodes::presetFor(code, nom);
        // An empty presetNom in a row stands for "no preset expected".
        QCOMPARE(preset.has_value(), !presetNom.isEmpty());
        // The lines below dereference preset, so the row without one has to stop here; its session
        // count of 0 is not compared.
        if (!preset)
            return;
        QCOMPARE(preset->nom, presetNom);
        QCOMPARE(preset->sessions, sessions);
        const QStringList codes = SectionSessionCodes::generate(preset->code, preset->sessions);
        // QCOMPARE leaves the test when it fails, so first() and last() are not reached with an
        // empty list when a preset was expected to give codes.
        QCOMPARE(codes.size(), sessions);
        // The first code takes "1er_" and the last its number with "eme_": twelve months run from
        // "1er_mensuel" to "12eme_mensuel".
        QCOMPARE(codes.first(), QStringLiteral("1er_") + preset->code);
        QCOMPARE(codes.last(), QString::number(sessions) + QStringLiteral("eme_") + preset->code);
    }

    // No sessions, a blank code: no codes at all.
    void noSessionsGiveNoCodes()
    {
        QVERIFY(SectionSessionCodes::generate(QStringLiteral("mensuel"), 0).isEmpty());
        QVERIFY(SectionSessionCodes::generate(QStringLiteral("  "), 3).isEmpty());
        QVERIFY(SectionSessionCodes::generate(QStringLiteral("mensuel"), std::nullopt).isEmpty());
        // generate trims and lowers the code but keeps its s, so "1er_trimestre" is not the
        // canonical "1er_trimetre". Generated codes have to be matched through normalize or
        // sameSession, not as plain text.
        QCOMPARE(SectionSessionCodes::generate(QStringLiteral(" Trimestre "), 3),
                 (QStringList{"1er_trimestre", "2eme_trimestre", "3eme_trimestre"}));
    }
};

TAVELO_TEST(ClassSessionsTest)
#include "class_sessions_test.moc"
