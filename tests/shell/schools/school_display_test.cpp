// How an establishment reads on the screens: the date of the details sheet
// in any time zone, the status classes, the switch dialog's monogram and the
// staff rules of the user lists.
#include "tests/support/test_registry.h"

#include "app/modules/schools/utils/school_display.h"
#include "app/modules/schools/utils/school_staff_rules.h"
#include "app/modules/schools/views/widgets/school_details_users_section.h"

#include <QTest>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>

using namespace app;

namespace {

// An invalid QVariant leaves statut as the School default, so an absent status and a blank one are
// two different inputs.
School statusSchool(const QVariant &statut)
{
    School s;
    if (statut.isValid())
        s.statut = statut.toString();
    return s;
}

// The first name can be set per user so that a test can tell name order from founder order.
User staffUser(qint64 id, const QString &label, const QString &prenom = QStringLiteral("Awa"))
{
    User u;
    u.id = id;
    u.prenom = prenom;
    u.nom = QStringLiteral("Diallo");
    u.roleLabel = label;
    return u;
}

// Runs `check` with the process in another time zone, then restores it.
template<class F>
void inTimeZone(const char *zone, F check)
{
    // Saved before the change, since the variable belongs to the whole process and other tests run
    // after this one.
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", zone);
    // Makes the C library read TZ again; changing the variable alone may leave the old zone in
    // use.
    tzset();
    // A failed QCOMPARE returns from the function it stands in, here the lambda, so the zone is
    // still restored below.
    check();
    if (before.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    tzset();
}

} // namespace

class SchoolDisplayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The record's own calendar fields, whatever the machine's zone.
    void dateTextKeepsTheRecordedFields_data()
    {
        // One zone level with UTC, one behind it and one ahead, so a conversion to local time in
        // either direction would change the text.
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("Conakry") << QByteArray("Africa/Conakry");
        QTest::newRow("New York") << QByteArray("America/New_York");
        QTest::newRow("Auckland") << QByteArray("Pacific/Auckland");
    }
    void dateTextKeepsTheRecordedFields()
    {
        QFETCH(QByteArray, zone);
        inTimeZone(zone.constData(), []() {
            const School school = School::fromMap({{QStringLiteral("nom"), QStringLiteral("Lycée Donka")},
                                                   {QStringLiteral("created_at"), QStringLiteral("2024-03-05T09:07:00Z")}});
            // The day has no leading zero, while hours and minutes keep theirs: 5 mars, 09:07.
            QCOMPARE(SchoolDisplay::dateText(school.createdAt, QStringLiteral("?")),
                     QStringLiteral("5 mars 2024 à 09:07"));
            // One minute before the year ends, a shift is plain to see: local time would read
            // 18:59 in New York, and 12:59 on 1 January 2024 in Auckland.
            const std::optional<PreciseDateTime> december = PreciseDateTime::parseIso(QStringLiteral("2023-12-31T23:59:00Z"));
            QCOMPARE(SchoolDisplay::dateText(december, QStringLiteral("?")), QStringLiteral("31 décembre 2023 à 23:59"));
        });
        // With no date the caller's own text comes back unchanged.
        QCOMPARE(SchoolDisplay::dateText(std::nullopt, QStringLiteral("Date inconnue")), QStringLiteral("Date inconnue"));
    }

    // "en_attente" and "refusee" as stored; blank is active; anything else
    // (spaced or capitalised known values too) inactive, yet activatable.
    void statusClasses_data()
    {
        QTest::addColumn<QVariant>("statut");
        // The enum travels as an int, cast in the rows and again in the test. QTEST needs the
        // column type to match the type of the value it compares.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("activatable");
        QTest::addColumn<QString>("sheet");
        using S = SchoolDisplay::Status;
        QTest::newRow("absent") << QVariant() << int(S::Active) << false << "active";
        QTest::newRow("blank") << QVariant("  ") << int(S::Active) << false << "active";
        // Spaces around "active" are ignored, but not around the other values: " en_attente" below
        // is Inactive, not Pending.
        QTest::newRow("active spaced") << QVariant(" active ") << int(S::Active) << false << "active";
        QTest::newRow("pending") << QVariant("en_attente") << int(S::Pending) << true << "en_attente";
        // The sheet value is not the status: whatever is not exactly "en_attente" or "refusee"
        // reads "active" there, even when the status is Inactive.
        QTest::newRow("pending spaced") << QVariant(" en_attente") << int(S::Inactive) << true << "active";
        QTest::newRow("refused") << QVariant("refusee") << int(S::Refused) << true << "refusee";
        QTest::newRow("refused in capitals") << QVariant("REFUSEE") << int(S::Inactive) << true << "active";
        QTest::newRow("unknown") << QVariant("inactive") << int(S::Inactive) << true << "active";
    }
    void statusClasses()
    {
        QFETCH(QVariant, statut);
        const School school = statusSchool(statut);
        QTEST(int(SchoolDisplay::statusOf(school)), "status");
        QTEST(SchoolDisplay::isActivatable(school), "activatable");
        QTEST(SchoolDisplay::sheetValue(school), "sheet");
    }

    void monogram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("monogram");
        // A single word gives its first two letters, or the one it has. Several words give the
        // initials of the first two, so a third is ignored. The result is in capitals.
        QTest::newRow("one letter") << "x" << "X";
        QTest::newRow("one word") << "donka" << "DO";
        QTest::newRow("two words") << "lycée donka" << "LD";
        // Leading and repeated spaces make no empty words: groupe and scolaire give GS.
        QTest::newRow("three words, spaced") << "  groupe   scolaire horizon " << "GS";
        QTest::newRow("blank") << "   " << "?";
    }
    void monogram()
    {
        QFETCH(QString, name);
        QTEST(SchoolDisplay::monogram(name), "monogram");
    }

    // The owner is a founder whatever his label, listed once, founders first;
    // teachers and the platform's own accounts are not staff.
    void staffRowsKeepFoundersAndAdministrators()
    {
        // Five entries go in and three rows come out. The teacher (4) is dropped, the two entries
        // with id 2 become one, and the owner (9) and the founder (3) come before the
        // administrator (2). Binta sorts before Yaya by name, so this order shows that founders
        // come first.
        User teacher = staffUser(4, QStringLiteral("enseignant"), QStringLiteral("Zoé"));
        User admin = staffUser(2, QStringLiteral(" Administrateur "), QStringLiteral("Binta"));
        User founder = staffUser(3, QStringLiteral("fondateur"), QStringLiteral("Yaya"));
        User ownerAdmin = staffUser(9, QStringLiteral("admin"), QStringLiteral("Alpha"));
        // Same id as admin with another label. The later entry wins, so the single row for id 2
        // carries "superadmin".
        User again = staffUser(2, QStringLiteral("superadmin"), QStringLiteral("Binta"));
        const QList<SchoolDetailsUsersSection::Row> rows =
            SchoolDetailsUsersSection::staffRows({teacher, admin, founder, ownerAdmin, again}, 9);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).user.id, std::optional<qint64>(9));
        // The owner carries both marks: founder through the id 9 given to staffRows(), admin
        // through his label.
        QVERIFY(rows.at(0).fondateur && rows.at(0).admin);
        QCOMPARE(rows.at(1).user.id, std::optional<qint64>(3));
        QCOMPARE(rows.at(2).user.id, std::optional<qint64>(2));
        QCOMPARE(rows.at(2).user.roleLabel, std::optional<QString>(QStringLiteral("superadmin")));
        // The label is matched despite the spaces around it, as " Administrateur " is above.
        QVERIFY(SchoolStaffRules::isPlatform(staffUser(5, QStringLiteral(" Brindel "))));
        // By label alone this user is no founder; only the owner id makes him one in the rows.
        QVERIFY(!SchoolStaffRules::isFondateur(ownerAdmin));
    }
};

TAVELO_TEST(SchoolDisplayTest)

#include "school_display_test.moc"
