// The enrolment list's and details page's plain rules: key figures, card
// columns, the paging range, the photo addresses (with the origin rule),
// the texts of a row, the class choices of a cycle, the sort pairs, and the
// details page's amounts, dates and paid months.
#include "tests/support/test_registry.h"

#include "app/modules/inscriptions/views/inscription_detail_formats.h"
#include "app/modules/inscriptions/views/inscription_list_rules.h"

#include <QTest>

using namespace app;

namespace inscription_list_rules_test {

// Builds a row that holds nothing but a nested classe map, the part of a row that the class count
// in keyFigures depends on.
QVariantMap rowOfClass(const QVariant &classeId)
{
    QVariantMap classe;
    // The test is isValid and not isNull: QVariant(QString()) is null but still valid, so it is
    // stored as an empty id, while QVariant() leaves the map without an id key. keyFigures needs
    // both forms.
    if (classeId.isValid())
        classe.insert(QStringLiteral("id"), classeId);
    // The classe key is there even when its map is empty, so a row without a class id still
    // differs from the bare QVariantMap{} used further down.
    return {{QStringLiteral("classe"), classe}};
}

// Has no trailing slash, because the expected addresses append "/storage/..." straight to it.
const QString kOrigin = QStringLiteral("https://ecole.example.org");


// QTest runs each private slot as a test function, and a slot named x_data feeds x once per row.
// The rules are called as static functions on values built in the slot, so no slot depends on
// another having run before it.
class InscriptionListRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyFigures()
    {
        QVariantList rows;
        // i % 3 + 1 runs through 1, 2, 3, so the fifteen rows hold three distinct classes with
        // five rows each.
        for (int i = 0; i < 15; ++i)
            rows << rowOfClass(i % 3 + 1);
        InscriptionListRules::Stats s = InscriptionListRules::stats(rows, 120);
        QCOMPARE(s.filtered, 15);
        QCOMPARE(s.classes, 3);
        // filteredPct is a fraction despite its name: 15 / 120 = 0.125, which times 100 gives
        // 12.5. Comparing the text with one decimal keeps binary rounding out of the check.
        QCOMPARE(QString::number(s.filteredPct * 100, 'f', 1), QStringLiteral("12.5"));
        // No total: 0 %, not a division by zero.
        s = InscriptionListRules::stats(rows, 0);
        QCOMPARE(s.filteredPct, 0.0);
        // Missing or empty class ids do not count; the same class counts once.
        const QVariantList odd{rowOfClass(QVariant()), rowOfClass(QString()), rowOfClass(7), rowOfClass(QStringLiteral("7")),
                               QVariant(QStringLiteral("not a map")), QVariantMap{}};
        // Of the six entries only the number 7 and the text "7" give a usable id, and they are the
        // same class, hence one class. The filtered figure is the plain length of the list, so the
        // string and the empty map count too.
        s = InscriptionListRules::stats(odd, 6);
        QCOMPARE(s.classes, 1);
        QCOMPARE(s.filtered, 6);
    }

    void activeFilters()
    {
        // A search of blanks alone is no active filter, so the text must be trimmed before it is
        // counted.
        QCOMPARE(InscriptionListRules::activeFiltersCount(QStringLiteral("   "), std::nullopt, std::nullopt, std::nullopt), 0);
        QCOMPARE(InscriptionListRules::activeFiltersCount(QStringLiteral("ab"), QStringLiteral("Lycée"), 3, 4), 4);
        QCOMPARE(InscriptionListRules::activeFiltersCount({}, std::nullopt, std::nullopt, 4), 1);
    }

    void cardColumns_data()
    {
        // The column names and types must match the QFETCH calls in cardColumns, since QTest looks
        // them up by name at run time.
        QTest::addColumn<double>("available");
        QTest::addColumn<int>("columns");
        QTest::newRow("300") << 300.0 << 1;
        QTest::newRow("615") << 615.0 << 1;
        // 615 and 616 pin the exact width at which a second column fits. 1232 is twice 616 yet
        // gives three columns, so the count is not simply the width divided by 616.
        QTest::newRow("616") << 616.0 << 2;
        QTest::newRow("1232") << 1232.0 << 3;
        // The count is bounded: in proportion to 1232 giving three columns, 20000 would give about
        // 48, but 8 is expected.
        QTest::newRow("very wide") << 20000.0 << 8;
    }
    void cardColumns()
    {
        QFETCH(double, available);
        QFETCH(int, columns);
        QCOMPARE(InscriptionListRules::cardColumns(available), columns);
    }

    void windowClasses()
    {
        // Takes the width of the window, not the room left for the cards. The result agrees with
        // cardColumns_data: 1280 less an inset of 24 on both sides is 1232, which gives three
        // columns there.
        QCOMPARE(InscriptionListRules::cardColumnsForWindow(1280), 3);
        // The limits differ in which side they include. 600 still forces cards, but isNarrow
        // already ends at 599, so a window of exactly 600 shows cards without being narrow.
        // Changing a < into a <= breaks one of these pairs.
        QVERIFY(InscriptionListRules::forcesCards(600));
        QVERIFY(!InscriptionListRules::forcesCards(601));
        QVERIFY(!InscriptionListRules::isWideTable(1024));
        QVERIFY(InscriptionListRules::isWideTable(1025));
        // The inset doubles at 600, the same width at which isNarrow turns false.
        QCOMPARE(InscriptionListRules::cardSideInset(599), 12);
        QCOMPARE(InscriptionListRules::cardSideInset(600), 24);
        QCOMPARE(InscriptionListRules::cardRise(999), 24);
        QCOMPARE(InscriptionListRules::cardRise(1000), 50);
        QVERIFY(InscriptionListRules::isNarrow(599));
        QVERIFY(!InscriptionListRules::isNarrow(600));
        QVERIFY(InscriptionListRules::isCompactPanel(719));
        QVERIFY(!InscriptionListRules::isCompactPanel(720));
        QVERIFY(InscriptionListRules::isWidePanel(1100));
    }

    void pageRange_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // An empty list reads 0 to 0; the general formula would start at 1 and give 1 to 0.
        QTest::newRow("empty") << 1 << 0 << 0 << 0;
        // Page 3 starts at (3 - 1) * 15 + 1 = 31, and its end, 3 * 15 = 45, is cut to the total of
        // 40.
        QTest::newRow("page 3 of 40") << 3 << 40 << 31 << 40;
        QTest::newRow("page 1 of 40") << 1 << 40 << 1 << 15;
        // The total is an exact multiple of the page size, so the last page is full and ends at
        // 30.
        QTest::newRow("page 2 of 30") << 2 << 30 << 16 << 30;
    }
    void pageRange()
    {
        QFETCH(int, page);
        QFETCH(int, total);
        QFETCH(int, from);
        QFETCH(int, to);
        // The expected ranges above are worked out for 15 rows a page, so a new page size must
        // fail here first.
        QCOMPARE(InscriptionListRules::pageSize(), 15);
        const auto range = InscriptionListRules::pageRange(page, total);
        QCOMPARE(range.first, from);
        QCOMPARE(range.second, to);
    }

    void photoUrls_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("expected");
        // A leading public/ is replaced by /storage/, not kept below it.
        QTest::newRow("public path") << "public/photos/a.jpg" << kOrigin + "/storage/photos/a.jpg";
        QTest::newRow("api storage") << "/api/storage/x.png" << kOrigin + "/storage/x.png";
        // A path without a known prefix is placed under /storage/ whole, its own folder included.
        QTest::newRow("bare path") << "photos/x.png" << kOrigin + "/storage/photos/x.png";
        QTest::newRow("slash public") << "/public/x.png" << kOrigin + "/storage/x.png";
        // An address on localhost is moved to the origin: scheme, host and port 8000 are dropped
        // and only the path is kept.
        QTest::newRow("localhost") << "http://localhost:8000/storage/x.png" << kOrigin + "/storage/x.png";
        // Another host over HTTPS is kept as it is; only the /api part of the path goes.
        QTest::newRow("https elsewhere") << "https://cdn.example.net/api/storage/p.jpg"
                                         << "https://cdn.example.net/storage/p.jpg";
        // An empty expected text stands for "no address", which photoUrls checks through
        // has_value.
        QTest::newRow("local file") << "file:///tmp/a.jpg" << QString();
        QTest::newRow("no photo") << "" << QString();
        // Plain HTTP to another host is never requested.
        QTest::newRow("http elsewhere") << "http://other.example.net/p.jpg" << QString();
    }
    void photoUrls()
    {
        QFETCH(QString, photo);
        QFETCH(QString, expected);
        const auto url = InscriptionListRules::photoUrl({{QStringLiteral("photo"), photo}}, kOrigin);
        QCOMPARE(url.value_or(QString()), expected);
        // value_or alone cannot tell a missing address from one that holds an empty text; this
        // line demands that nothing at all is returned.
        QCOMPARE(url.has_value(), !expected.isEmpty());
    }

    void photoOnLoopbackBackEnd()
    {
        // A back end on this machine over plain HTTP: its own paths are fine.
        const QString origin = QStringLiteral("http://127.0.0.1:8123");
        // The origin itself is plain HTTP here, so the rule that drops plain HTTP addresses of
        // other hosts must not catch paths joined to it. The port stays in the result.
        QCOMPARE(InscriptionListRules::photoUrl({{QStringLiteral("photo"), QStringLiteral("p.jpg")}}, origin).value_or(QString()),
                 origin + QStringLiteral("/storage/p.jpg"));
    }

    void rowTexts()
    {
        // The parent map is empty, so the number comes from the student's telephone2. The outer
        // blanks are trimmed and the inner ones stay.
        const QVariantMap eleve{{QStringLiteral("telephone2"), QStringLiteral("  622 00 00 00  ")}};
        QCOMPARE(InscriptionListRules::parentPhone({}, eleve).value_or(QString()), QStringLiteral("622 00 00 00"));
        QVERIFY(!InscriptionListRules::parentName({{QStringLiteral("nom"), QString()}}));
        QVERIFY(!InscriptionListRules::parentPhone({}, {}));
        QCOMPARE(InscriptionListRules::parentName({{QStringLiteral("prenom"), QStringLiteral("Awa")}}).value_or(QString()),
                 QStringLiteral("Awa"));
        // A cycle of blanks counts as missing, so the label falls back to the row's section.
        const QVariantMap spaced{{QStringLiteral("classe"), QVariantMap{{QStringLiteral("cycle"), QStringLiteral("   ")}}},
                                 {QStringLiteral("section"), QStringLiteral("Lycée")}};
        QCOMPARE(InscriptionListRules::cycleLabel(spaced), QStringLiteral("Lycée"));
        QCOMPARE(InscriptionListRules::cycleLabel({}), QString());
        // The list writes day and month without leading zeros, unlike formatDate of the details
        // page, which gives 05/09/2024.
        QCOMPARE(InscriptionListRules::formatDateTime(QStringLiteral("2024-03-05T10:00:00Z")), QStringLiteral("5/3/2024"));
        // Text that cannot be read as a date is shown unchanged rather than hidden.
        QCOMPARE(InscriptionListRules::formatDateTime(QStringLiteral("hier")), QStringLiteral("hier"));
        QCOMPARE(InscriptionListRules::avatarColor(QStringLiteral("Awa")), QColor::fromRgba(0xFF2563EB));
        QCOMPARE(InscriptionListRules::avatarColor(QStringLiteral("Bah")), QColor::fromRgba(0xFF3B82F6));
        QCOMPARE(InscriptionListRules::avatarColor(QString()), QColor::fromRgba(0xFF64748B));
        QCOMPARE(InscriptionListRules::avatarInitial(QString()), QStringLiteral("?"));
        // The search text wins over both flags: the same two flags with an empty search give the
        // message about filters instead.
        QCOMPARE(InscriptionListRules::emptySubtitle(QStringLiteral("zz"), true, true),
                 QStringLiteral("Aucun résultat pour \"zz\""));
        QCOMPARE(InscriptionListRules::emptySubtitle({}, true, true),
                 QStringLiteral("Aucune inscription ne correspond aux filtres sélectionnés"));
        QCOMPARE(InscriptionListRules::emptySubtitle({}, false, false),
                 QStringLiteral("Commencez par créer une nouvelle inscription"));
    }

    void classChoicesFollowTheCycle()
    {
        // The id is a QVariant so that the ids below can be given as text, including one that is
        // not a number.
        const auto cls = [](const QVariant &id, const QString &nom, const QString &cycle) {
            return QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("nom"), nom}, {QStringLiteral("cycle"), cycle}};
        };
        // Asked for "Lycée", the first entry matches in spite of its case and missing accent, the
        // second is dropped as a repeat of id 12, "A3" is no number, and CP1 belongs to another
        // cycle. That leaves 12 and 13, in the order given.
        const QVariantList classes{cls(QStringLiteral("12"), QStringLiteral("10e A"), QStringLiteral("lycee")),
                                   cls(QStringLiteral("12"), QStringLiteral("doublon"), QStringLiteral("Lycée")),
                                   cls(QStringLiteral("A3"), QStringLiteral("mauvais id"), QStringLiteral("Lycée")),
                                   cls(QStringLiteral("4"), QStringLiteral("CP1"), QStringLiteral("Primaire")),
                                   cls(QStringLiteral("13"), QStringLiteral("11e"), QStringLiteral("Lycée"))};
        // Without a chosen cycle no class is offered, rather than all of them.
        QVERIFY(InscriptionListRules::classCandidates(classes, std::nullopt).isEmpty());
        const auto lycee = InscriptionListRules::classCandidates(classes, QStringLiteral("Lycée"));
        QCOMPARE(lycee.size(), 2);
        QCOMPARE(lycee.at(0).id, 12);
        QCOMPARE(lycee.at(0).name, QStringLiteral("10e A"));
        QCOMPARE(lycee.at(1).id, 13);
        QVERIFY(InscriptionListRules::containsId(lycee, 13));
        QVERIFY(!InscriptionListRules::containsId(lycee, 4));
    }

    void sortPairs()
    {
        QCOMPARE(InscriptionListRules::sortChoices().size(), 6);
        QCOMPARE(InscriptionListRules::sortIndex(QStringLiteral("inscription.created_at"), QStringLiteral("desc")), 0);
        // The position is looked up and not written out, so this check survives a new order of the
        // choices.
        const int i = InscriptionListRules::sortIndex(QStringLiteral("eleve.nom"), QStringLiteral("desc"));
        QCOMPARE(InscriptionListRules::sortChoices().at(i).key, QStringLiteral("inscriptions_sort_name_desc"));
        // The column exists but the direction does not: both halves of the pair must match, or the
        // result is -1.
        QCOMPARE(InscriptionListRules::sortIndex(QStringLiteral("eleve.nom"), QStringLiteral("sideways")), -1);
    }

    void detailAmounts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << QVariant(1500000) << "1500000 FGN";
        QTest::newRow("decimal text") << QVariant(QStringLiteral("75000.6")) << "75001 FGN";
        // 2.5 gives 3, so a half is rounded up and not to the even neighbour, which would be 2.
        QTest::newRow("half") << QVariant(QStringLiteral("2.5")) << "3 FGN";
        QTest::newRow("absent") << QVariant() << "0 FGN";
        QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << "0 FGN";
        // Grouping blanks are dropped before reading.
        QTest::newRow("space") << QVariant(QStringLiteral("150 000")) << "150000 FGN";
        QTest::newRow("no-break space") << QVariant(QStringLiteral("150\u00A0000")) << "150000 FGN";
        // Covers several separators at once, along with ordinary blanks at both ends.
        QTest::newRow("narrow no-break") << QVariant(QStringLiteral(" 1\u202F250\u202F000 ")) << "1250000 FGN";
    }
    void detailAmounts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(InscriptionDetailFormats::formatCurrency(value), expected);
    }

    void detailDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dateTime");
        // The offset is applied and the time shown in UTC: 10:00 at +02:00 becomes 08:00. The
        // machine's own time zone must not change the result.
        QTest::newRow("offset to UTC") << "2024-09-05T10:00:00+02:00" << "05/09/2024" << "05/09/2024 à 08:00";
        // A time without a zone keeps its clock value, so it reads the same as the row with Z
        // below.
        QTest::newRow("no zone") << "2024-09-05T08:07:00" << "05/09/2024" << "05/09/2024 à 08:07";
        QTest::newRow("Z") << "2024-09-05T08:07:00Z" << "05/09/2024" << "05/09/2024 à 08:07";
        // Text that is not ISO comes back as it is from both functions, with no time added.
        QTest::newRow("not ISO") << "15/09/2024" << "15/09/2024" << "15/09/2024";
        QTest::newRow("empty") << "" << "-" << "-";
    }
    void detailDates()
    {
        QFETCH(QString, text);
        QFETCH(QString, date);
        QFETCH(QString, dateTime);
        QCOMPARE(InscriptionDetailFormats::formatDate(text), date);
        QCOMPARE(InscriptionDetailFormats::formatDateTime(text), dateTime);
        // A missing date shows the same dash as an empty text.
        QCOMPARE(InscriptionDetailFormats::formatDate(std::nullopt), QStringLiteral("-"));
    }

    void paidMonths_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<bool>("paid");
        // Case and accent are both ignored, so "PAYÉ" and "Paye" mean the same.
        QTest::newRow("PAYÉ") << QVariant(QStringLiteral("PAYÉ")) << true;
        QTest::newRow("Paye") << QVariant(QStringLiteral("Paye")) << true;
        QTest::newRow("partiel") << QVariant(QStringLiteral("partiel")) << false;
        // Contains "payé" but is unpaid, so the whole status must be compared; a search for the
        // word inside it would fail here.
        QTest::newRow("non_payé") << QVariant(QStringLiteral("non_payé")) << false;
        QTest::newRow("absent") << QVariant() << false;
    }
    void paidMonths()
    {
        QFETCH(QVariant, status);
        QFETCH(bool, paid);
        QCOMPARE(InscriptionDetailFormats::isMonthPaid(status), paid);
    }

    void detailNamesAndChips()
    {
        // Without any name the initial is "E", while the list's avatarInitial falls back to "?".
        QCOMPARE(InscriptionDetailFormats::headerInitial({}), QStringLiteral("E"));
        // The class is there but its name is empty, so the label is the group's name alone,
        // without a separator in front.
        const QVariantMap onlyGroup{{QStringLiteral("classe"), QVariantMap{{QStringLiteral("nom"), QString()}}},
                                    {QStringLiteral("groupe"), QVariantMap{{QStringLiteral("nom"), QStringLiteral("A")}}}};
        QCOMPARE(InscriptionDetailFormats::classChipLabel(onlyGroup), QStringLiteral("A"));
        // An id given as text is read as a number. With value_or(0) a missing id fails the
        // comparison instead of reading an empty optional.
        QCOMPARE(InscriptionDetailFormats::enrolmentId({{QStringLiteral("id"), QStringLiteral("42")}}).value_or(0), 42);
        QVERIFY(!InscriptionDetailFormats::enrolmentId({{QStringLiteral("id"), QStringLiteral("x")}}));
        QCOMPARE(InscriptionDetailFormats::uuidFromArgument(QVariant()), QString());
        // A number passed as the argument is turned into text rather than refused, while an
        // invalid one gives an empty text.
        QCOMPARE(InscriptionDetailFormats::uuidFromArgument(QVariant(12)), QStringLiteral("12"));
    }
};

} // namespace inscription_list_rules_test

using InscriptionListRulesTest = inscription_list_rules_test::InscriptionListRulesTest;
// The alias above lets the class be named here without its namespace. The .moc include has to
// follow, because the Q_OBJECT class is defined in a .cpp file.
TAVELO_TEST(InscriptionListRulesTest)
#include "inscription_list_rules_test.moc"
