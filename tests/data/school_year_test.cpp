// Establishment and academic-year records.
#include "app/data/models/annee.h"
#include "app/data/models/annee_calendar_info.h"
#include "app/utils/json_reader.h"
#include "app/data/models/school.h"
#include "tests/data/model_test_helpers.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;
using modeltest::obj;

// Pins, for School and Annee, which of two keys wins, which odd values turn into an empty field or
// a default, and which ones raise json::FormatError.
class SchoolYearTest : public QObject
{
    Q_OBJECT

private slots:
    void schoolReadsOlderKeysAndFounder()
    {
        // With no "nom" or "adresse", the English keys fill those fields. The "user" text is not a
        // number, so the owner's id comes from the founder object, and "34" is converted to 34.
        const School s = School::fromMap(obj(R"({"name": "Donka", "address": "Conakry", "id": "12",
            "user": "abc", "fondateur": {"id": "34"}, "avance_scolarite": 2, "typeEcole": "superieur"})"));
        QCOMPARE(s.nom, QStringLiteral("Donka"));
        QCOMPARE(s.adresse, QStringLiteral("Conakry"));
        QCOMPARE(*s.id, 12);
        QCOMPARE(*s.userId, 34);
        QCOMPARE(*s.avanceScolarite, 2.0);
        QCOMPARE(s.typeEcole, std::optional<SchoolType>(SchoolType::superieur));

        // When both keys are present "nom" wins over "name". A founder given as bare text instead
        // of an object yields no owner, "deux" yields no amount, and the capital in "Superieur" is
        // enough to miss the match, which gives preUniversitaire rather than an empty type.
        const School both = School::fromMap(obj(R"({"nom": "A", "name": "B", "fondateur": "9",
            "avance_scolarite": "deux", "typeEcole": "Superieur"})"));
        QCOMPARE(both.nom, QStringLiteral("A"));
        QVERIFY(!both.userId);
        QVERIFY(!both.avanceScolarite);
        QCOMPARE(both.typeEcole, std::optional<SchoolType>(SchoolType::preUniversitaire));
        // A fractional id is dropped, neither cut to 4 nor raised as an error.
        QVERIFY(!School::fromMap({{"id", 4.5}}).id);
    }

    void schoolStatus_data()
    {
        QTest::addColumn<QVariant>("statut");
        QTest::addColumn<bool>("validated");
        QTest::addColumn<bool>("pending");
        // No status, or a blank one, counts as validated.
        QTest::newRow("none") << QVariant() << true << false;
        QTest::newRow("blank") << QVariant("  ") << true << false;
        QTest::newRow("active") << QVariant("active") << true << false;
        // The comparison is case-sensitive: "Active" is neither validated nor pending.
        QTest::newRow("Active") << QVariant("Active") << false << false;
        QTest::newRow("en_attente") << QVariant("en_attente") << false << true;
        // A refused establishment fails both checks, so "not validated" must not be read as
        // "pending".
        QTest::newRow("refusee") << QVariant("refusee") << false << false;
    }
    void schoolStatus()
    {
        QFETCH(QVariant, statut);
        QFETCH(bool, validated);
        QFETCH(bool, pending);
        const School s = School::fromMap({{"statut", statut}});
        QCOMPARE(s.isValidatedSchool(), validated);
        QCOMPARE(s.isPendingSchool(), pending);
    }

    void schoolMapRoundTripKeepsFlags()
    {
        // The id is beyond 2^53, where a double can no longer hold every whole number, and the
        // date ends in a single microsecond. Either would come back changed if a step of the round
        // trip went through a less precise type.
        School s = School::fromMap(obj(R"({"id": -173456789012345678, "nom": "Donka", "isActive": false,
            "isDeleted": true, "created_at": "2024-03-04T05:06:07.000001"})"));
        QCOMPARE(*s.isActive, false);
        const School back = School::fromMap(modeltest::throughText(s.toJson()));
        QCOMPARE(*back.id, Q_INT64_C(-173456789012345678));
        QCOMPARE(back.isActive, std::optional<bool>(false));
        QCOMPARE(back.isDeleted, std::optional<bool>(true));
        QCOMPARE(back.createdAt, s.createdAt);
        // Local rows carry the flags as 0/1.
        QCOMPARE(School::fromMap({{"is_active", 0}}).isActive, std::optional<bool>(false));
        // A missing flag means active, so a map that says nothing about it does not disable the
        // establishment.
        QCOMPARE(School::fromMap({}).isActive, std::optional<bool>(true));
        // A list cannot be read as a flag. It raises an error instead of falling back to the
        // default of true.
        QVERIFY_THROWS_EXCEPTION(json::FormatError, School::fromMap({{"isActive", QVariantList{}}}));
    }

    void schoolCopyWith()
    {
        School s = School::fromMap(obj(R"({"nom": "A", "devise": "Travail", "logo": "l.png"})"));
        // The trailing braces name only the optional fields to change. The motto and logo are not
        // among them and must come over from the source record.
        const School c = s.copyWith("B", "Adr", "620000000", "e@x.gn", PreciseDateTime::now(),
                                    {.ire = QStringLiteral("IRE Conakry")});
        QCOMPARE(c.nom, QStringLiteral("B"));
        QCOMPARE(*c.devise, QStringLiteral("Travail"));
        QCOMPARE(*c.ire, QStringLiteral("IRE Conakry"));
        QCOMPARE(*c.logo, QStringLiteral("l.png"));
    }

    void schoolLenientDate()
    {
        // A number is taken as seconds since the epoch, fraction included: 1.5 becomes 1500
        // milliseconds.
        QCOMPARE(School::parseDateTime(QVariant(1.5))->toMillisecondsSinceEpoch(), 1500);
        // Blank or unreadable text gives an empty result and no exception.
        QVERIFY(!School::parseDateTime(QVariant("  ")));
        QVERIFY(!School::parseDateTime(QVariant("hier")));
    }

    void anneeDefaults()
    {
        const Annee a = Annee::fromMap({});
        QVERIFY(!a.id);
        QCOMPARE(a.anneeEnCours, QString());
        // Unlike id, schoolId is present and holds an empty text, so testing it for presence does
        // not tell whether a school was given.
        QCOMPARE(*a.schoolId, QString());
        // With nothing given, payment is monthly and the instalment count is 3, but the list of
        // percentages stays empty.
        QCOMPARE(a.modalitePaiement, QStringLiteral("mois"));
        QCOMPARE(a.nombreTranches, 3);
        QVERIFY(a.selectedMonths.isEmpty() && a.pourcentagesTranches.isEmpty());
    }

    void anneeListsAndKinds()
    {
        // The months may come as an object of flags, of which only the true ones are kept: two out
        // of three here. In the percentages the text "35.5" is converted, while "x" becomes 0.0
        // and keeps its place, so later entries do not shift. The snake_case payment key wins over
        // the camelCase one.
        const Annee a = Annee::fromMap(obj(R"({"selectedMonths": {"Octobre": true, "Novembre": false,
            "Septembre": true}, "pourcentages_tranches": [40, "35.5", "x"], "modalite_paiement": "tranche",
            "modalitePaiement": "mois"})"));
        QCOMPARE(a.selectedMonths.size(), 2);
        QVERIFY(a.selectedMonths.contains("Octobre") && a.selectedMonths.contains("Septembre"));
        QCOMPARE(a.pourcentagesTranches, (QList<double>{40.0, 35.5, 0.0}));
        QCOMPARE(a.modalitePaiement, QStringLiteral("tranche"));
        // Year ids are text. A number is refused rather than converted, and so is a number among
        // the month names.
        QVERIFY_THROWS_EXCEPTION(json::FormatError, Annee::fromMap(obj(R"({"id": 5})")));
        QVERIFY_THROWS_EXCEPTION(json::FormatError, Annee::fromMap(obj(R"({"selectedMonths": ["Mai", 3]})")));
    }

    void anneeRoundTrip()
    {
        Annee a;
        a.id = QStringLiteral("9");
        a.anneePrecedente = QStringLiteral("2023");
        a.anneeEnCours = QStringLiteral("2024");
        a.isCurrent = true;
        a.selectedMonths = {QStringLiteral("Octobre"), QStringLiteral("Novembre")};
        a.modalitePaiement = QStringLiteral("tranche");
        a.nombreTranches = 2;
        a.pourcentagesTranches = {60.0, 40.0};
        a.createdAt = *PreciseDateTime::parseIso(QStringLiteral("2024-09-01T08:00:00.123456"));
        // The written form has to use keys and types that fromMap accepts, above all a text id and
        // a plain list of months.
        const Annee back = Annee::fromMap(modeltest::throughText(a.toJson()));
        QCOMPARE(*back.id, QStringLiteral("9"));
        QCOMPARE(back.selectedMonths, a.selectedMonths);
        QCOMPARE(back.pourcentagesTranches, a.pourcentagesTranches);
        QCOMPARE(back.nombreTranches, 2);
        QVERIFY(back.isCurrent);
        QCOMPARE(back.createdAt, a.createdAt);
        // The test never assigned schoolId, yet after reading it is present and empty, as with an
        // empty map.
        QCOMPARE(*back.schoolId, QString());
    }

    void calendarReference()
    {
        QCOMPARE((AnneeCalendarInfo{1, 2023, 2024}).displayName(), QStringLiteral("2023-2024"));
        // Zero years get no special text: the two years are simply joined by a hyphen.
        QCOMPARE(AnneeCalendarInfo{}.displayName(), QStringLiteral("0-0"));
    }
};

TAVELO_TEST(SchoolYearTest)
#include "school_year_test.moc"
