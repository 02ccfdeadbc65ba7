// The academic years screen and its cards: what each card shows for the
// payment modalities, and the screen at a phone's, a tablet's and a
// desktop's width.
#include "tests/shell/annees/annees_fixture.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/core/navigation/router.h"
#include "app/modules/annees/annees_feature.h"
#include "app/modules/annees/views/annees_api_view.h"
#include "app/shell/my_app.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/window_overlay.h"
#include "app/modules/annees/widgets/annee_card.h"
#include "app/modules/annees/widgets/annee_tranche_bar.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/kpi_tile.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/state_view.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace app;
using anneestest::serverYear;
using anneestest::YearsScreen;

namespace {

// Checks the year cards on their own first, then the whole screen, with data written the way the
// back end sends it. The card tests turn JSON into a year through yearOf and build an AnneeCard
// for a given width. The screen tests put an AnneesApiView over the controller of a YearsScreen
// and wait for the rows, which arrive through the event loop. The route test adds a Router and
// installs a router, an overlay host and a clock that live on its stack, so it has to withdraw all
// three before it returns.
const QStringList kViewSchoolEditor{QStringLiteral("modifier_ecole")};

// Goes through the service's own parser, so the cards get the defaults a real answer would give.
// The JSON must be one the parser accepts, as the result is unwrapped without a check.
Annee yearOf(const QJsonObject &json)
{
    return AnneeApiService::parseAnneeFromApi(json).value();
}

// Searches the whole subtree and keeps the order in which Qt lists the children; cardBlocks relies
// on that order when it compares the percentages one by one.
QStringList labelTexts(const QWidget *root, const QString &name)
{
    QStringList out;
    for (const QLabel *label : root->findChildren<QLabel *>(name))
        out << label->text();
    return out;
}

// The subtitle is found by a naming rule: the block's object name followed by "_subtitle". A
// missing label gives an empty text, which fails the comparison instead of crashing.
QString subtitleOf(const QWidget *block)
{
    const QLabel *label = block->findChild<QLabel *>(block->objectName() + QStringLiteral("_subtitle"));
    return label ? label->text() : QString();
}

} // namespace

class AnneesApiViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // YearsScreen puts its service in the shared registry, so it is emptied after each test and
    // each data row.
    void cleanup() { ServiceRegistry::instance().clear(); }

    void percentText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 25.0 << "25 %";
        QTest::newRow("a tenth") << 12.5 << "12.5 %";
        QTest::newRow("a third") << 100.0 / 3 << "33.3 %";
        // A sum of doubles may miss 100 by a tiny fraction; the text must still be a plain "100 %"
        // with no decimal.
        QTest::newRow("summed to a whole") << 33.33 + 33.33 + 33.34 << "100 %";
        // The counterpart of the row above: 33.3 x 3 = 99.9 is a real gap and must not be rounded
        // up to 100.
        QTest::newRow("summed short of it") << 33.3 * 3 << "99.9 %";
    }
    void percentText()
    {
        QFETCH(double, value);
        // QTEST fetches the "text" column itself and compares it with the result.
        QTEST(AnneeCard::formatPercent(value), "text");
    }

    // What a card shows of each kind of year.
    void cardBlocks_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("months");
        QTest::addColumn<bool>("tranches");
        QTest::addColumn<QString>("tranchesSubtitle");
        QTest::addColumn<QStringList>("percents");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<bool>("twoModalities");
        // No modality and no shares are given here: the months alone are enough for the month
        // block, and the instalment block stays out.
        QTest::newRow("by month, ten months")
            << QByteArray(R"({"id":1,"nom":"2024-2025","mois_ids":[9,10,11,12,1,2,3,4,5,6]})") << 1280 << true << false
            << QString() << QStringList{} << false << false;
        // Without percentages the card divides equally, 100 / 3 = 33.3, and says in its subtitle
        // that this is an estimate.
        QTest::newRow("by instalment, three estimated")
            << QByteArray(R"({"id":1,"nom":"2024-2025","modalite_paiement":"tranche","nombre_tranches":3})") << 1280
            << false << true << "3 tranches • répartition estimée" << QStringList(3, "33.3 %") << false << false;
        // The subtitle keeps the stored 0, while the drawing uses at least one segment, which then
        // takes the full 100 %.
        QTest::newRow("no instalment still draws one")
            << QByteArray(R"({"id":1,"nom":"2024-2025","modalite_paiement":"tranche","nombre_tranches":0})") << 1280
            << false << true << "0 tranches • répartition estimée" << QStringList{"100 %"} << false << false;
        // The limit of 12 applies before the division: each segment reads 100 / 12 = 8.3 and not
        // 100 / 15 = 6.7, while the subtitle keeps 15.
        QTest::newRow("15 instalments draw 12")
            << QByteArray(R"({"id":1,"nom":"2024-2025","modalite_paiement":"tranche","nombre_tranches":15})") << 800
            << false << true << "15 tranches • répartition estimée" << QStringList(12, "8.3 %") << false << false;
        // Months and percentages together bring out both blocks. Given percentages are added up in
        // the subtitle, 40 + 30 + 30 = 100, instead of being called estimated.
        QTest::newRow("both, wide: side by side")
            << QByteArray(R"({"id":1,"nom":"2024-2025","mois_ids":[9],"pourcentages_tranches":[40,30,30]})") << 1280
            << true << true << "3 tranches • 100 % au total" << QStringList{"40 %", "30 %", "30 %"} << true << true;
        // The same two blocks no longer fit next to each other at 800. The total shows the stored
        // 33.3 x 3 = 99.9 as it is.
        QTest::newRow("both, tablet: stacked")
            << QByteArray(R"({"id":1,"nom":"2024-2025","mois_ids":[9],"pourcentages_tranches":[33.3,33.3,33.3]})")
            << 800 << true << true << "3 tranches • 99.9 % au total" << QStringList(3, "33.3 %") << false << true;
    }
    void cardBlocks()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, width);
        QFETCH(bool, months);
        QFETCH(bool, tranches);
        QFETCH(QString, tranchesSubtitle);
        QFETCH(QStringList, percents);
        QFETCH(bool, sideBySide);
        QFETCH(bool, twoModalities);
        const Annee year = yearOf(QJsonDocument::fromJson(json).object());
        AnneeCard card(year, width, {true, true});
        // A block the year does not call for is not built at all, so its accessor returns null; a
        // hidden block would fail here.
        QCOMPARE(card.monthsBlock() != nullptr, months);
        QCOMPARE(card.tranchesBlock() != nullptr, tranches);
        QCOMPARE(card.blocksSideBySide(), sideBySide);
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("annee_two_modalities")) != nullptr, twoModalities);
        if (months)
            QCOMPARE(card.findChildren<QLabel *>(QStringLiteral("annee_month_chip")).size(), year.selectedMonths.size());
        if (tranches) {
            QCOMPARE(subtitleOf(card.tranchesBlock()), tranchesSubtitle);
            QCOMPARE(labelTexts(&card, QStringLiteral("annee_tranche_percent")), percents);
            // The bar and the percentage labels must agree, including where the number drawn
            // differs from the stored count (0 gives 1, 15 gives 12).
            QCOMPARE(card.trancheBar()->segmentCount(), percents.size());
            // The note belongs to calculated shares only, so it must be missing as soon as the
            // year carries percentages of its own.
            QCOMPARE(card.findChild<QLabel *>(QStringLiteral("annee_estimate_note")) != nullptr,
                     year.pourcentagesTranches.isEmpty());
        }
    }

    // The active year: no "Activer"; on a phone its action row holds the
    // edit tile and the icon-only delete tile.
    void currentYearActions()
    {
        const Annee active = yearOf(serverYear(1, "2024-2025", true));
        AnneeCard phone(active, 390, {true, true});
        // The button does not exist for the active year, so code that uses activateButton() has to
        // allow for null.
        QVERIFY(!phone.activateButton());
        QVERIFY(phone.isCompact());
        QVERIFY(phone.deleteButton()->text().isEmpty());
        // Without its text the tile is explained by the tooltip alone, hence the check on both.
        QCOMPARE(phone.deleteButton()->toolTip(), QStringLiteral("Supprimer"));
        QCOMPARE(phone.findChild<QLabel *>(QStringLiteral("annee_card_status"))->text(), QStringLiteral("Active"));
        const Annee other = yearOf(serverYear(2, "2025-2026"));
        AnneeCard desktop(other, 1280, {true, true});
        QCOMPARE(desktop.activateButton()->text(), QStringLiteral("Activer"));
        QCOMPARE(desktop.deleteButton()->text(), QStringLiteral("Supprimer"));
        QCOMPARE(desktop.findChild<QLabel *>(QStringLiteral("annee_card_status"))->text(), QStringLiteral("Inactive"));
        // The weights are bounded at both ends: a share of 0 still weighs 1, and 150 weighs no
        // more than 1000.
        QCOMPARE(AnneeTrancheBar::weightOf(0), 1);
        QCOMPARE(AnneeTrancheBar::weightOf(150), 1000);
    }

    // "/annees" at three widths: the figures of the page, one card a year,
    // nothing past the right edge; the figures take two rows on a phone.
    void rendersAtThreeWidths()
    {
        // One active year and three others, covering months only, given shares, months with
        // shares, and instalments with neither.
        QList<QJsonObject> years{serverYear(10, "2023-2024", true, "mois", {9, 10, 11, 12, 1, 2, 3, 4, 5, 6}),
                                 serverYear(11, "2024-2025", false, "tranche", {}, {40, 30, 30}),
                                 serverYear(12, "2025-2026", false, "tranche", {9, 10}, {25, 25, 25, 25}),
                                 serverYear(13, "2026-2027", false, "tranche", {})};
        YearsScreen s(kViewSchoolEditor, years);
        // The view is built before start(), so it has to follow the controller through the
        // loading. The school's name in the subtitle comes from these arguments.
        AnneesApiView view(*s.controller, QVariantMap{{"id", 12}, {"nom", "Groupe Scolaire Horizon"}});
        s.start();
        QTRY_COMPARE(view.cards().size(), 4);
        QCOMPARE(view.subtitleLabel()->text(), QStringLiteral("Groupe Scolaire Horizon"));
        QCOMPARE(view.figureTiles().at(0)->valueLabel()->text(), QStringLiteral("4"));
        QCOMPARE(view.figureTiles().at(1)->valueLabel()->text(), QStringLiteral("2023-2024"));
        QCOMPARE(view.figureTiles().at(2)->valueLabel()->text(), QStringLiteral("3"));
        QCOMPARE(view.figureTiles().at(3)->valueLabel()->text(), QStringLiteral("1"));
        testsupport::renderAtWidths(&view, QStringLiteral("annees_screen"), 1400, [&view](int width) {
            QCoreApplication::processEvents();
            // The body on display is two parents above the content, so this shows that the list is
            // up and not one of the other states.
            QCOMPARE(view.currentBody(), view.contentView()->parentWidget()->parentWidget());
            QCOMPARE(view.cards().size(), 4);
            for (AnneeCard *card : view.cards()) {
                QCOMPARE(card->isCompact(), width < 600);
                // The point at x = width() is one past the card's last pixel, so a card that ends
                // exactly at the edge gives the window's width and passes.
                QVERIFY2(card->mapTo(&view, QPoint(card->width(), 0)).x() <= width, qPrintable(QString::number(width)));
            }
            QVERIFY(view.addButton()->isVisible());
            QVERIFY(view.addButton()->geometry().right() <= width);
            // Four years fit on one page, so there is nothing to leaf through.
            QVERIFY(view.footer()->isHidden());
            // The short caption is the sign of the narrow arrangement of the figures; it must
            // switch at the same 600 pixels as the cards.
            const bool narrowFigures = view.figureTiles().at(0)->captionLabel()->text() == QStringLiteral("Total");
            QCOMPARE(narrowFigures, width < 600);
        });
    }

    // The declared route opens only with "modifier_ecole"; left, its page
    // and its controller go without a trace.
    void routeNeedsItsKeyAndLeavesCleanly_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("opens");
        QTest::newRow("with the key") << kViewSchoolEditor << true;
        QTest::newRow("without it") << QStringList{QStringLiteral("afficher_ecole")} << false;
    }
    void routeNeedsItsKeyAndLeavesCleanly()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, opens);
        YearsScreen s(keys, {serverYear(10, "2023-2024", true)});
        const FeatureModule feature = anneesFeature();
        // Takes the first route of the feature as the one for the years, so the order in
        // anneesFeature() matters here.
        QCOMPARE(feature.routes.front().access.key, QStringLiteral("modifier_ecole"));
        // In manual mode time moves only through advance(), so the page transitions do not depend
        // on the speed of the machine.
        AnimationClock clock{AnimationClock::Mode::Manual};
        AnimationClock *previous = AnimationClock::current();
        AnimationClock::setCurrent(&clock);
        QWidget window;
        window.resize(800, 600);
        window.show();
        WindowOverlay::setApplicationHost(&window);
        auto *stack = new QStackedWidget(&window);
        // A copy, so the start page can be added next to the feature's own routes.
        std::vector<RouteDefinition> routes = feature.routes;
        routes.push_back({QStringLiteral("/start"), []() -> QWidget * { return new QLabel(QStringLiteral("start")); },
                          {}, {}, RouteAccess::signedIn()});
        Router router(stack, routes, QStringLiteral("/unknown"), []() { return new QLabel(); });
        // This router is new, so the application's access rule is put on it before the first
        // navigation.
        MyApp::installAccessRule(router);
        // The page reads its arguments from the application's router.
        Router::setCurrent(&router);
        router.offAllNamed(QStringLiteral("/start"));
        // Leaves only the requests of the navigation below, so the refused case can show that no
        // year was asked for.
        s.f.backend.clearRequests();

        router.toNamed(QStringLiteral("/annees"), QVariantMap{{"school", QVariantMap{{"id", 12}, {"nom", "Horizon"}}}});
        clock.advance(16);
        QCOMPARE(router.currentRoute(), opens ? QStringLiteral("/annees") : QStringLiteral("/start"));
        QCOMPARE(stack->findChildren<AnneesApiView *>().size(), opens ? 1 : 0);
        if (opens) {
            QTRY_COMPARE(stack->findChild<AnneesApiView *>()->cards().size(), 1);
            QCOMPARE(stack->findChild<AnneesApiView *>()->subtitleLabel()->text(), QStringLiteral("Horizon"));
            router.offAllNamed(QStringLiteral("/start"));
            // The old page may outlive the navigation for a moment, so its removal is waited for.
            QTRY_COMPARE(stack->findChildren<AnneesApiView *>().size(), 0);
            // YearsScreen keeps its own controller outside the registry, so this looks at the one
            // the route brought in.
            QVERIFY(!ServiceRegistry::instance().isRegistered<AnneeApiController>());
        } else {
            QCOMPARE(s.f.backend.count("GET", "/annees"), 0);
        }
        // Runs out any animation still going before the clock is taken away.
        clock.advance(5000);
        // The router, the window and the clock are locals, so no global pointer may keep their
        // addresses after the return.
        Router::setCurrent(nullptr);
        WindowOverlay::setApplicationHost(nullptr);
        AnimationClock::setCurrent(previous == &clock ? nullptr : previous);
    }

    // No year: the empty state offers the first one; a search that finds
    // nothing says so without the button.
    void emptyStates()
    {
        YearsScreen s(kViewSchoolEditor);
        AnneesApiView view(*s.controller);
        view.resize(800, 700);
        view.show();
        s.start();
        // QTRY_COMPARE needs both sides to have the same type, hence the cast to QWidget.
        QTRY_COMPARE(view.currentBody(), static_cast<QWidget *>(view.emptyView()));
        QCOMPARE(view.emptyView()->titleLabel()->text(), QStringLiteral("Aucune année scolaire"));
        QVERIFY(view.emptyView()->actionButton()->isVisible());
        testsupport::saveShot(&view, QStringLiteral("annees_screen_empty_800"));
        view.searchField()->edit()->setText(QStringLiteral("1999"));
        QTest::keyClick(view.searchField()->edit(), Qt::Key_Return);
        // The search starts after a short delay and then asks the back end. Waiting for the new
        // title first also makes sure the button is checked in the new state.
        QTRY_COMPARE(view.emptyView()->titleLabel()->text(), QStringLiteral("Aucune année scolaire trouvée"));
        QVERIFY(!view.emptyView()->actionButton()->isVisible());
    }
};

TAVELO_TEST(AnneesApiViewTest)
#include "annees_api_view_test.moc"
