// The plain rules of the students list: the footer's page window with five
// or three buttons, the range and row numbers, the table's columns and the
// cards per line by window width, the header panel's and the footer's
// forms, the filter count, the class and group choices, the gender mark,
// the figures and the menus each set of rights gives.
#include "tests/support/test_registry.h"

#include "app/core/constants/eleve_list_metrics.h"
#include "app/core/constants/eleve_palette.h"
#include "app/data/models/eleve.h"
#include "app/modules/eleves/views/eleve_filter_values.h"
#include "app/modules/eleves/views/eleve_list_rules.h"
#include "app/modules/eleves/views/eleve_row_menu.h"
#include "app/modules/eleves/views/eleve_table_columns.h"

#include <QTest>

using namespace app;
using Kind = EleveTableColumns::Kind;

namespace {

// "1 … 4 5 6 … 10" for a window.
QString windowText(const QList<int> &pages)
{
    // pageWindow() gives plain numbers with kEllipsis standing for a gap. Turning them into one
    // line lets a table row state the whole window, and a failure prints both windows readably:
    // the list 1, kEllipsis, 4 becomes "1 … 4".
    QStringList parts;
    for (int page : pages)
        parts << (page == EleveListRules::kEllipsis ? QStringLiteral("…") : QString::number(page));
    return parts.join(QLatin1Char(' '));
}

// Builds a student from the smallest map these tests need: id 12, nom "Camara", prenom "Aïssatou".
// keysAndLines relies on these values for the key "12" and the initial "A", so changing them
// breaks expectations further down.
Eleve rulesEleve(const QVariantMap &extra)
{
    QVariantMap map{{QStringLiteral("id"), 12}, {QStringLiteral("nom"), QStringLiteral("Camara")},
                    {QStringLiteral("prenom"), QStringLiteral("Aïssatou")}};
    // insert() replaces the value of a key already there, so `extra` wins over the three defaults
    // as well as adding to them.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        map.insert(it.key(), it.value());
    return Eleve::fromMap(map);
}

// One entry of the "inscriptions" list in the nested form Eleve::fromMap() is given here: the
// class name sits under "classe", then "nom". The tests leave the id at 7, as no expectation
// depends on it.
QVariantMap enrolment(const QString &classe, qint64 id = 7)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("classe"), QVariantMap{{QStringLiteral("nom"), classe}}}};
}

// Keeps the order of the entries, so comparing with a list of values checks the order of a menu as
// well as what is in it.
QStringList entryValues(const QList<EleveRowMenu::Entry> &entries)
{
    QStringList values;
    for (const EleveRowMenu::Entry &entry : entries)
        values << entry.value;
    return values;
}

} // namespace

// tableColumnsByWidth_data has a test column of this type, and Qt Test keeps such values through
// the meta-type system. The macro has to stand at global scope, outside the unnamed namespace and
// the class.
Q_DECLARE_METATYPE(QList<Kind>)

class EleveListRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The window holds `buttons` pages around the current one, moved inwards at either end so that
    // it keeps its size, plus the first and last page. An ellipsis fills the place between them
    // when pages are skipped.
    void pageWindow_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("shown");
        QTest::newRow("5: first of 10") << 1 << 10 << 5 << "1 2 3 4 5 … 10";
        // 6 with two pages on either side is 4 to 8. Pages 2 and 3 are skipped on the left and
        // page 9 on the right, so a single hidden page also gets an ellipsis.
        QTest::newRow("5: middle of 10") << 6 << 10 << 5 << "1 … 4 5 6 7 8 … 10";
        // Two pages on either side of 10 would run past the end, so the window moves back to 6 to
        // 10 and still shows five pages.
        QTest::newRow("5: last of 10") << 10 << 10 << 5 << "1 … 6 7 8 9 10";
        // The window 2 to 6 touches both page 1 and page 7, so nothing is skipped and no ellipsis
        // may appear.
        QTest::newRow("5: 4 of 7, no ellipsis") << 4 << 7 << 5 << "1 2 3 4 5 6 7";
        QTest::newRow("5: 3 of 3") << 3 << 3 << 5 << "1 2 3";
        QTest::newRow("3: 2 of 10") << 2 << 10 << 3 << "1 2 3 … 10";
        // The window is 2 to 4, next to page 1: the first page is added without an ellipsis, which
        // makes four numbers in a row with three buttons.
        QTest::newRow("3: 3 of 10") << 3 << 10 << 3 << "1 2 3 4 … 10";
        QTest::newRow("3: 5 of 10") << 5 << 10 << 3 << "1 … 4 5 6 … 10";
        QTest::newRow("3: 9 of 10") << 9 << 10 << 3 << "1 … 8 9 10";
        QTest::newRow("3: one page") << 1 << 1 << 3 << "1";
        // With fewer pages than buttons the window stops at the last page and shows no number
        // beyond it.
        QTest::newRow("5: 2 of 2") << 2 << 2 << 5 << "1 2";
    }
    void pageWindow()
    {
        QFETCH(int, current);
        QFETCH(int, last);
        QFETCH(int, buttons);
        QTEST(windowText(EleveListRules::pageWindow(current, last, buttons)), "shown");
    }

    void rangeAndRowNumbers_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("firstRow");
        // An empty list reads 0 to 0, not 1 to 0. The row number does not get the total, so it
        // still starts at 1.
        QTest::newRow("empty list") << 1 << 50 << 0 << 0 << 0 << 1;
        // The first row is (3 - 1) * 50 + 1 = 101. A full page would end at 150, so the end is cut
        // to the total, 120.
        QTest::newRow("page 3 of 120 at 50") << 3 << 50 << 120 << 101 << 120 << 101;
        // A full page in the middle: (3 - 1) * 25 + 1 = 51, and 51 + 25 - 1 = 75, well below the
        // total of 230.
        QTest::newRow("page 3 at 25") << 3 << 25 << 230 << 51 << 75 << 51;
        QTest::newRow("first page") << 1 << 10 << 4 << 1 << 4 << 1;
    }
    void rangeAndRowNumbers()
    {
        QFETCH(int, page);
        QFETCH(int, perPage);
        QFETCH(int, total);
        const EleveListRules::Range range = EleveListRules::pageRange(page, perPage, total);
        QTEST(range.from, "from");
        QTEST(range.to, "to");
        // The last argument is the row's index within the page, counted from 0, so index 0 must
        // give the same number as the start of a range that is not empty.
        QTEST(EleveListRules::rowNumber(page, perPage, 0), "firstRow");
    }

    void perPageShown()
    {
        QCOMPARE(EleveListRules::perPageShown(25), 25);
        QCOMPARE(EleveListRules::perPageShown(100), 100);
        // 30 is not kept as a page size: it comes back as 50, while 25 and 100 above pass through
        // unchanged.
        QCOMPARE(EleveListRules::perPageShown(30), 50);
        // These two results are the button counts that the pageWindow rows are written for.
        QCOMPARE(EleveListRules::pageButtons(true), 5);
        QCOMPARE(EleveListRules::pageButtons(false), 3);
    }

    // The lists are compared in order, so moving a column fails here as much as dropping one. The
    // rows sit on both sides of each change: 768 and 769 for the group, 1024 and 1025 for the wide
    // table.
    void tableColumnsByWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<Kind>>("kinds");
        const QList<Kind> narrow{Kind::Index, Kind::Photo, Kind::Name, Kind::Classe, Kind::Statut, Kind::Actions};
        const QList<Kind> withGroup{Kind::Index, Kind::Photo, Kind::Name, Kind::Classe, Kind::Groupe, Kind::Statut,
                                    Kind::Actions};
        const QList<Kind> wide{Kind::Index,  Kind::Photo,  Kind::Name,      Kind::Matricule, Kind::Genre, Kind::Classe,
                               Kind::Groupe, Kind::Parent, Kind::Telephone, Kind::Statut,    Kind::Actions};
        QTest::newRow("390") << 390.0 << narrow;
        QTest::newRow("768: no group") << 768.0 << narrow;
        QTest::newRow("769: group") << 769.0 << withGroup;
        QTest::newRow("1024 is not wide") << 1024.0 << withGroup;
        // The table turns wide just past 1024. This is a separate limit from
        // EleveListMetrics::isWide(), which widthClasses expects to be false at 1000 and true at
        // 1100, so the two must not be merged.
        QTest::newRow("1025 is wide") << 1025.0 << wide;
        QTest::newRow("1280") << 1280.0 << wide;
    }
    void tableColumnsByWidth()
    {
        QFETCH(double, width);
        QTEST(EleveTableColumns::kindsForWidth(width), "kinds");
    }

    // The fixed widths and shares change with the wide class.
    void tableColumnSizes()
    {
        // Finds a column by its kind, so the checks do not depend on its position. A kind missing
        // at that width gives (-1, -1), which matches no expected pair, and the test then fails
        // instead of passing unnoticed.
        const auto sizeOf = [](double width, Kind kind) {
            for (const EleveTableColumns::Column &column : EleveTableColumns::forWidth(width))
                if (column.kind == kind)
                    return qMakePair(column.width, column.flex);
            return qMakePair(-1, -1);
        };
        // A pair is (fixed width, share of the rest), and one of the two is 0 in the columns
        // checked here. The name stretches and goes from 2 shares to 3 in the wide table.
        QCOMPARE(sizeOf(1024, Kind::Name), qMakePair(0, 2));
        QCOMPARE(sizeOf(1280, Kind::Name), qMakePair(0, 3));
        // Fixed columns have no share. The group grows from 80 to 100 and the actions from 112 to
        // 140 when the table turns wide.
        QCOMPARE(sizeOf(769, Kind::Groupe), qMakePair(80, 0));
        QCOMPARE(sizeOf(1280, Kind::Groupe), qMakePair(100, 0));
        QCOMPARE(sizeOf(1280, Kind::Actions), qMakePair(140, 0));
        QCOMPARE(sizeOf(800, Kind::Actions), qMakePair(112, 0));
        QCOMPARE(sizeOf(800, Kind::Index), qMakePair(40, 0));
    }

    // Cards per line go up at 600, 768 and 1200, and the new count holds from the limit itself:
    // 599 gives 1 and 600 gives 2, 767 gives 2 and 768 gives 3, 1199 gives 3 and 1200 gives 4.
    void widthClasses_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("cards");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("veryNarrow");
        QTest::addColumn<bool>("compactSwitches");
        QTest::newRow("359") << 359.0 << 1 << false << true << false;
        QTest::newRow("390") << 390.0 << 1 << false << false << false;
        QTest::newRow("599") << 599.0 << 1 << false << false << false;
        QTest::newRow("600") << 600.0 << 2 << false << false << false;
        // The compact switches start one pixel later than the second card: at 600 there are two
        // cards but no compact switches yet. The rows 600 and 601 hold the two limits apart.
        QTest::newRow("601") << 601.0 << 2 << false << false << true;
        QTest::newRow("767") << 767.0 << 2 << false << false << true;
        QTest::newRow("768") << 768.0 << 3 << false << false << true;
        QTest::newRow("1000") << 1000.0 << 3 << false << false << true;
        QTest::newRow("1100") << 1100.0 << 3 << true << false << true;
        QTest::newRow("1199") << 1199.0 << 3 << true << false << true;
        QTest::newRow("1200") << 1200.0 << 4 << true << false << true;
        QTest::newRow("1300") << 1300.0 << 4 << true << false << true;
    }
    void widthClasses()
    {
        QFETCH(double, width);
        QTEST(EleveListMetrics::cardsPerRow(width), "cards");
        QTEST(EleveListMetrics::isWide(width), "wide");
        QTEST(EleveListMetrics::isVeryNarrow(width), "veryNarrow");
        QTEST(EleveListMetrics::compactSwitches(width), "compactSwitches");
        // The card bar is tied to the wide class rather than to a limit of its own, so it is
        // checked as the opposite of isWide() on each row instead of having a column.
        QCOMPARE(EleveListMetrics::cardBarAllowed(width), !EleveListMetrics::isWide(width));
    }

    void panelAndFooterForms()
    {
        using Panel = EleveListMetrics::PanelLayout;
        // 720, 1100 and 520 are the first widths of the next form, so the limits are inclusive.
        // Each is tested with the width just below it.
        QCOMPARE(EleveListMetrics::panelLayout(719), Panel::Compact);
        QCOMPARE(EleveListMetrics::panelLayout(720), Panel::Regular);
        QCOMPARE(EleveListMetrics::panelLayout(1099), Panel::Regular);
        QCOMPARE(EleveListMetrics::panelLayout(1100), Panel::Wide);
        QVERIFY(!EleveListMetrics::footerSideBySide(519));
        QVERIFY(EleveListMetrics::footerSideBySide(520));
    }

    // `count` is the number of a case in the switch of filterCount(), not a number of filters;
    // `expected` holds that. A new row needs a case of its own, otherwise it falls to the default
    // and tests filters left untouched.
    void filterCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("parentActive");
        QTest::addColumn<int>("expected");
        QTest::newRow("nothing") << 0 << false << 0;
        QTest::newRow("search, status and photo") << 1 << false << 3;
        QTest::newRow("the incomplete argument") << 2 << false << 2;
        // The id or the phone is enough to count the parent as one filter.
        QTest::newRow("a parent by its own id") << 3 << true << 1;
        QTest::newRow("a parent by its phone") << 4 << true << 1;
        // A name alone makes the parent active but adds nothing to the count, so hasActiveParent()
        // is true while hasActiveFilters() is false. Code that shows or clears the parent cannot
        // rely on the count.
        QTest::newRow("a parent name alone") << 5 << true << 0;
        // Search, status, cycle, class, group, photo and incomplete make 7. The parent's id and
        // phone are set together but count once, which gives 8 and not 9.
        QTest::newRow("everything") << 6 << true << 8;
    }
    void filterCount()
    {
        QFETCH(int, count);
        QFETCH(bool, parentActive);
        QFETCH(int, expected);
        EleveFilterValues values;
        switch (count) {
        case 1:
            values.searchQuery = QStringLiteral("camara");
            values.filtre = QStringLiteral("inscrits");
            values.hasPhotoOnly = true;
            break;
        case 2:
            values.incompleteOnly = true;
            values.filtre = QStringLiteral("inscrits");
            break;
        case 3:
            values.parentFilterId = 41;
            break;
        case 4:
            values.parentFilterPhone = QStringLiteral("622000111");
            break;
        case 5:
            values.parentFilterName = QStringLiteral("Mamadou Diallo");
            break;
        case 6:
            values.searchQuery = QStringLiteral("a");
            values.filtre = QStringLiteral("transferes");
            values.cycle = QStringLiteral("Primaire");
            values.classeId = 3;
            values.groupeId = 4;
            values.hasPhotoOnly = true;
            values.incompleteOnly = true;
            values.parentFilterId = 9;
            values.parentFilterPhone = QStringLiteral("622000111");
            break;
        default:
            break;
        }
        QCOMPARE(values.activeCount(), expected);
        // hasActiveFilters() has to agree with the count, including the row where a parent name is
        // set and the count stays 0.
        QCOMPARE(values.hasActiveFilters(), expected > 0);
        QCOMPARE(values.hasActiveParent(), parentActive);
    }

    // Classes of the chosen cycle, whatever the way their cycle is written;
    // deleted ones and ids that are not integers are left out.
    void classAndGroupChoices()
    {
        // For "Primaire" the first three are kept: a cycle in small letters, an id given as text
        // with the cycle given as the number 2, and a class without a name. Then come a deleted
        // class, an id that is no number and a class of another cycle, all dropped.
        const QVariantList classes{
            QVariantMap{{QStringLiteral("id"), 1}, {QStringLiteral("nom"), QStringLiteral("CP1")},
                        {QStringLiteral("cycle"), QStringLiteral("primaire")}},
            QVariantMap{{QStringLiteral("id"), QStringLiteral("2")}, {QStringLiteral("nom"), QStringLiteral("CE1")},
                        {QStringLiteral("cycle"), 2}},
            QVariantMap{{QStringLiteral("id"), 3}, {QStringLiteral("cycle"), QStringLiteral("Primaire")}},
            QVariantMap{{QStringLiteral("id"), 4}, {QStringLiteral("nom"), QStringLiteral("CM2")},
                        {QStringLiteral("cycle"), QStringLiteral("Primaire")}, {QStringLiteral("is_deleted"), 1}},
            QVariantMap{{QStringLiteral("id"), QStringLiteral("x")}, {QStringLiteral("nom"), QStringLiteral("CM1")},
                        {QStringLiteral("cycle"), QStringLiteral("Primaire")}},
            QVariantMap{{QStringLiteral("id"), 5}, {QStringLiteral("nom"), QStringLiteral("7ème")},
                        {QStringLiteral("cycle"), QStringLiteral("Collège")}},
        };
        const QList<EleveFilterValues::Choice> primaire =
            EleveFilterValues::classChoices(classes, QStringLiteral("Primaire"));
        QCOMPARE(primaire.size(), 3);
        QCOMPARE(primaire.at(0).label, QStringLiteral("CP1"));
        // The text "2" has become the integer 2, and the choices keep the order of the input.
        QCOMPARE(primaire.at(1).id, std::optional<qint64>(2));
        // A class without a name is still offered, under a replacement label, since its id is
        // enough to filter by.
        QCOMPARE(primaire.at(2).label, QStringLiteral("Sans nom"));
        // With no cycle chosen there are no classes to choose from, rather than all of them. A
        // missing cycle and an empty one count the same.
        QVERIFY(EleveFilterValues::classChoices(classes, std::nullopt).isEmpty());
        QVERIFY(EleveFilterValues::classChoices(classes, QString()).isEmpty());

        // An empty id, a text that is no number and, further down, no id at all each drop the
        // group. Only the group with id 8 can be chosen.
        const QVariantList groupes{QVariantMap{{QStringLiteral("id"), QStringLiteral("")}},
                                   QVariantMap{{QStringLiteral("id"), QStringLiteral("abc")}},
                                   QVariantMap{{QStringLiteral("id"), 8}, {QStringLiteral("nom"), QStringLiteral("Club")}}};
        const QList<EleveFilterValues::Choice> groups = EleveFilterValues::groupChoices(groupes);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().label, QStringLiteral("Club"));
        QVERIFY(EleveFilterValues::groupChoices({QVariantMap{{QStringLiteral("nom"), QStringLiteral("x")}}}).isEmpty());
    }

    // The marks are stored as int, so GenderMark needs no meta-type declaration like the one for
    // the column kinds.
    void genderMark_data()
    {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<int>("mark");
        QTest::newRow("M") << "M" << int(EleveListRules::GenderMark::Male);
        // Spaces around the word and capital letters must not change the mark.
        QTest::newRow("masculin with spaces") << "  Masculin " << int(EleveListRules::GenderMark::Male);
        QTest::newRow("féminin") << "Féminin" << int(EleveListRules::GenderMark::Female);
        QTest::newRow("female") << "female" << int(EleveListRules::GenderMark::Female);
        // A text that is not recognised gives Other, while an empty one gives None: an unknown
        // value and a missing value stay distinct.
        QTest::newRow("other") << "Autre" << int(EleveListRules::GenderMark::Other);
        QTest::newRow("empty") << "" << int(EleveListRules::GenderMark::None);
    }
    void genderMark()
    {
        QFETCH(QString, genre);
        QTEST(int(EleveListRules::genderMark(genre)), "mark");
        // A missing gender cannot be written in a QString column, so it is checked here, beside
        // the rows.
        QCOMPARE(EleveListRules::genderMark(std::nullopt), EleveListRules::GenderMark::None);
    }

    void figures()
    {
        // 30 enrolled and 10 not enrolled make 40, so the shares are 30 / 40 = 0.75 and 10 / 40 =
        // 0.25. percentText() takes the ratio, not the percentage, and writes one decimal.
        const EleveListRules::Figures f = EleveListRules::figures(30, 10);
        QCOMPARE(f.total, 40);
        QCOMPARE(EleveListRules::percentText(f.inscritsRatio), QStringLiteral("75.0%"));
        QCOMPARE(EleveListRules::percentText(f.nonInscritsRatio), QStringLiteral("25.0%"));
        QCOMPARE(EleveListRules::percentText(0.625), QStringLiteral("62.5%"));
        // With no students the ratio would be 0 / 0. It has to come out as 0, so that the text is
        // "0.0%" and not the text of an invalid number.
        const EleveListRules::Figures none = EleveListRules::figures(0, 0);
        QCOMPARE(none.total, 0);
        QCOMPARE(EleveListRules::percentText(none.inscritsRatio), QStringLiteral("0.0%"));
    }

    void sortOptions()
    {
        QCOMPARE(EleveListRules::sortOptions().size(), 5);
        // The index is the position in sortOptions(), found from the field and the direction
        // together. The order of the options therefore matters: moving one changes these numbers.
        QCOMPARE(EleveListRules::sortIndex(QStringLiteral("created_at"), QStringLiteral("DESC")), 2);
        QCOMPARE(EleveListRules::sortOptions().at(2).labelKey, QStringLiteral("eleve_view_sort_recent"));
        QCOMPARE(EleveListRules::sortIndex(QStringLiteral("matricule"), QStringLiteral("ASC")), 4);
        // A sort that is not among the options gives -1, which callers must handle before using it
        // as an index.
        QCOMPARE(EleveListRules::sortIndex(QStringLiteral("prenom"), QStringLiteral("ASC")), -1);
    }

    // A and G leave the same remainder (65 and 71 modulo 6): the sixth colour.
    void avatarColours()
    {
        QCOMPARE(ElevePalette::avatarIndex(QStringLiteral("Aminata")), 5);
        QCOMPARE(ElevePalette::avatarIndex(QStringLiteral("Gnima")), 5);
        QCOMPARE(ElevePalette::avatar(QStringLiteral("Aminata")), ElevePalette::avatar(QStringLiteral("Gnima")));
        // B is 66, and 66 modulo 6 is 0, so this name takes another colour than the two above.
        QVERIFY(ElevePalette::avatar(QStringLiteral("Binta")) != ElevePalette::avatar(QStringLiteral("Aminata")));
    }

    void keysAndLines()
    {
        // The key is the id as text when there is one, then the registration number, then an empty
        // text. The number is used as it is, with its slash and space.
        QCOMPARE(EleveListRules::rowKey(rulesEleve({})), QStringLiteral("12"));
        Eleve byMatricule = Eleve::fromMap({{QStringLiteral("matricule"), QStringLiteral("MAT/2024 01")}});
        QCOMPARE(EleveListRules::rowKey(byMatricule), QStringLiteral("MAT/2024 01"));
        QCOMPARE(EleveListRules::rowKey(Eleve::fromMap({})), QString());
        const Eleve withClass = rulesEleve({{QStringLiteral("inscriptions"), QVariantList{enrolment(QStringLiteral("6ème A"))}}});
        QCOMPARE(EleveListRules::classAndGroup(withClass), QStringLiteral("6ème A"));
        // The group sits in the same enrolment as the class, and the separator appears when both
        // have a name. The class alone, or no enrolment at all, must leave no stray dot.
        QVariantMap both = enrolment(QStringLiteral("6ème A"));
        both.insert(QStringLiteral("groupe"), QVariantMap{{QStringLiteral("nom"), QStringLiteral("Club")}});
        QCOMPARE(EleveListRules::classAndGroup(rulesEleve({{QStringLiteral("inscriptions"), QVariantList{both}}})),
                 QStringLiteral("6ème A • Club"));
        QCOMPARE(EleveListRules::classAndGroup(rulesEleve({})), QString());
        // No parent phone: the student's own.
        QCOMPARE(EleveListRules::contactPhone(rulesEleve({{QStringLiteral("telephone"), QStringLiteral(" 622 11 ")}})),
                 QStringLiteral("622 11"));
        // A text of spaces counts as missing and becomes a dash.
        QCOMPARE(EleveListRules::orDash(QStringLiteral("  ")), QStringLiteral("-"));
        // The initial comes from prenom, "Aïssatou", and not from nom, "Camara".
        QCOMPARE(EleveListRules::initial(rulesEleve({})), QStringLiteral("A"));
    }

    // `table` and `card` hold the expected values for the same student and rights. The card menu
    // repeats what the table menu has and can add more, such as "details" for those who may view.
    void menus_data()
    {
        QTest::addColumn<bool>("afficher");
        QTest::addColumn<bool>("modifier");
        QTest::addColumn<bool>("reinscrire");
        QTest::addColumn<bool>("enrolled");
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QStringList>("card");
        QTest::newRow("everything, not enrolled")
            << true << true << true << false << QStringList{"matricule", "reinscription"}
            << QStringList{"details", "completer", "matricule", "reinscription"};
        QTest::newRow("view only, enrolled with photo") << true << false << false << true << QStringList{"carte"}
                                                        << QStringList{"details", "carte"};
        // With the re-enrolment right alone the card offers the entry and the table does not,
        // although the table shows it in the first row, where all three rights are given.
        QTest::newRow("re-enrolment only") << false << false << true << false << QStringList{}
                                           << QStringList{"reinscription"};
        // An enrolled student cannot be enrolled again, so the one entry this right gives goes
        // away and both menus are empty.
        QTest::newRow("re-enrolment only, enrolled") << false << false << true << true << QStringList{} << QStringList{};
        QTest::newRow("nothing") << false << false << false << false << QStringList{} << QStringList{};
    }
    void menus()
    {
        QFETCH(bool, afficher);
        QFETCH(bool, modifier);
        QFETCH(bool, reinscrire);
        QFETCH(bool, enrolled);
        // The rights are filled by position: view, edit, re-enrol. Changing the order of the
        // fields in EleveListRights would swap them here without a compile error if they are all
        // bool.
        const EleveListRights rights{afficher, modifier, reinscrire};
        QVariantMap extra{{QStringLiteral("isInscrit"), enrolled}};
        // The photo and the enrolment come together with the enrolled flag, so an enrolled row has
        // all that the "carte" entry is tested with.
        if (enrolled) {
            extra.insert(QStringLiteral("photo"), QStringLiteral("eleves/12.png"));
            extra.insert(QStringLiteral("inscriptions"), QVariantList{enrolment(QStringLiteral("6ème A"))});
        }
        const Eleve eleve = rulesEleve(extra);
        QTEST(entryValues(EleveRowMenu::tableEntries(eleve, rights)), "table");
        QTEST(entryValues(EleveRowMenu::cardEntries(eleve, rights)), "card");
        // QTEST reads its column by itself. The list is fetched again because its emptiness gives
        // the expected answer of cardHasMenu(): the menu button must show exactly when there are
        // entries.
        QFETCH(QStringList, card);
        QCOMPARE(EleveRowMenu::cardHasMenu(eleve, rights), !card.isEmpty());
    }

    // The card entry names the pick-up card for the nursery classes, and the
    // completion entry the completion of an incomplete file.
    void menuLabels()
    {
        // View and edit without re-enrolment: "details" comes first, the completion or edit entry
        // is at index 1 and the card entry is last. The checks by position below depend on this.
        const EleveListRights rights{true, true, false};
        const Eleve nursery = rulesEleve({{QStringLiteral("isInscrit"), true},
                                          {QStringLiteral("photo"), QStringLiteral("p.png")},
                                          {QStringLiteral("missing_fields"), QStringList{QStringLiteral("adresse")}},
                                          {QStringLiteral("inscriptions"), QVariantList{enrolment(QStringLiteral("Garderie"))}}});
        const QList<EleveRowMenu::Entry> entries = EleveRowMenu::cardEntries(nursery, rights);
        QCOMPARE(entries.at(1).labelKey, QStringLiteral("eleve_view_completer_dossier"));
        QCOMPARE(entries.last().labelKey, QStringLiteral("eleve_view_carte_retrait"));
        const Eleve lycee = rulesEleve({{QStringLiteral("isInscrit"), true},
                                        {QStringLiteral("photo"), QStringLiteral("p.png")},
                                        {QStringLiteral("inscriptions"), QVariantList{enrolment(QStringLiteral("11ème SS"))}}});
        // No missing field is given for this student, so the entry at the same place is labelled
        // as a plain edit.
        QCOMPARE(EleveRowMenu::cardEntries(lycee, rights).at(1).labelKey, QStringLiteral("eleve_detail_modifier"));
        QCOMPARE(EleveRowMenu::tableEntries(lycee, rights).last().labelKey, QStringLiteral("eleve_view_carte_scolaire"));
    }
};

// Q_OBJECT is used in a source file, so the generated .moc has to be included after the class, or
// its meta-object code is not built and the test does not link.
TAVELO_TEST(EleveListRulesTest)
#include "eleve_list_rules_test.moc"
