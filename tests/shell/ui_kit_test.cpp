/*
 * Drives the shared widgets with clicks, keys and resizes, and checks their signals, texts,
 * geometry and painted colours. Dialogs and sheets that answer through a task are started by a
 * small coroutine helper that stores the answer, so a test can first see that the question is open
 * and then act on it. Those that need a host get one from window(), which cleanup() destroys.
 * Theme colours are global, so cleanup() also clears their source and installs the theme again.
 * Built-in labels are expected in French, from the translations loaded at the start.
 */
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/shell/app_theme.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/app_card.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/calendar_popup.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/date_picker_field.h"
#include "app/widgets/date_range_picker_field.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/filter_bar.h"
#include "app/widgets/kpi_tile.h"
#include "app/widgets/list_tile.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/responsive_list_delegate.h"
#include "app/widgets/section_card.h"
#include "app/widgets/state_view.h"
#include "app/widgets/status_chip.h"
#include "app/widgets/window_overlay.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

using namespace app;

namespace {

// Five pupils with their class, fees and status: the columns a list screen has.
QStandardItemModel *pupilModel(QObject *parent)
{
    // The parent owns the model and the model owns its items, so callers free nothing. Passing the
    // list under test as the parent makes the model live as long as the list.
    auto *model = new QStandardItemModel(0, 4, parent);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("Nom"), QStringLiteral("Classe"), QStringLiteral("Solde"), QStringLiteral("Statut")});
    const QList<QStringList> rows = {
        {QStringLiteral("Aminata Camara"), QStringLiteral("6e A"), QStringLiteral("0 GNF"), QStringLiteral("Payé")},
        {QStringLiteral("Mamadou Diallo"), QStringLiteral("5e B"), QStringLiteral("150 000 GNF"),
         QStringLiteral("En attente")},
        {QStringLiteral("Fatoumata Bah"), QStringLiteral("4e A"), QStringLiteral("75 000 GNF"),
         QStringLiteral("Partiel")},
        {QStringLiteral("Ibrahima Sow"), QStringLiteral("3e C"), QStringLiteral("0 GNF"), QStringLiteral("Payé")},
        {QStringLiteral("Kadiatou Barry"), QStringLiteral("Terminale"), QStringLiteral("300 000 GNF"),
         QStringLiteral("Retard")},
    };
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &cell : row)
            items << new QStandardItem(cell);
        model->appendRow(items);
    }
    return model;
}

// Runs a task to its end without waiting: the result appears once the
// dialog is answered.
template <typename T> QCoro::Task<void> storeAnswer(QCoro::Task<T> task, std::optional<T> *answer)
{
    *answer = co_await std::move(task);
}

// Looks for one pixel of exactly this colour; rgb() leaves the alpha out. Smoothed edges hold
// blended colours, so a match needs a fully covered pixel. A null image has no pixels and gives
// false.
bool hasColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

} // namespace

// A slot with a _data partner runs once for each of its rows, and cleanup() follows each of those
// runs, so a row starts with no window and the default theme.
class UiKitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    // Replaces any earlier window, so pointers from a previous call are dead; the fixture keeps
    // the ownership. Events are processed once so that the size has taken effect before a dialog
    // is placed in the window.
    QWidget *window()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_window->show();
        QCoreApplication::processEvents();
        return m_window.get();
    }

    // Searches the host's children, so null means that the dialog has been deleted and not merely
    // hidden.
    static ConfirmDialog *openDialog(QWidget *host) { return host->findChild<ConfirmDialog *>(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }

    void cleanup()
    {
        // The window goes first, so its widgets are not restyled on the way out. The source must
        // be cleared before install(), because inEffect() builds the theme from the colours of
        // that moment; the other way round would install the old colours again.
        m_window.reset();
        appColors().setThemeSource({});
        AppTheme::inEffect(false).install();
    }

    void responsiveListSwitchesAtBreakpoints_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("mode");
        QTest::newRow("390 phone") << 390 << int(ResponsiveList::Mode::Cards);
        QTest::newRow("599") << 599 << int(ResponsiveList::Mode::Cards);
        QTest::newRow("600") << 600 << int(ResponsiveList::Mode::Compact);
        QTest::newRow("800 tablet") << 800 << int(ResponsiveList::Mode::Compact);
        QTest::newRow("999") << 999 << int(ResponsiveList::Mode::Compact);
        QTest::newRow("1000") << 1000 << int(ResponsiveList::Mode::Table);
        QTest::newRow("1280 desktop") << 1280 << int(ResponsiveList::Mode::Table);
    }
    void responsiveListSwitchesAtBreakpoints()
    {
        QFETCH(int, width);
        QFETCH(int, mode);
        ResponsiveList list;
        list.setModel(pupilModel(&list));
        list.setColumns({0, 1, 2});
        list.resize(width, 700);
        list.show();
        QCoreApplication::processEvents();
        QCOMPARE(int(list.mode()), mode);
        const bool table = mode == int(ResponsiveList::Mode::Table);
        QCOMPARE(list.currentView(),
                 table ? static_cast<QAbstractItemView *>(list.tableView())
                       : static_cast<QAbstractItemView *>(list.listView()));
        QVERIFY(list.currentView()->isVisible());
        // Both views exist in each mode, so the one not in use has to be hidden explicitly.
        QVERIFY(table ? !list.listView()->isVisible() : !list.tableView()->isVisible());
        // A card is taller than a compact line: it shows every other column.
        if (!table) {
            // Measures the first row as the view has laid it out. Eighty pixels separate a card
            // from a compact line, and a failure prints the height found.
            const int rowHeight = list.listView()->visualRect(list.model()->index(0, 0)).height();
            QVERIFY2(mode == int(ResponsiveList::Mode::Cards) ? rowHeight > 80 : rowHeight < 80,
                     qPrintable(QString::number(rowHeight)));
        }
        testsupport::saveShot(&list, QStringLiteral("ui_kit_list_%1").arg(width));
    }

    // A key column kept for filtering shows neither in the table (also
    // after the model is reset) nor among a card's lines.
    void responsiveListHidesKeyColumns()
    {
        ResponsiveList list;
        list.setModel(pupilModel(&list));
        // The list at the end names the key columns to hide, here column 3. At 1280 pixels the
        // table is the visible view, but the delegate of the hidden list view can still be asked
        // about its lines.
        list.setColumns({0, 1, 2, -1, {3}});
        list.resize(1280, 600);
        list.show();
        QCoreApplication::processEvents();
        QVERIFY(list.tableView()->isColumnHidden(3));
        QVERIFY(!list.tableView()->isColumnHidden(2));
        // A new model gives the table new columns, so the hiding has to be applied again here and
        // not only in setColumns(). The first model stays alive, as the list is its parent.
        list.setModel(pupilModel(&list));
        QVERIFY(list.tableView()->isColumnHidden(3));
        auto *delegate = qobject_cast<ResponsiveListDelegate *>(list.listView()->itemDelegate());
        QVERIFY(delegate);
        // Columns 0 to 2 already have their place on the card and column 3 is hidden, so no column
        // is left for a detail line.
        QVERIFY(delegate->detailColumns(list.model()).isEmpty());
        list.setColumns({0, 1, 2});
        // Without the key list the same column turns into a detail line and shows in the table
        // again: setColumns() must undo an earlier hiding as well.
        QCOMPARE(delegate->detailColumns(list.model()), QList<int>{3});
        QVERIFY(!list.tableView()->isColumnHidden(3));
    }

    void responsiveListFollowsItsModel()
    {
        ResponsiveList list;
        auto *model = pupilModel(&list);
        // The spies are attached before the model and the size are set, so the very first mode
        // change is counted too.
        QSignalSpy modes(&list, &ResponsiveList::modeChanged);
        QSignalSpy activated(&list, &ResponsiveList::activated);
        list.setModel(model);
        list.setPlaceholder(new StateView(StateView::Kind::Empty));
        list.resize(1280, 600);
        list.show();
        QCoreApplication::processEvents();
        // Setting the model and the placeholder, resizing and showing add up to one mode change,
        // not one for each step.
        QCOMPARE(modes.size(), 1);
        QVERIFY(!list.showsPlaceholder());

        // The same width again changes nothing; crossing a breakpoint tells once.
        list.resize(1100, 600);
        QCoreApplication::processEvents();
        QCOMPARE(modes.size(), 1);
        list.resize(390, 600);
        QCoreApplication::processEvents();
        QCOMPARE(modes.size(), 2);
        QCOMPARE(modes.last().at(0).value<ResponsiveList::Mode>(), ResponsiveList::Mode::Cards);

        // visualRect() answers in viewport coordinates, so the click goes to the viewport and not
        // to the view. The signal's first argument is the row, here 1.
        const QRect second = list.listView()->visualRect(model->index(1, 0));
        QTest::mouseClick(list.listView()->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().at(0).toInt(), 1);

        model->removeRows(0, model->rowCount());
        QCoreApplication::processEvents();
        QVERIFY(list.showsPlaceholder());
        QVERIFY(list.placeholder()->isVisible());
        // No events are processed before the check, so the placeholder must go during the
        // insertion itself. A single item is enough to make a row.
        model->appendRow(new QStandardItem(QStringLiteral("Nouvel élève")));
        QVERIFY(!list.showsPlaceholder());
    }

    void tokensFollowTheEstablishmentColours()
    {
        // These widgets exist before the colours change and are not created again, so they have to
        // restyle themselves when the tokens change.
        AppCard card;
        StatusChip chip(QStringLiteral("Actif"), StatusChip::Tone::Primary);
        KpiTile tile(QStringLiteral("Élèves"), QStringLiteral("1 250"), QStringLiteral("users"));
        const QString defaultPrimary = DynamicAppColors::defaultPrimary().name();
        QVERIFY(chip.styleSheet().contains(defaultPrimary));

        const QColor navbar(0x8E, 0x1B, 0x3A);
        ThemeColors theme{navbar, QColor(Qt::white), QColor(Qt::white)};
        // The source refers to the local theme, so it must be taken away before this test ends;
        // that happens further down, and in cleanup() if a check fails first.
        appColors().setThemeSource([&theme] { return std::optional<ThemeColors>(theme); });
        QSignalSpy changed(&ThemeTokenSource::instance(), &ThemeTokenSource::tokensChanged);
        // install() takes the new colours from the source and announces them once. The widgets
        // must restyle during this call, as no events are processed before their style sheets are
        // read.
        AppTheme::inEffect(false).install();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(ThemeTokens::current().primary, navbar);
        // Derived colours keep the establishment's hue.
        QVERIFY(qAbs(ThemeTokens::current().primaryContainer.hue() - navbar.hue()) <= 3);
        QVERIFY(chip.styleSheet().contains(navbar.name()));
        // Finding the new colour is not enough: a leftover of the default would mean that part of
        // the sheet was not rebuilt.
        QVERIFY(!chip.styleSheet().contains(defaultPrimary));
        QVERIFY(card.styleSheet().contains(StyleSheetBuilder::css(ThemeTokens::current().card)));
        // The tile's icon box is tinted with the new colour.
        QVERIFY(tile.styleSheet().contains(ThemeTokens::current().primaryContainer.name()));
        QVERIFY(AppTheme::inEffect(false).styleSheet().contains(navbar.name()));

        // Installing the same tokens again restyles nothing.
        AppTheme::inEffect(false).install();
        QCOMPARE(changed.size(), 1);

        // Going back takes the same two steps as going there, first the source and then install().
        // The count reaches 2 and not 3 because the repeated install() stayed silent.
        appColors().setThemeSource({});
        AppTheme::inEffect(false).install();
        QCOMPARE(changed.size(), 2);
        QVERIFY(chip.styleSheet().contains(defaultPrimary));
    }

    void styleSheetBuilderResolvesTokens()
    {
        ThemeTokens tokens = ThemeTokens::lightDefaults().withPrimary(QColor(0x12, 0x34, 0x56), QColor(Qt::white));
        // Mixes the three cases: rules with a selector, plain text without one, and names that are
        // not tokens.
        const QString sheet = StyleSheetBuilder(tokens)
                                  .rule(QStringLiteral("#a"),
                                        QStringLiteral("color:{primary};padding:{space.md};"
                                                       "font-size:{type.title};"))
                                  .rule(QStringLiteral("QPushButton"), QStringLiteral("background:{barrier};"))
                                  .plain(QStringLiteral("border:{unknownToken};margin:{space.huge};"))
                                  .build();
        // Known names are replaced, {space.md} by 12px and {barrier} by an rgba() value because it
        // is translucent. Unknown names stay as written, braces included, so a misspelt token can
        // be seen in the finished sheet. The pieces keep the order in which they were added.
        QCOMPARE(sheet,
                 QStringLiteral("#a{color:#123456;padding:12px;font-size:18px;}"
                                "QPushButton{background:rgba(0,0,0,138);}"
                                "border:{unknownToken};margin:{space.huge};"));
    }

    void confirmDialogAnswersWithoutNestedLoop_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm") << "confirm" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("barrier") << "barrier" << false;
    }
    void confirmDialogAnswersWithoutNestedLoop()
    {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        QWidget *host = window();
        std::optional<bool> result;
        // The two empty strings leave the button texts to the dialog, which must then use the
        // translated defaults checked below.
        ConfirmDialog::Options options{QStringLiteral("Supprimer l'élève ?"),
                                       QStringLiteral("Cette action est définitive."), QString(), QString(), true};
        // The task runs until the question is open and then returns here. It writes through a
        // pointer to result, so result has to live until the answer has come.
        auto running = storeAnswer(ConfirmDialog::ask(options, host), &result);
        // ask() came back at once: the question is open and unanswered.
        QVERIFY(!result.has_value());
        ConfirmDialog *dialog = openDialog(host);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Confirmer"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Annuler"));
        // Escape and the outside click go to the overlay, not to the dialog. The point (3, 3) lies
        // in the overlay's corner, away from the dialog, and so counts as a press on the barrier.
        if (how == QLatin1String("confirm"))
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog->overlay(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->overlay(), Qt::LeftButton, {}, QPoint(3, 3));
        // The answer may need the event loop to resume the waiting task, so it is polled.
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, answer);
        // The dialog can outlive its answer for a moment, so its deletion is awaited as well.
        QTRY_VERIFY(!openDialog(host));
    }

    void confirmDialogCallback()
    {
        QWidget *host = window();
        QList<bool> answers;
        ConfirmDialog *dialog = ConfirmDialog::open(
            {QStringLiteral("Valider ?"), QString(), QStringLiteral("Oui"), QStringLiteral("Non"), false},
            [&answers](bool yes) { answers << yes; }, host);
        QVERIFY(dialog);
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Oui"));
        testsupport::saveShot(host, QStringLiteral("ui_kit_confirm"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // Not polled: the callback has to run before mouseClick() returns, unlike the task in the
        // test above.
        QCOMPARE(answers, QList<bool>{true});
        QTRY_VERIFY(!openDialog(host));
        // Checked again once the dialog is gone: its closing must not report a second answer.
        QCOMPARE(answers, QList<bool>{true});
    }

    void actionSheetAnswersTheChosenIndex_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("press"); // -1: cancel button
        QTest::addColumn<int>("answer");
        QTest::newRow("phone, second action") << 390 << 1 << 1;
        QTest::newRow("desktop, first action") << 1280 << 0 << 0;
        // Cancelling answers -1, which cannot be mistaken for the index of an action.
        QTest::newRow("cancel") << 800 << -1 << -1;
    }
    void actionSheetAnswersTheChosenIndex()
    {
        QFETCH(int, width);
        QFETCH(int, press);
        QFETCH(int, answer);
        QWidget *host = window();
        // The size must be in effect before the sheet opens, because the sheet is placed according
        // to the host's width.
        host->resize(width, 700);
        QCoreApplication::processEvents();
        std::optional<int> result;
        ActionSheet::Options options;
        options.title = QStringLiteral("Paiement");
        options.actions = {{QStringLiteral("Imprimer le reçu"), QStringLiteral("notes"), false},
                           {QStringLiteral("Envoyer par email"), QStringLiteral("mail"), false},
                           {QStringLiteral("Annuler le paiement"), QStringLiteral("close"), true}};
        auto running = storeAnswer(ActionSheet::choose(options, host), &result);
        QVERIFY(!result.has_value());
        auto *sheet = host->findChild<ActionSheet *>();
        QVERIFY(sheet);
        // The cancel button is not among the action buttons, so an index here matches the order of
        // options.actions.
        QCOMPARE(sheet->actionButtons().size(), 3);
        // Lets the sheet take its final place before it is measured. QRect::bottom() is y + height
        // - 1, so a sheet flush with the edge of a 700 pixel host ends at 699.
        QCoreApplication::processEvents();
        // Docked to the bottom edge on a phone, centred from the tablet width.
        if (width < 600)
            QCOMPARE(sheet->geometry().bottom(), host->height() - 1);
        else
            QVERIFY(sheet->geometry().bottom() < host->height() - 1);
        testsupport::saveShot(host, QStringLiteral("ui_kit_action_sheet_%1").arg(width));
        QTest::mouseClick(press < 0 ? sheet->cancelButton() : sheet->actionButtons().at(press), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, answer);
    }

    // Each choice runs its own action; closing without a choice runs none,
    // and no choice at all opens nothing.
    void actionSheetChoicesRunTheChosenAction()
    {
        QWidget *host = window();
        host->resize(800, 700);
        QCoreApplication::processEvents();
        // With an empty list of choices the call gives back null, so a caller must test the
        // pointer before using the sheet.
        QVERIFY(!ActionSheet::openChoices(QStringLiteral("Vide"), QString(), {}, host));
        // The first pass presses the second button and expects "delete" alone; the second pass
        // cancels and expects nothing.
        for (int press : {1, -1}) {
            // New for each pass, as the actions capture it by reference and an entry from the
            // first pass would spoil the second.
            QStringList ran;
            QList<ActionSheet::Choice> choices{
                {{QStringLiteral("Modifier"), QStringLiteral("edit"), false}, [&ran]() { ran << QStringLiteral("edit"); }},
                {{QStringLiteral("Supprimer"), QStringLiteral("trash"), true}, [&ran]() { ran << QStringLiteral("delete"); }}};
            ActionSheet *sheet = ActionSheet::openChoices(QStringLiteral("6e A"), QString(), choices, host);
            QVERIFY(sheet);
            QTest::mouseClick(press < 0 ? sheet->cancelButton() : sheet->actionButtons().at(press), Qt::LeftButton);
            // An empty list matches at once, so the comparison alone would pass before a wrongly
            // started action had time to run. The pause gives it that time.
            if (press < 0)
                QTest::qWait(50);
            QTRY_COMPARE(ran, press < 0 ? QStringList{} : QStringList{QStringLiteral("delete")});
        }
    }

    void debouncedSearchReportsOnceAfterTheDelay()
    {
        // A delay far above the pauses between keystrokes, so that a loaded
        // machine does not stretch a pause past it.
        constexpr int kDelayMs = 1000;
        DebouncedSearchField field(kDelayMs);
        QSignalSpy searches(&field, &DebouncedSearchField::searchChanged);
        field.show();
        QElapsedTimer typing;
        typing.start();
        QTest::keyClicks(field.edit(), QStringLiteral("ami"));
        QTest::qWait(30);
        QTest::keyClicks(field.edit(), QStringLiteral("nata"));
        // Read after the last key has been handled, so it tells how long all the typing took,
        // pause included.
        const qint64 lastKey = typing.elapsed();
        QTest::qWait(30);
        // Typing goes on within the delay: nothing reported yet (unless the
        // machine itself stalled for a whole delay between the keystrokes).
        const bool stalled = lastKey >= kDelayMs;
        if (!stalled) {
            QCOMPARE(searches.size(), 0);
            QVERIFY(field.isPending());
        }
        // Normally the two bursts give one report. After a stall the first burst has been reported
        // by itself, so "ami" and "aminata" make two.
        QTRY_COMPARE(searches.size(), stalled ? 2 : 1);
        // The field's timer started slightly before lastKey was read, so the time measured can
        // fall a little short of the delay. Half the delay leaves room for that and still shows
        // that the report did not come at once.
        QVERIFY2(typing.elapsed() - lastKey >= kDelayMs / 2, qPrintable(QString::number(typing.elapsed() - lastKey)));
        QCOMPARE(searches.last().at(0).toString(), QStringLiteral("aminata"));
        // A further wait shows that the report is not repeated.
        QTest::qWait(200);
        QCOMPARE(searches.size(), stalled ? 2 : 1);
        searches.clear();

        // Enter reports at once; the same text again is not reported.
        QTest::keyClicks(field.edit(), QStringLiteral(" "));
        // The text is now "aminata " with a space at the end. It counts as the same search as the
        // last one reported, so even Enter stays silent.
        QTest::keyClick(field.edit(), Qt::Key_Return);
        QCOMPARE(searches.size(), 0);
        // Typed after the space, so the search becomes "aminata b": a space inside the text is
        // kept.
        QTest::keyClicks(field.edit(), QStringLiteral("b"));
        QTest::keyClick(field.edit(), Qt::Key_Return);
        QCOMPARE(searches.size(), 1);
        QCOMPARE(searches.last().at(0).toString(), QStringLiteral("aminata b"));
        // Enter also ends the waiting period, otherwise the same search would still be due when
        // the delay ran out.
        QVERIFY(!field.isPending());
        QTest::qWait(150);
        QCOMPARE(searches.size(), 1);

        // Clearing reports the empty search at once.
        QTest::mouseClick(field.clearButton(), Qt::LeftButton);
        // Checked straight after the click, without waiting for the delay.
        QCOMPARE(searches.size(), 2);
        QCOMPARE(searches.last().at(0).toString(), QString());
    }

    void filterBarReportsAllValues()
    {
        FilterBar bar;
        // A delay of 20 ms keeps the wait for the search short; the choice below reports without
        // one.
        bar.addSearch(QStringLiteral("Rechercher un élève"), 20);
        // The key "statut" names this choice in the reported map. The first entry carries an
        // invalid QVariant, which means no filter.
        QComboBox *status = bar.addChoice(QStringLiteral("statut"),
                                          {{QStringLiteral("Tous"), QVariant()},
                                           {QStringLiteral("Payé"), QStringLiteral("paye")},
                                           {QStringLiteral("Retard"), QStringLiteral("retard")}});
        QSignalSpy changes(&bar, &FilterBar::filtersChanged);
        bar.resize(1000, 60);
        bar.show();
        // With nothing filtered there is nothing to reset, so the button starts disabled and goes
        // back to that after the reset.
        QVERIFY(!bar.resetButton()->isEnabled());
        status->setCurrentIndex(2);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.last().at(0).toMap().value(QStringLiteral("statut")).toString(), QStringLiteral("retard"));
        QVERIFY(bar.resetButton()->isEnabled());
        QTest::keyClicks(bar.searchField()->edit(), QStringLiteral("sow"));
        // The search goes through its delay first, so this report is polled, while the one for the
        // choice was there at once.
        QTRY_COMPARE(changes.size(), 2);
        QCOMPARE(changes.last().at(0).toMap().value(QStringLiteral("search")).toString(), QStringLiteral("sow"));
        QTest::mouseClick(bar.resetButton(), Qt::LeftButton);
        // The reset clears the search and the choice but reports once, so a listening screen
        // reloads a single time. Two reports would make the count 4.
        QCOMPARE(changes.size(), 3);
        const QVariantMap values = changes.last().at(0).toMap();
        QCOMPARE(values.value(QStringLiteral("search")).toString(), QString());
        // After the reset the choice has no valid value, which a reader of the map must take as no
        // filter and not as an empty status.
        QVERIFY(!values.value(QStringLiteral("statut")).isValid());
        QVERIFY(!bar.resetButton()->isEnabled());
    }

    void datePickersReportThePickedDays()
    {
        QWidget *host = window();
        auto *column = new QVBoxLayout(host);
        auto *single = new DatePickerField(QString(), host);
        auto *range = new DateRangePickerField(QString(), host);
        column->addWidget(single);
        column->addWidget(range);
        column->addStretch(1);
        // Lets the layout place both fields first, as the popup's position is compared with that
        // of its field.
        QCoreApplication::processEvents();
        QSignalSpy dates(single, &DatePickerField::dateChanged);
        QSignalSpy ranges(range, &DateRangePickerField::rangeChanged);

        QTest::mouseClick(single->button(), Qt::LeftButton);
        QVERIFY(single->popup());
        // Opened under the field on a tablet width.
        QVERIFY(single->popup()->y() >= single->mapTo(host, QPoint(0, single->height())).y());
        // Emits the calendar's own signal in place of a mouse click, which spares the test from
        // finding the cell of that day.
        Q_EMIT single->popup()->calendar()->clicked(QDate(2026, 3, 14));
        QCOMPARE(dates.size(), 1);
        QCOMPARE(single->date(), QDate(2026, 3, 14));
        QCOMPARE(single->button()->text(), QStringLiteral("14/03/2026"));
        // The field must forget the popup as soon as a day is picked, without waiting for the
        // event loop.
        QVERIFY(!single->popup());

        // Picked latest first: the range comes out in order.
        range->openPicker();
        QVERIFY(range->popup());
        Q_EMIT range->popup()->calendar()->clicked(QDate(2026, 1, 31));
        // One day is only half a range, so the popup stays open and nothing is reported yet.
        QVERIFY(range->popup());
        QCOMPARE(ranges.size(), 0);
        // The second day lies before the first. The field must swap them, giving 1 January as the
        // start and 31 January as the end, and report once.
        Q_EMIT range->popup()->calendar()->clicked(QDate(2026, 1, 1));
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(range->start(), QDate(2026, 1, 1));
        QCOMPARE(range->end(), QDate(2026, 1, 31));
        QCOMPARE(range->button()->text(), QStringLiteral("01/01/2026 - 31/01/2026"));

        // Closed after one day: the period stays.
        range->openPicker();
        Q_EMIT range->popup()->calendar()->clicked(QDate(2026, 6, 1));
        // Closes the popup with no answer while 1 June is picked as the first day. That half
        // choice must be dropped, so the earlier range stays and no report is added.
        range->popup()->overlay()->closeWith();
        // Gives the popup time to go before the field is asked for it.
        QCoreApplication::processEvents();
        QVERIFY(!range->popup());
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(range->end(), QDate(2026, 1, 31));
    }

    void paginationFooterAsksForNeighbourPages()
    {
        PaginationFooter footer;
        QSignalSpy asked(&footer, &PaginationFooter::pageRequested);
        // The arguments are page, page size and total. 230 rows at 50 a page make 4.6, rounded up
        // to 5 pages, and page 2 covers rows 51 to 100.
        footer.setState(2, 50, 230);
        QCOMPARE(footer.pageCount(), 5);
        QCOMPARE(footer.pageLabel()->text(), QStringLiteral("Page 2 sur 5"));
        QCOMPARE(footer.rangeLabel()->text(), QStringLiteral("51-100 / 230"));
        // A press only asks for a page; the footer stays on page 2 until setState() is called.
        // That is why the two presses ask for 3 and 1, and not for 3 and 2.
        footer.nextButton()->click();
        footer.previousButton()->click();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).at(0).toInt(), 3);
        QCOMPARE(asked.at(1).at(0).toInt(), 1);

        // Page 9 lies past the end and is brought back to 5, the last page. It starts at row 201
        // and is cut off at the total, 230, where a full page would reach 250.
        footer.setState(9, 50, 230);
        QCOMPARE(footer.page(), 5);
        QVERIFY(!footer.nextButton()->isEnabled());
        QCOMPARE(footer.rangeLabel()->text(), QStringLiteral("201-230 / 230"));
        // An empty result must read 0-0 and not 1-0, and with no neighbour page both buttons are
        // off.
        footer.setState(1, 50, 0);
        QCOMPARE(footer.rangeLabel()->text(), QStringLiteral("0-0 / 0"));
        QVERIFY(!footer.previousButton()->isEnabled());
        QVERIFY(!footer.nextButton()->isEnabled());
    }

    void stateViewsTellTheirKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << int(StateView::Kind::Empty) << "inbox"
                               << "Aucune donnée";
        QTest::newRow("error") << int(StateView::Kind::Error) << "alert-circle"
                               << "Erreur";
        QTest::newRow("offline") << int(StateView::Kind::Offline) << "wifi-off"
                                 << "Hors ligne";
        QTest::newRow("locked") << int(StateView::Kind::Locked) << "lock"
                                << "Accès refusé";
    }
    void stateViewsTellTheirKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, icon);
        QFETCH(QString, title);
        // Builds the view from its kind alone, so the title comes from the translations and the
        // icon name from the kind.
        StateView view{StateView::Kind(kind)};
        QCOMPARE(StateView::iconName(view.kind()), icon);
        QCOMPARE(view.titleLabel()->text(), title);
        int pressed = 0;
        // The action is set after construction, and the button has to appear for it. The callback
        // counts, so a press that ran it twice would be noticed.
        view.setAction(QStringLiteral("Réessayer"), [&pressed]() { ++pressed; });
        view.resize(390, 500);
        view.show();
        QCoreApplication::processEvents();
        QVERIFY(view.actionButton()->isVisible());
        QTest::mouseClick(view.actionButton(), Qt::LeftButton);
        QCOMPARE(pressed, 1);
        // A right icon name is not enough: the pixmap is null if the icon could not be drawn.
        QVERIFY(!view.findChild<QLabel *>(QStringLiteral("state_icon"))->pixmap().isNull());
    }

    void everyIconRendersInItsColour()
    {
        // Takes the folder from the path of one known icon, so icons added to it later are checked
        // without a change here.
        const QDir icons(QFileInfo(AppIcons::filePath(QStringLiteral("search"))).absolutePath());
        const QStringList files = icons.entryList({QStringLiteral("*.svg")});
        // Without a minimum, a wrong folder would give an empty list and the loop below would pass
        // with nothing checked.
        QVERIFY(files.size() >= 30);
        const QColor colour(0x20, 0x90, 0x40);
        for (const QString &file : files) {
            const QString name = QFileInfo(file).completeBaseName();
            if (name == QLatin1String("app_icon"))
                continue;
            // The colour is one that an icon would hardly have by itself, so finding it shows that
            // the tint was applied. At 48 pixels the strokes are wide enough to hold fully covered
            // pixels.
            const QImage image = AppIcons::pixmap(name, colour, 48).toImage();
            QVERIFY2(!image.isNull(), qPrintable(name));
            QVERIFY2(hasColour(image, colour), qPrintable(name));
        }
        // An unknown name must give a null pixmap, which callers can test for.
        QVERIFY(AppIcons::pixmap(QStringLiteral("no-such-icon"), colour, 24).isNull());
    }

    void chipsAndTilesRender()
    {
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        auto *chips = new QHBoxLayout();
        const QList<QPair<QString, StatusChip::Tone>> tones
            = {{QStringLiteral("Brouillon"), StatusChip::Tone::Neutral},
               {QStringLiteral("Actif"), StatusChip::Tone::Primary},
               {QStringLiteral("Nouveau"), StatusChip::Tone::Info},
               {QStringLiteral("Payé"), StatusChip::Tone::Success},
               {QStringLiteral("En attente"), StatusChip::Tone::Warning},
               {QStringLiteral("Retard"), StatusChip::Tone::Error}};
        // Keeps the chips at hand for the checks; the page owns them.
        QList<StatusChip *> made;
        for (const auto &[text, tone] : tones) {
            auto *chip = new StatusChip(text, tone, &page);
            chips->addWidget(chip);
            made << chip;
        }
        chips->addStretch(1);
        column->addLayout(chips);
        auto *tiles = new QHBoxLayout();
        auto *pupils
            = new KpiTile(QStringLiteral("Élèves inscrits"), QStringLiteral("1 250"), QStringLiteral("users"), &page);
        // The trend is a direction plus a text. The direction decides the colour, which the end of
        // this test checks.
        pupils->setTrend(KpiTile::Trend::Up, QStringLiteral("+4 % ce mois"));
        auto *late = new KpiTile(QStringLiteral("Paiements en retard"), QStringLiteral("37"),
                                 QStringLiteral("alert-circle"), &page);
        late->setTrend(KpiTile::Trend::Down, QStringLiteral("-12 % ce mois"));
        tiles->addWidget(pupils);
        tiles->addWidget(late);
        column->addLayout(tiles);
        column->addStretch(1);
        // The callback checks the page at the width it has just been given. A failed check inside
        // it leaves the callback and not this function, so the lines after the call still run.
        testsupport::renderAtWidths(&page, QStringLiteral("ui_kit_chips"), 300, [&](int) {
            const QImage shot = page.grab().toImage();
            for (StatusChip *chip : made) {
                QVERIFY(chip->isVisible());
                // The chip must be at least as wide as its text, or the label would be cut off.
                QVERIFY(chip->width() >= chip->fontMetrics().horizontalAdvance(chip->text()));
                // The chip's own background colour is on screen.
                const QImage own = chip->grab().toImage();
                // Looks at the chip's own picture and not at the page, where another widget could
                // supply the same colour.
                QVERIFY2(hasColour(own, StatusChip::background(chip->tone())), qPrintable(chip->text()));
            }
            QVERIFY(pupils->trendLabel()->isVisible());
            QVERIFY(hasColour(shot, ThemeTokens::current().primaryContainer));
        });
        // The colour follows the direction and not the meaning: late payments that fall by 12 %
        // are good news, yet Down takes the error colour.
        QVERIFY(pupils->styleSheet().contains(ThemeTokens::current().success.name()));
        QVERIFY(late->styleSheet().contains(ThemeTokens::current().error.name()));
    }

    // A list screen made of the kit, looked at in the three widths.
    void listScreenGallery()
    {
        QWidget page;
        page.setObjectName(QStringLiteral("gallery"));
        page.setAttribute(Qt::WA_StyledBackground);
        // The id selector keeps the background on the page itself; a rule without it would reach
        // the child widgets as well.
        page.setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("#gallery{background:{background};}")));
        auto *column = new QVBoxLayout(&page);
        column->setSpacing(12);
        auto *kpis = new QHBoxLayout();
        kpis->addWidget(new KpiTile(QStringLiteral("Élèves"), QStringLiteral("1 250"), QStringLiteral("users"), &page));
        kpis->addWidget(
            new KpiTile(QStringLiteral("Encaissé"), QStringLiteral("48 M GNF"), QStringLiteral("trending-up"), &page));
        column->addLayout(kpis);
        auto *section = new SectionCard(QStringLiteral("Élèves"), QStringLiteral("Année 2025-2026"), &page);
        auto *add = new QPushButton(QStringLiteral("Ajouter"), section);
        section->setTrailing(add);
        auto *filters = new FilterBar(section);
        filters->addSearch(QStringLiteral("Rechercher un élève"));
        filters->addChoice(
            QStringLiteral("classe"),
            {{QStringLiteral("Toutes les classes"), QVariant()}, {QStringLiteral("6e A"), QStringLiteral("6A")}});
        section->bodyLayout()->addWidget(filters);
        auto *range = new DateRangePickerField(QString(), section);
        // Set from code, so the field shows a period in the picture without its popup being
        // opened.
        range->setRange(QDate(2025, 10, 1), QDate(2026, 6, 30));
        section->bodyLayout()->addWidget(range);
        auto *list = new ResponsiveList(section);
        list->setModel(pupilModel(list));
        list->setColumns({0, 1, 2});
        list->setMinimumHeight(330);
        section->bodyLayout()->addWidget(list, 1);
        auto *footer = new PaginationFooter(section);
        // Page 1 of 23 rows at 5 a page gives 5 pages. The model holds five pupils, so the list
        // and the footer fit together in the picture.
        footer->setState(1, 5, 23);
        section->bodyLayout()->addWidget(footer);
        column->addWidget(section, 1);
        auto *tile
            = new ListTile(QStringLiteral("Données hors ligne"), QStringLiteral("3 changements en attente"), &page);
        tile->setLeadingIcon(QStringLiteral("cloud-off"));
        tile->setTrailing(new StatusChip(QStringLiteral("En attente"), StatusChip::Tone::Warning));
        tile->setShowsChevron(true);
        column->addWidget(tile);
        testsupport::renderAtWidths(&page, QStringLiteral("ui_kit_gallery"), 1000, [&](int width) {
            // The section's margins make the list narrower than the page, so the expected mode
            // comes from the list's own width. A page just above a breakpoint may hold a list that
            // is still below it.
            QCOMPARE(list->mode(), ResponsiveList::modeFor(list->width()));
            // The filter controls stack on a phone.
            const auto *search = filters->searchField();
            // The combo box is found by its object name, "filter_" followed by the key given to
            // addChoice().
            const auto *combo = filters->findChild<QComboBox *>(QStringLiteral("filter_classe"));
            // Compares two truth values, so both directions are checked: below 600 the combo box
            // must sit lower than the search field, and from 600 on it must not.
            QCOMPARE(combo->y() > search->y(), width < 600);
        });
    }
};

TAVELO_TEST(UiKitTest)
#include "ui_kit_test.moc"
