// The "/eleves" screen over a list controller's plain answers: the table,
// the cards and the filters sheet at 390, 800 and 1280 pixels (PNGs saved
// when TAVELO_SHOTS_DIR is set), the header's forms, the states, the
// footer's page window, the batch bars, and what each control asks for.
#include "tests/shell/eleves/fake_eleves_port.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/core/constants/eleve_list_metrics.h"
#include "app/modules/eleves/views/eleve_api_view.h"
#include "app/modules/eleves/views/eleve_batch_bar.h"
#include "app/modules/eleves/views/eleve_card.h"
#include "app/modules/eleves/views/eleve_filter_bar.h"
#include "app/modules/eleves/views/eleve_filter_sheet.h"
#include "app/modules/eleves/views/eleve_filter_switch.h"
#include "app/modules/eleves/views/eleve_kpi_card.h"
#include "app/modules/eleves/views/eleve_list_rules.h"
#include "app/modules/eleves/views/eleve_pagination_footer.h"
#include "app/modules/eleves/views/eleve_table_view.h"
#include "app/modules/eleves/views/eleves_header_section.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/state_view.h"
#include "app/widgets/window_overlay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace app;
using elevestest::FakeElevesPort;

namespace {

// False for a null pointer as well as for a hidden widget, so a test can pass a part that may not
// have been built. isVisible() also needs every ancestor to be shown, so a child of a closed panel
// counts as not visible.
bool eleveVisible(const QWidget *widget)
{
    return widget && widget->isVisible();
}

// Joins the footer's page list with spaces and turns the kEllipsis marker into "…", so a whole
// page window can be compared as one string such as "1 … 5 6 7 … 10".
QString shownPages(const ElevePaginationFooter *footer)
{
    QStringList parts;
    for (int page : footer->shownPages())
        parts << (page == EleveListRules::kEllipsis ? QStringLiteral("…") : QString::number(page));
    return parts.join(QLatin1Char(' '));
}

// A new screen at one width, its first frame done.
std::unique_ptr<EleveApiView> eleveScreenAt(FakeElevesPort &port, int width, int height = 844)
{
    // The tests go on changing the port after this and the view follows it, so the port has to
    // outlive the view. Declaring the port first in each test gives that order, since locals are
    // destroyed in reverse.
    auto view = std::make_unique<EleveApiView>(port);
    view->resize(width, height);
    view->show();
    // One pass over the pending events settles the first layout. It does not wait for the delayed
    // list load, which can still arrive later in a test that spins the event loop.
    QCoreApplication::processEvents();
    return view;
}

// Counts the cards that share a y position. QMap keeps its keys sorted, so the lengths come out
// from the top line down: nine cards, four a line, give {4, 4, 1}. The layout must have run first,
// and the cards of one line must have the same top edge.
QList<int> cardRowLengths(const EleveApiView &view)
{
    QMap<int, int> rows;
    for (const EleveCard *card : view.cards())
        rows[card->y()] += 1;
    return rows.values();
}

} // namespace

// Each private slot is a test that Qt Test runs by itself, apart from the set-up, clean-up and
// _data slots. Each test builds its own port and view, so the locale is the only state set up for
// all of them. The port records what the view asks for in calls; a test changes the port's fields
// and calls changed() to make the view catch up.
class EleveApiViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Many expected texts below are literal French, such as "51 - 60 sur 96 élèves", so both
        // the translations and the locale are fixed before the first test.
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale lives in a singleton that outlasts this class, so it is cleared here rather than
    // left in French.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }

    // The table at each width: its columns, the pinned or scrolling header,
    // the collapsed bar on a phone, the page window of the footer and the
    // row numbers of page 6 at 10 a page.
    void tableAtThreeWidths()
    {
        // A new port and a new view for each width, so that nothing chosen at one width, such as
        // an opened panel, carries over to the next.
        for (int width : testsupport::screenWidths()) {
            FakeElevesPort port;
            port.rows = elevestest::sampleEleves(10);
            port.table = true;
            // The figures agree with each other: 96 pupils at 10 a page make 10 pages, and 72
            // enrolled out of 96 is the 75.0% checked below.
            port.page = 6;
            port.last = 10;
            port.size = 10;
            port.total = 96;
            port.inscrits = 72;
            port.nonInscrits = 24;
            auto view = eleveScreenAt(port, width);
            testsupport::renderAtWidth(view.get(), QStringLiteral("eleves_table"), width, 844, [&](int w) {
                QCOMPARE(view->bodyShown(), QStringLiteral("items"));
                EleveTableView *table = view->table();
                QVERIFY(eleveVisible(table));
                QCOMPARE(table->rowCount(), 10);
                QCOMPARE(table->columns(), EleveTableColumns::kindsForWidth(w));
                // Row numbers run on over the pages: page 6 at 10 a page starts at 5 × 10 + 1 = 51
                // and its tenth row is 60.
                QCOMPARE(table->cellText(0, EleveTableColumns::Kind::Index), QStringLiteral("51"));
                QCOMPARE(table->cellText(9, EleveTableColumns::Kind::Index), QStringLiteral("60"));
                QCOMPARE(table->headerLabel(EleveTableColumns::Kind::Classe)->text(), QStringLiteral("CLASSE"));
                // Three separate limits are at work: 600 for the collapsed bar, 1000 for the
                // pinned header and 1024 for the wide footer. At 390 the bar is collapsed, at 800
                // the panel is open but not pinned, and at 1280 the header is pinned and the
                // footer is wide.
                QCOMPARE(view->headerPinned(), w >= 1000);
                QCOMPARE(view->header()->collapsedBarShown(), w < 600);
                QCOMPARE(view->header()->isPanelVisible(), w >= 600);
                ElevePaginationFooter *footer = view->footer();
                QCOMPARE(footer->isWide(), w > 1024);
                // The window keeps the first and last pages and the neighbours of page 6, two on
                // each side when wide and one otherwise. An ellipsis stands even for a single
                // skipped page, as for page 9 between 8 and 10.
                QCOMPARE(shownPages(footer), w > 1024 ? QStringLiteral("1 … 4 5 6 7 8 … 10")
                                                      : QStringLiteral("1 … 5 6 7 … 10"));
                QCOMPARE(eleveVisible(footer->rowsPerPageLabel()), w > 1024);
                QCOMPARE(footer->rangeLabel()->text(), QStringLiteral("51 - 60 sur 96 élèves"));
                QCOMPARE(footer->perPageChoice()->currentText(), QStringLiteral("10"));
                QCOMPARE(view->header()->inscritsCard()->percentLabel()->text(), QStringLiteral("75.0%"));
                QCOMPARE(view->header()->totalCard()->valueLabel()->text(), QStringLiteral("96"));
            });
        }
    }

    // The cards: one, three and four a line; nine cards in 1300 pixels give
    // three lines, the last with one card.
    void cardsAtThreeWidths()
    {
        for (int width : testsupport::screenWidths()) {
            FakeElevesPort port;
            port.rows = elevestest::sampleEleves(9);
            port.total = 9;
            auto view = eleveScreenAt(port, width);
            testsupport::renderAtWidth(view.get(), QStringLiteral("eleves_cards"), width, 844, [&](int w) {
                QVERIFY(!eleveVisible(view->table()));
                QCOMPARE(view->cards().size(), 9);
                QCOMPARE(view->cardsPerRow(), EleveListMetrics::cardsPerRow(w));
                const int perRow = view->cardsPerRow();
                QList<int> expected;
                // Builds the expected lines by taking perRow cards off until none are left: three
                // a line gives 3, 3, 3 and four a line gives 4, 4, 1. The min() gives the last
                // line only what remains.
                for (int left = 9; left > 0; left -= perRow)
                    expected << std::min(left, perRow);
                QCOMPARE(cardRowLengths(*view), expected);
                // One page: the choice of size, no arrows.
                QVERIFY(!eleveVisible(view->footer()->nextButton()));
                QVERIFY(eleveVisible(view->footer()->perPageChoice()));
            });
        }
        // The loop above takes its expected count from the view itself; here the lengths are
        // written out, so a wrong number of cards a line cannot agree with itself.
        FakeElevesPort port;
        port.rows = elevestest::sampleEleves(9);
        auto view = eleveScreenAt(port, 1300);
        QCOMPARE(cardRowLengths(*view), (QList<int>{4, 4, 1}));
    }

    // A card's contents: name, status, parent, the student's own phone when
    // the parent has none, class and group, and the chips.
    void cardContents()
    {
        FakeElevesPort port;
        QList<Eleve> rows = elevestest::sampleEleves(4);
        // A fifth pupil with only an id, a name and a phone, to reach the fallbacks for a missing
        // parent, class, matricule and enrolment.
        rows << Eleve::fromMap({{QStringLiteral("id"), 300},
                                {QStringLiteral("nom"), QStringLiteral("Touré")},
                                {QStringLiteral("telephone"), QStringLiteral("664 00 11 22")}});
        port.rows = rows;
        auto view = eleveScreenAt(port, 800);
        const EleveCard *first = view->cards().at(0);
        QCOMPARE(first->nameLabel()->text(), QStringLiteral("AÏSSATOU CAMARA"));
        QVERIFY(first->statusPill()->text().contains(QStringLiteral("Inscrit")));
        QCOMPARE(first->classLine()->text(), QStringLiteral("7ème Année • Club sciences"));
        QCOMPARE(first->parentLine()->text(), QStringLiteral("Alpha Camara"));
        // The checks go by position: the sample rows at index 2 and 3 are the transferred and the
        // incomplete pupil, so a new order in sampleEleves() breaks them.
        const EleveCard *transferred = view->cards().at(2);
        QVERIFY(transferred->transferChip());
        const EleveCard *incomplete = view->cards().at(3);
        QVERIFY(incomplete->incompleteChip());
        // The chip has to be enabled, not merely present, or it could not be clicked.
        QVERIFY(incomplete->incompleteChip()->isEnabled());
        const EleveCard *bare = view->cards().at(4);
        // The pupil's own phone fills the phone line, but the parent line is not filled from the
        // pupil and shows a dash. Class and matricule use the translated "not available" text
        // instead of the dash.
        QCOMPARE(bare->phoneLine()->text(), QStringLiteral("664 00 11 22"));
        QCOMPARE(bare->parentLine()->text(), QStringLiteral("-"));
        QCOMPARE(bare->classLine()->text(), t("common_not_available"));
        QCOMPARE(bare->matriculeLine()->text(), t("common_not_available"));
        QVERIFY(bare->statusPill()->text().contains(t("eleve_view_non_inscrit")));
    }

    // The filters sheet at each width: the class choice waits for a cycle,
    // the groups for their list, the reload shows when a list was missing.
    void filterSheetAtThreeWidths()
    {
        for (int width : testsupport::screenWidths()) {
            FakeElevesPort port;
            port.rows = elevestest::sampleEleves(6);
            // A parent filter in force is what brings up the clear button and the note with the
            // parent's name.
            port.values.parentFilterName = QStringLiteral("Alpha Camara");
            port.values.parentFilterId = 91;
            // Only the class list is filled. The group list is left as the port starts with it,
            // which is why the sheet shows the reload button and the group choice still reads as
            // loading.
            port.classList = {QVariantMap{{QStringLiteral("id"), 1}, {QStringLiteral("nom"), QStringLiteral("CP1")},
                                          {QStringLiteral("cycle"), QStringLiteral("Primaire")}}};
            auto view = eleveScreenAt(port, width);
            view->openFilters();
            EleveFilterSheet *sheet = view->filterSheet();
            QVERIFY(sheet);
            testsupport::renderAtWidth(view.get(), QStringLiteral("eleves_filter_sheet"), width, 844, [&](int w) {
                QVERIFY(eleveVisible(sheet));
                // Full width on a phone, otherwise capped at 720: 390 gives 390, while 800 and
                // 1280 both give 720.
                QCOMPARE(sheet->width(), w < 600 ? w : std::min(w, 720));
                QVERIFY(eleveVisible(sheet->reloadButton()));
                // No cycle is chosen in this port, so the class choice stays disabled although a
                // class is there, and its first entry tells the user to pick a cycle.
                QVERIFY(!sheet->classeChoice()->isEnabled());
                QCOMPARE(sheet->classeChoice()->itemText(0), t("eleve_view_filter_select_cycle_first"));
                QVERIFY(!sheet->groupeChoice()->isEnabled());
                QCOMPARE(sheet->groupeChoice()->itemText(0), t("eleve_view_filter_groupe_loading"));
                QVERIFY(eleveVisible(sheet->parentClearButton()));
                QVERIFY(sheet->parentActiveNote()->text().contains(QStringLiteral("Alpha Camara")));
                QCOMPARE(sheet->hasPhotoSwitch()->form(), EleveFilterSwitch::Form::Tile);
            });
            QVERIFY(port.calls.contains(QStringLiteral("loadFormData")));
            sheet->close();
            // The sheet does not go away within close() itself, so the test waits until the view
            // reports none before the view is destroyed.
            QTRY_VERIFY(!view->filterSheet());
        }
    }

    // The sheet hands each choice to the controller; apply closes it and
    // then asks for one forced reload.
    void filterSheetChoices()
    {
        FakeElevesPort port;
        port.rows = elevestest::sampleEleves(3);
        // The two classes give their cycle in different forms, "primaire" in small letters and the
        // number 2. Both must be found under "Primaire", which the count of 3 below confirms.
        port.classList = {QVariantMap{{QStringLiteral("id"), 1}, {QStringLiteral("nom"), QStringLiteral("CP1")},
                                      {QStringLiteral("cycle"), QStringLiteral("primaire")}},
                          QVariantMap{{QStringLiteral("id"), 2}, {QStringLiteral("nom"), QStringLiteral("CE1")},
                                      {QStringLiteral("cycle"), 2}}};
        port.groupList = {QVariantMap{{QStringLiteral("id"), 8}, {QStringLiteral("nom"), QStringLiteral("Club")}}};
        auto view = eleveScreenAt(port, 800);
        // Lets the delayed first load happen now. Otherwise its calls could land after
        // calls.clear() and upset the exact lists compared below.
        QTRY_VERIFY(port.calls.contains(QStringLiteral("loadEleveStats")));
        view->openFilters();
        EleveFilterSheet *sheet = view->filterSheet();
        // Both lists are filled this time, so there is nothing to reload and the form data is not
        // asked for at all.
        QVERIFY(!eleveVisible(sheet->reloadButton()));
        QVERIFY(!port.calls.contains(QStringLiteral("loadFormData")));
        port.calls.clear();
        // activated() is the signal a combo box sends for a user's choice; setCurrentIndex() would
        // not send it. The index is looked up by its data, so the test does not depend on the
        // order of the cycles.
        sheet->cycleChoice()->activated(sheet->cycleChoice()->findData(QStringLiteral("Primaire")));
        QCOMPARE(port.calls, QStringList{QStringLiteral("filterByCycle Primaire")});
        // The port only records the request. The test puts the new cycle in its values and calls
        // changed(), as a controller's answer would, before the class choice can open.
        port.values.cycle = QStringLiteral("Primaire");
        port.changed();
        QVERIFY(sheet->classeChoice()->isEnabled());
        // Three entries are the "no class" line and the two classes. The labels count only real
        // entries, hence 2 for the classes and 1 for the groups.
        QCOMPARE(sheet->classeChoice()->count(), 3);
        QCOMPARE(sheet->classeLabel()->text(), QStringLiteral("Classe (Primaire) - 2"));
        QCOMPARE(sheet->groupeLabel()->text(), QStringLiteral("Groupe - 1"));
        // Index 2 is the second class, id 2. Index 0 is the "no class" line and must ask for
        // "none" rather than for an id.
        sheet->classeChoice()->activated(2);
        sheet->classeChoice()->activated(0);
        sheet->groupeChoice()->activated(1);
        sheet->statusChoice()->activated(sheet->statusChoice()->findData(QStringLiteral("non_inscrits")));
        QTest::mouseClick(sheet->incompleteSwitch()->toggle(), Qt::LeftButton);
        sheet->parentPhoneField()->setText(QStringLiteral("+224 622 00 11 22"));
        // setText() sends textChanged but not textEdited, which Qt keeps for typing, so the signal
        // is sent by hand for the sheet to take the number as typed.
        Q_EMIT sheet->parentPhoneField()->textEdited(sheet->parentPhoneField()->text());
        sheet->parentSearchButton()->click();
        // The calls must come in this order with none added. The phone number reaches the
        // controller just as it was typed, with its prefix and spaces.
        QCOMPARE(port.calls, (QStringList{QStringLiteral("filterByCycle Primaire"), QStringLiteral("filterByClasse 2"),
                                          QStringLiteral("filterByClasse none"), QStringLiteral("filterByGroupe 8"),
                                          QStringLiteral("setFiltre non_inscrits"), QStringLiteral("setIncompleteOnly 1"),
                                          QStringLiteral("searchParent +224 622 00 11 22")}));
        port.calls.clear();
        sheet->resetButton()->click();
        QCOMPARE(port.calls, QStringList{QStringLiteral("resetFilters")});
        // A reset clears the filters but leaves the sheet open, unlike apply.
        QVERIFY(view->filterSheet());
        port.calls.clear();
        sheet->applyButton()->click();
        // Nothing is asked for during the click itself; the reload follows once the event loop
        // runs. The 1 in "loadEleves 1" marks it as forced, where the first load sends 0.
        QVERIFY(port.calls.isEmpty());
        QTRY_COMPARE(port.calls, QStringList{QStringLiteral("loadEleves 1")});
        QTRY_VERIFY(!view->filterSheet());
    }

    // While a parent search runs its button waits.
    void parentSearchWaits()
    {
        FakeElevesPort port;
        port.searchingParent = true;
        port.values.parentFilterPhone = QStringLiteral("622001122");
        auto view = eleveScreenAt(port, 390);
        view->openFilters();
        // The clear button waits along with the search button, so the filter cannot be cleared
        // while its search is still running.
        QVERIFY(!view->filterSheet()->parentSearchButton()->isEnabled());
        QVERIFY(!view->filterSheet()->parentClearButton()->isEnabled());
        view->filterSheet()->close();
    }

    // The first load: the form data when a list is missing, then the list
    // 150 ms later, not forced; the default view mode from the width.
    void firstLoad()
    {
        FakeElevesPort port;
        auto view = eleveScreenAt(port, 800);
        // The view mode has to be settled first, before any data is asked for, and it is chosen
        // from the width the screen was given, here 800.
        QCOMPARE(port.calls.first(), QStringLiteral("applyDefaultViewMode 800"));
        // The list load is delayed, so after the single event pass in eleveScreenAt() it must not
        // have been sent yet.
        QVERIFY(!port.calls.contains(QStringLiteral("loadEleves 0")));
        QTRY_VERIFY(port.calls.contains(QStringLiteral("loadFormData")));
        QTRY_VERIFY(port.calls.contains(QStringLiteral("loadEleves 0")));
        QCOMPARE(port.calls.count(QStringLiteral("loadEleves 0")), 1);
        // The counts with it, so the figures are not left at 0.
        QCOMPARE(port.calls.count(QStringLiteral("loadEleveStats")), 1);
        // Shown again: nothing more.
        view->hide();
        view->show();
        // Longer than the 150 ms delay, so a second load started by showing the screen again would
        // have been recorded by now.
        QTest::qWait(200);
        QCOMPARE(port.calls.count(QStringLiteral("loadEleves 0")), 1);
    }

    // Loading, items, empty; the error banner over the empty state; the
    // loading-more line.
    void states()
    {
        FakeElevesPort port;
        // Loading with no rows yet gives the loading body; the last part of this test has loading
        // set with rows present and must keep the items.
        port.loading = true;
        auto view = eleveScreenAt(port, 390);
        QCOMPARE(view->bodyShown(), QStringLiteral("loading"));
        port.loading = false;
        // An error with no rows does not get a body of its own: the empty state is shown and the
        // banner in the header carries the message.
        port.error = QStringLiteral("Erreur lors de la récupération des élèves");
        port.changed();
        QCOMPARE(view->bodyShown(), QStringLiteral("empty"));
        QVERIFY(eleveVisible(view->header()->errorBanner()));
        QCOMPARE(view->header()->errorText()->text(), port.error);
        QCOMPARE(view->emptyState()->titleLabel()->text(), t("eleve_view_empty_title"));
        port.error.clear();
        port.rows = elevestest::sampleEleves(3);
        // Both flags are on, yet the rows stay on screen and only the line for loading more is
        // added. Going back to the loading body here would take away what the user is reading.
        port.loading = true;
        port.loadingMore = true;
        port.changed();
        QCOMPARE(view->bodyShown(), QStringLiteral("items"));
        QVERIFY(!eleveVisible(view->header()->errorBanner()));
        QVERIFY(eleveVisible(view->loadingMore()));
        testsupport::saveShot(view.get(), QStringLiteral("eleves_loading_more_390"));
    }

    // Rows and cards ask for the details through the view right; without it
    // the refusal is told and nothing opens. The footer and the per-page
    // choice ask for pages.
    void rowsAndFooterAsk()
    {
        FakeElevesPort port;
        port.rows = elevestest::sampleEleves(4);
        port.table = true;
        port.page = 2;
        port.last = 4;
        auto view = eleveScreenAt(port, 1280);
        port.calls.clear();
        // The sample ids start at 100, so row 1 is pupil 101. The right is checked first, and the
        // details are asked for only after it.
        QTest::mouseClick(view->table()->row(1), Qt::LeftButton);
        QCOMPARE(port.calls, (QStringList{QStringLiteral("ensureAfficherEleve"), QStringLiteral("details 101")}));
        port.calls.clear();
        view->table()->editButton(0)->click();
        // The port records these requests without moving, so the page stays at 2 of 4 and the next
        // and previous buttons both remain usable.
        view->footer()->pageButton(3)->click();
        view->footer()->nextButton()->click();
        view->footer()->previousButton()->click();
        view->footer()->perPageChoice()->activated(view->footer()->perPageChoice()->findData(25));
        view->footer()->perPageChoice()->activated(view->footer()->perPageChoice()->findData(50));
        // Six actions leave five entries: choosing 25 asks for a new page size, while choosing 50
        // asks for nothing.
        QCOMPARE(port.calls, (QStringList{QStringLiteral("completer 100"), QStringLiteral("goToPage 3"),
                                          QStringLiteral("loadNextPage"), QStringLiteral("loadPreviousPage"),
                                          QStringLiteral("setPerPage 25")}));
        // Page 2 is the current page. Its button may be disabled or may carry the "current"
        // property; either one is accepted.
        QVERIFY(!view->footer()->pageButton(2)->isEnabled() || view->footer()->pageButton(2)->property("current").toBool());

        port.granted = {false, false, true};
        port.changed();
        // Without the right these accessors return null, so the buttons are not in the row at all
        // rather than hidden or disabled.
        QVERIFY(!view->table()->viewButton(0));
        QVERIFY(!view->table()->menuButton(0));
        port.calls.clear();
        QTest::mouseClick(view->table()->row(0), Qt::LeftButton);
        // The tap still asks for the right, which lets the refusal be told, but no "details" call
        // may follow it.
        QCOMPARE(port.calls, QStringList{QStringLiteral("ensureAfficherEleve")});
    }

    // In card mode a scroll near the end appends the next page; in table
    // mode it never does.
    void scrollAppendsCards()
    {
        FakeElevesPort port;
        port.rows = elevestest::sampleEleves(30);
        port.last = 3;
        auto view = eleveScreenAt(port, 390, 600);
        QScrollBar *bar = view->scrollArea()->verticalScrollBar();
        // Waits until the content is tall enough to have a stretch that is not near the end. With
        // a shorter range, even the small scroll to 10 could count as near the end.
        QTRY_VERIFY(bar->maximum() > EleveListMetrics::kAppendDistance);
        port.calls.clear();
        bar->setValue(10);
        QVERIFY(!port.calls.contains(QStringLiteral("loadMoreEleves")));
        bar->setValue(bar->maximum());
        QCOMPARE(port.calls.count(QStringLiteral("loadMoreEleves")), 1);
        // changed() is not called here, so the scroll has to respect the running load without the
        // view having been refreshed.
        port.loadingMore = true;
        // One short of the end, because a scroll bar sends no signal when it is set to the value
        // it already has. The position is still near enough to the end to ask again if the running
        // load were ignored.
        bar->setValue(bar->maximum() - 1);
        QCOMPARE(port.calls.count(QStringLiteral("loadMoreEleves")), 1);

        port.loadingMore = false;
        port.table = true;
        port.changed();
        // The table has its own height, so the range is awaited again. Without it, the missing
        // call below would prove nothing.
        QTRY_VERIFY(bar->maximum() > EleveListMetrics::kAppendDistance);
        port.calls.clear();
        bar->setValue(bar->maximum());
        // Goes up and back down so that the end is reached by a real change of value, whatever
        // position the switch to the table left.
        bar->setValue(0);
        bar->setValue(bar->maximum());
        QVERIFY(!port.calls.contains(QStringLiteral("loadMoreEleves")));
    }

    // The header's chips, collapsed bar and search hand their actions on;
    // the filter signals follow the filters in force.
    void headerControls()
    {
        FakeElevesPort port;
        port.rows = elevestest::sampleEleves(2);
        port.total = 2;
        auto view = eleveScreenAt(port, 390);
        ElevesHeaderSection *header = view->header();
        QCOMPARE(header->collapsedTitle()->text(), QStringLiteral("2 élève(s)"));
        QVERIFY(!eleveVisible(header->panel()));
        QVERIFY(!eleveVisible(header->sortLabel()));
        // At 390 the header starts collapsed. Opening the panel does not replace the collapsed
        // bar; both stay visible.
        header->toggleButton()->click();
        QVERIFY(eleveVisible(header->panel()));
        QVERIFY(eleveVisible(header->collapsedBar()));
        QCOMPARE(header->panelLayoutName(), QStringLiteral("compact"));
        QVERIFY(!eleveVisible(header->filterDot()));
        QVERIFY(!header->collapsedFilterButton()->property("filtersOn").toBool());
        // A search text alone counts as a filter in force: it lights the dot and the "filtersOn"
        // property, and brings up the button that clears it.
        port.values.searchQuery = QStringLiteral("camara");
        port.changed();
        QVERIFY(eleveVisible(header->filterDot()));
        QVERIFY(header->collapsedFilterButton()->property("filtersOn").toBool());
        QVERIFY(eleveVisible(header->searchClear()));
        port.calls.clear();
        header->excelChip()->click();
        header->pdfChip()->click();
        header->refreshChip()->click();
        header->viewChip()->click();
        header->searchClear()->click();
        header->sortChoice()->activated(0);
        QCOMPARE(port.calls, (QStringList{QStringLiteral("exportListToExcel"), QStringLiteral("exportListToPdf"),
                                          QStringLiteral("refreshData"), QStringLiteral("toggleViewMode"),
                                          QStringLiteral("clearSearch"), QStringLiteral("setSort nom ASC")}));
        // Running: the chips ignore taps.
        port.exportingPdf = true;
        port.refreshing = true;
        // Both refresh controls, the chip and the button in the collapsed bar, have to respect the
        // same running state, as does the PDF chip with its own.
        port.changed();
        port.calls.clear();
        header->pdfChip()->click();
        header->refreshChip()->click();
        header->collapsedRefreshButton()->click();
        QVERIFY(port.calls.isEmpty());
        // Without the view right: no export chips.
        port.granted.canAfficher = false;
        // Losing the view right takes away the two export chips only; the filter chip stays.
        port.changed();
        QVERIFY(!eleveVisible(header->excelChip()));
        QVERIFY(!eleveVisible(header->pdfChip()));
        QVERIFY(eleveVisible(header->filterChip()));
    }

    // The filter bar: full-width switches up to 600 pixels, small ones
    // beyond; the reset with a filter; the tools for those allowed.
    void filterBar()
    {
        // The two sides of the limit: 600 still gets full-width switches and 601 is the first
        // width with small ones.
        for (int width : {600, 601}) {
            FakeElevesPort port;
            port.filterBar = true;
            port.values.incompleteOnly = true;
            port.values.filtre = QStringLiteral("inscrits");
            port.values.parentFilterId = 12;
            port.values.parentFilterName = QStringLiteral("Alpha Bah");
            auto view = eleveScreenAt(port, width);
            EleveFilterBar *bar = view->header()->filterBar();
            QVERIFY(eleveVisible(bar));
            QCOMPARE(bar->compactSwitches(), width > 600);
            QVERIFY(bar->incompleteSwitch()->isOn());
            QVERIFY(!bar->hasPhotoSwitch()->isOn());
            QVERIFY(eleveVisible(bar->resetButton()));
            QVERIFY(eleveVisible(bar->parentChip()));
            QCOMPARE(bar->parentChipText()->text(), QStringLiteral("Tuteur : Alpha Bah"));
            QVERIFY(eleveVisible(bar->cardsButton()));
            QVERIFY(eleveVisible(bar->importButton()));
            testsupport::saveShot(view.get(), QStringLiteral("eleves_filter_bar_%1").arg(width));
            port.calls.clear();
            bar->resetButton()->click();
            bar->cardsButton()->click();
            bar->importButton()->click();
            // The photo switch starts off, so one click asks for 1. The port does not take the new
            // value over by itself.
            QTest::mouseClick(bar->hasPhotoSwitch()->toggle(), Qt::LeftButton);
            QCOMPARE(port.calls, (QStringList{QStringLiteral("resetFilters"), QStringLiteral("downloadFilteredCartesA4Batch"),
                                              QStringLiteral("openImport"), QStringLiteral("setHasPhotoOnly 1")}));
            port.granted = {false, true, true};
            // This flag is separate from the granted rights, so both are changed before the two
            // tools are expected to go.
            port.creer = false;
            port.changed();
            QVERIFY(!eleveVisible(bar->cardsButton()));
            QVERIFY(!eleveVisible(bar->importButton()));
        }
    }

    // The batch bars: re-enrolment first, at any width, for those allowed;
    // the card bar only up to 1024 pixels.
    void batchBars_data()
    {
        // Qt Test runs batchBars() once for each row below. The values of a row must follow the
        // order and types of these columns.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("reinscriptionMode");
        QTest::addColumn<bool>("carteMode");
        QTest::addColumn<bool>("canReinscrire");
        QTest::addColumn<QString>("bar");
        // With both modes on, re-enrolment wins, so at most one bar is ever expected.
        QTest::newRow("both modes") << 800 << true << true << true << "reinscription";
        QTest::newRow("re-enrolment wide") << 1280 << true << false << true << "reinscription";
        QTest::newRow("re-enrolment without the right") << 800 << true << false << false << "none";
        QTest::newRow("cards narrow") << 800 << false << true << true << "cards";
        // The limit is inclusive: at 1024 the card bar still shows, while at 1280 the same mode
        // gives none.
        QTest::newRow("cards at 1024") << 1024 << false << true << true << "cards";
        QTest::newRow("cards wide") << 1280 << false << true << true << "none";
        QTest::newRow("no mode") << 390 << false << false << true << "none";
    }
    void batchBars()
    {
        // The names and types fetched here must match the columns declared in batchBars_data(), or
        // the test fails as it runs.
        QFETCH(int, width);
        QFETCH(bool, reinscriptionMode);
        QFETCH(bool, carteMode);
        QFETCH(bool, canReinscrire);
        QFETCH(QString, bar);
        FakeElevesPort port;
        port.rows = elevestest::sampleEleves(4);
        port.table = true;
        port.reinscriptionMode = reinscriptionMode;
        port.carteMode = carteMode;
        port.granted.canReinscrire = canReinscrire;
        auto view = eleveScreenAt(port, width);
        QCOMPARE(eleveVisible(view->reinscriptionBar()), bar == QStringLiteral("reinscription"));
        QCOMPARE(eleveVisible(view->cardsBar()), bar == QStringLiteral("cards"));
        // The tick boxes follow the bar, not the mode: with card mode on at 1280 there is no bar,
        // and so there must be no boxes either.
        QCOMPARE(view->table()->selectionBox(0) != nullptr, bar != QStringLiteral("none"));
    }

    // The re-enrolment selection: eligible rows tick, others are disabled; a
    // row tap toggles instead of opening; the bar counts and launches.
    void reinscriptionSelection()
    {
        FakeElevesPort port;
        port.rows = elevestest::sampleEleves(4);
        port.reinscriptionMode = true;
        // The selection holds ids as text. Key "101" is the second sample pupil, so card 1 starts
        // ticked; card 0 is not eligible and its box is disabled.
        port.reinscriptionKeys = {QStringLiteral("101")};
        auto view = eleveScreenAt(port, 390);
        testsupport::saveShot(view.get(), QStringLiteral("eleves_reinscription_selection_390"));
        QCOMPARE(view->cards().at(1)->selectionBox()->isChecked(), true);
        QVERIFY(view->cards().at(1)->selectionBox()->isEnabled());
        QVERIFY(!view->cards().at(0)->selectionBox()->isEnabled());
        QCOMPARE(view->reinscriptionBar()->countLabel()->text(), QStringLiteral("1 élève(s) sélectionné(s)"));
        QVERIFY(view->reinscriptionBar()->mainButton()->isEnabled());
        port.calls.clear();
        QTest::mouseClick(view->cards().at(1), Qt::LeftButton);
        QTest::mouseClick(view->cards().at(0), Qt::LeftButton);
        view->reinscriptionBar()->selectAllButton()->click();
        view->reinscriptionBar()->mainButton()->click();
        // Four clicks, three calls: the tap on the ineligible card 0 neither toggles nor opens the
        // details.
        QCOMPARE(port.calls, (QStringList{QStringLiteral("toggleReinscription 101"), QStringLiteral("selectAllReinscription"),
                                          QStringLiteral("launchReinscriptionMultiple")}));
        // An empty selection must disable the launch button, so that a re-enrolment cannot be
        // started for nobody.
        port.reinscriptionKeys.clear();
        port.changed();
        QVERIFY(!view->reinscriptionBar()->mainButton()->isEnabled());
        QVERIFY(!view->cards().at(1)->selectionBox()->isChecked());
    }

    // The card bar waits while the sheet is made.
    void cardsBarBusy()
    {
        FakeElevesPort port;
        port.rows = elevestest::sampleEleves(2);
        port.carteMode = true;
        // One card is selected, so the running download is the only thing that can hold the main
        // button back; it comes free once the flag drops.
        port.carteKeys = {QStringLiteral("100")};
        port.downloadingBatch = true;
        auto view = eleveScreenAt(port, 800);
        QVERIFY(!view->cardsBar()->mainButton()->isEnabled());
        QVERIFY(!view->cardsBar()->selectAllButton()->isEnabled());
        port.downloadingBatch = false;
        port.changed();
        QVERIFY(view->cardsBar()->mainButton()->isEnabled());
        QCOMPARE(view->cardsBar()->countLabel()->text(), QStringLiteral("1 sélectionné(s)"));
    }

    // The menus run their entries.
    void menuEntriesRun()
    {
        FakeElevesPort port;
        port.rows = elevestest::sampleEleves(2);
        auto view = eleveScreenAt(port, 800);
        port.calls.clear();
        EleveCard *card = view->cards().at(1);
        QStringList values;
        for (const EleveRowMenu::Entry &entry : card->menuEntries())
            values << entry.value;
        // The order matters too, since this is the order of the menu's entries.
        QCOMPARE(values, (QStringList{QStringLiteral("details"), QStringLiteral("completer"), QStringLiteral("matricule"),
                                      QStringLiteral("reinscription")}));
        for (const QString &value : values)
            Q_EMIT card->menuChosen(value);
        // Four entries make five calls, because "details" goes through the check of the view right
        // first, just as a tap on a row does.
        QCOMPARE(port.calls, (QStringList{QStringLiteral("ensureAfficherEleve"), QStringLiteral("details 101"),
                                          QStringLiteral("completer 101"), QStringLiteral("matricule 101"),
                                          QStringLiteral("reinscription 101")}));
    }
};

// The moc file is included below because the Q_OBJECT class is declared in this source file rather
// than in a header; without it the class has no meta-object code to link with.
TAVELO_TEST(EleveApiViewTest)
#include "eleve_api_view_test.moc"
