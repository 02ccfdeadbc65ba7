/*
 * Checks how the stored status of a School drives three decisions: its rank in the list, whether a
 * status filter keeps it, and whether choosing a status sends a change. A data table holds one row
 * per stored value, and the test body puts all three questions to the same record, so a change to
 * one rule shows up beside the others. Two more tests cover the sort built on that rank and the
 * refusal reason's trip through the map form.
 */
#include "tests/support/test_registry.h"

#include "app/data/models/school.h"

#include <QTest>

using app::School;

namespace {

// Sets the fields directly instead of going through fromMap, so the status reaches the rules
// exactly as given, blanks included.
School schoolWith(std::optional<QString> statut, const QString &nom = QStringLiteral("École"))
{
    School s;
    s.nom = nom;
    s.statut = std::move(statut);
    return s;
}

} // namespace

// QTest needs the type registered to use it as a column and give it back through QFETCH. The macro
// specializes a Qt template, so it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

// The status rules the list, its filter and the status change share.
class SchoolStatusRulesTest : public QObject {
    Q_OBJECT

private slots:
    void statusRulesOfOneEstablishment_data()
    {
        QTest::addColumn<std::optional<QString>>("statut");
        QTest::addColumn<int>("rank");
        // Kept by the filters "active", "en_attente", "refusee".
        QTest::addColumn<QList<bool>>("kept");
        // Choosing "active", "en_attente", "refusee" sends a change.
        QTest::addColumn<QList<bool>>("sends");
        const std::optional<QString> none;
        // Rank 0 puts waiting establishments first. Both lists follow the order active,
        // en_attente, refusee: only the second filter keeps this row, and only choosing the status
        // it already has sends nothing.
        QTest::newRow("awaiting") << std::optional<QString>(QStringLiteral("en_attente")) << 0
                                  << QList<bool>{false, true, false} << QList<bool>{true, false, true};
        // A missing status counts as active throughout: the "active" filter keeps it and choosing
        // "active" sends nothing.
        QTest::newRow("none") << none << 1 << QList<bool>{true, false, false} << QList<bool>{false, true, true};
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  ")) << 1
                               << QList<bool>{true, false, false} << QList<bool>{false, true, true};
        QTest::newRow("active") << std::optional<QString>(QStringLiteral("active")) << 1
                                << QList<bool>{true, false, false} << QList<bool>{false, true, true};
        QTest::newRow("refused") << std::optional<QString>(QStringLiteral("refusee")) << 2
                                 << QList<bool>{false, false, true} << QList<bool>{true, true, false};
        // Compared as stored: only exact values match the two exact
        // filters, and an unknown status can be made "active".
        QTest::newRow("unknown") << std::optional<QString>(QStringLiteral("suspendue")) << 1
                                 << QList<bool>{false, false, false} << QList<bool>{true, true, true};
        // The leading space costs this value rank 0: it sorts with the ordinary ones.
        QTest::newRow("awaiting with a space") << std::optional<QString>(QStringLiteral(" en_attente")) << 1
                                               << QList<bool>{false, false, false} << QList<bool>{true, true, true};
        // Here the two rules part: the "active" filter accepts the padded value, yet choosing
        // "active" still sends a change.
        QTest::newRow("active with spaces") << std::optional<QString>(QStringLiteral(" active ")) << 1
                                            << QList<bool>{true, false, false} << QList<bool>{true, true, true};
    }
    void statusRulesOfOneEstablishment()
    {
        QFETCH(std::optional<QString>, statut);
        QFETCH(int, rank);
        QFETCH(QList<bool>, kept);
        QFETCH(QList<bool>, sends);
        const School school = schoolWith(statut);
        QCOMPARE(school.statusRank(), rank);
        // The order must match the one used in the kept and sends lists, as all three are read
        // with the same index.
        const QStringList values{QStringLiteral("active"), QStringLiteral("en_attente"), QStringLiteral("refusee")};
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(school.matchesStatutFilter(values.at(i)), kept.at(i));
            QCOMPARE(school.statutChangeSends(values.at(i)), sends.at(i));
        }
        // No filter, or one outside the three, keeps everything.
        QVERIFY(school.matchesStatutFilter(std::nullopt));
        QVERIFY(school.matchesStatutFilter(QStringLiteral("autre")));
    }

    void sortsByRankThenNameByCodeUnit()
    {
        // The ranks are 2, 1, 1, 0, 1 in this order. Gamma therefore comes first and Alpha last
        // despite its name, and only the three of rank 1 are ordered by name: Z (0x5A), b (0x62),
        // É (0xC9).
        QList<School> list{schoolWith(QStringLiteral("refusee"), QStringLiteral("Alpha")),
                           schoolWith(std::nullopt, QStringLiteral("beta")),
                           schoolWith(QStringLiteral("active"), QStringLiteral("Zeta")),
                           schoolWith(QStringLiteral("en_attente"), QStringLiteral("Gamma")),
                           schoolWith(QStringLiteral("suspendue"), QStringLiteral("École"))};
        std::stable_sort(list.begin(), list.end(), &School::sortsBefore);
        QStringList names;
        for (const School &s : list)
            names << s.nom;
        // Upper case before lower case, accented letters after both.
        QCOMPARE(names, (QStringList{"Gamma", "Zeta", "beta", "École", "Alpha"}));
    }

    void refusalReasonTravels()
    {
        const School school = School::fromMap({{QStringLiteral("id"), 4},
                                               {QStringLiteral("nom"), QStringLiteral("Lycée")},
                                               {QStringLiteral("statut"), QStringLiteral("refusee")},
                                               {QStringLiteral("motif_refus"), QStringLiteral("Dossier incomplet")}});
        QCOMPARE(school.motifRefus, std::optional<QString>(QStringLiteral("Dossier incomplet")));
        // The second reading starts from toMap, so it fails if the reason is not written, or is
        // written under a key fromMap does not read.
        QCOMPARE(School::fromMap(school.toMap()).motifRefus, school.motifRefus);
    }
};

TAVELO_TEST(SchoolStatusRulesTest)
#include "school_status_rules_test.moc"
