/*
 * Shows the years as a page with a header and search field, four figures, a grid of cards, a pager
 * and a floating add button. The controller holds the data: its signals lead to rebuildCards,
 * showFigures and showBody, which read it afresh, and clicks are passed back to its methods.
 * showBody chooses which of three stacked pages is seen: loading, message or list. m_live points
 * at the controller and is tested by these methods before they use it. resizeEvent sets margins
 * and font sizes, and has the cards made again only when the width class changes.
 */
#include "app/modules/annees/views/annees_api_view.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/annees/controllers/annee_api_controller.h"
#include "app/modules/annees/views/annee_form_panel.h"
#include "app/modules/annees/widgets/annee_card.h"
#include "app/shell/kit/ui_port.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/kpi_tile.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/state_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The figures stand in one row from this width of their section on.
constexpr int kAnneeFiguresRowWidth = 500;

// Reduces a width to a number that serves only for comparison, so that resizeEvent can tell when
// the cards need a new layout. The 3 must differ from what classify returns, or crossing the wide
// desktop limit would go unnoticed.
int anneeWidthClass(int width)
{
    if (ResponsiveLayout::isWideDesktop(width))
        return 3;
    return int(ResponsiveLayout::classify(width));
}

} // namespace

// Builds the widgets, connects them, then fills them once by hand, because the signals report only
// later changes. The school is optional: without it the subtitle is hidden and no instance is set
// from here.
AnneesApiView::AnneesApiView(AnneeApiController &controller, std::optional<QVariantMap> school, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_live(&controller)
{
    setObjectName(QStringLiteral("annees_api_view"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(StyleSheetBuilder().rule(QStringLiteral("QWidget#annees_api_view"), QStringLiteral("background:{background};")).build());
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Creates m_search and m_refresh, which the connections further down need, so it cannot be
    // moved below them.
    layout->addWidget(header(school));

    m_body = new QStackedWidget(this);
    m_loading = new QWidget(m_body);
    m_loading->setObjectName(QStringLiteral("annees_loading"));
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addStretch(1);
    auto *bar = new QProgressBar(m_loading);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(160);
    bar->setMaximumHeight(6);
    loadingLayout->addWidget(bar, 0, Qt::AlignHCenter);
    auto *loadingText = new QLabel(t("common_loading"), m_loading);
    loadingText->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("color:{textMuted};")).build());
    loadingLayout->addWidget(loadingText, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);

    // One widget serves the empty, error and locked cases. showBody rewrites its kind, texts and
    // action, so the texts given here are only a start.
    m_empty = new StateView(StateView::Kind::Empty, t("annees_empty_title"), t("annees_empty_message"), m_body);
    m_empty->setObjectName(QStringLiteral("annees_empty"));

    m_scroll = new QScrollArea(m_body);
    // The content follows the width of the viewport, so with the horizontal bar off it has to fit
    // by changing its layout, as showFigures and rebuildCards do.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget(m_scroll);
    m_content->setObjectName(QStringLiteral("annees_content"));
    auto *content = new QVBoxLayout(m_content);
    content->setSpacing(tokens.spacing.lg);
    // figures uses m_content as the parent of its section, so m_content has to be set before this
    // call.
    content->addWidget(figures());
    m_cardsHolder = new QWidget(m_content);
    m_cardsGrid = new QGridLayout(m_cardsHolder);
    m_cardsGrid->setContentsMargins(0, 0, 0, 0);
    m_cardsGrid->setSpacing(tokens.spacing.lg);
    content->addWidget(m_cardsHolder);
    m_footer = new PaginationFooter(m_content);
    m_footer->setObjectName(QStringLiteral("annees_pagination"));
    content->addWidget(m_footer);
    content->addStretch(1);
    // Room under the last card for the floating button.
    content->addSpacing(96);
    m_scroll->setWidget(m_content);

    m_body->addWidget(m_loading);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_scroll);
    layout->addWidget(m_body, 1);

    // Belongs to no layout: placeAddButton puts it in the corner, over the stacked pages.
    m_add = new QPushButton(t("annees_new"), this);
    m_add->setObjectName(QStringLiteral("annees_add"));
    m_add->setCursor(Qt::PointingHandCursor);
    connect(m_add, &QPushButton::clicked, this, &AnneesApiView::openNewYear);
    // Reads the current tokens inside the function instead of reusing those from the constructor,
    // so each run takes the theme then in force. Icon and text share a contrast colour worked out
    // from the primary colour.
    ThemeTokenSource::follow(m_add, [this]() {
        const ThemeTokens &now = ThemeTokens::current();
        const QColor onAccent = DynamicAppColors::getContrastColor(now.primary);
        m_add->setIcon(AppIcons::icon(QStringLiteral("plus"), onAccent, 20));
        m_add->setStyleSheet(StyleSheetBuilder()
                                 .plain(QStringLiteral("QPushButton{background:{primary};color:%1;border:none;"
                                                       "border-radius:{radius.xl};padding:14px 20px;font-weight:700;}")
                                            .arg(StyleSheetBuilder::css(onAccent)))
                                 .build());
    });

    connect(m_search, &DebouncedSearchField::searchChanged, this, [this](const QString &text) {
        // The text has to reach the controller before the search is submitted.
        m_controller.setSearch(text);
        m_controller.submitSearch();
    });
    connect(m_refresh, &QPushButton::clicked, this, [this]() { m_controller.refreshAnnees(); });
    connect(m_footer, &PaginationFooter::pageRequested, &controller, &AnneeApiController::goToPage);
    connect(&controller, &AnneeApiController::stateChanged, this, &AnneesApiView::showBody);
    connect(&controller, &AnneeApiController::refreshingChanged, this, &AnneesApiView::showBody);
    // New rows change all three parts. The cards come first, and showBody last, so a page is
    // chosen once its content is ready.
    connect(&controller, &AnneeApiController::rowsChanged, this, [this]() {
        rebuildCards();
        showFigures();
        showBody();
    });
    // Each card is given its rights when it is created, so a change of permissions needs new
    // cards. showBody then updates the add button.
    connect(&controller, &AnneeApiController::permissionsChanged, this, [this]() {
        rebuildCards();
        showBody();
    });

    rebuildCards();
    showFigures();
    showBody();
    if (school) {
        const QVariant id = school->value(QStringLiteral("id"));
        bool numeric = false;
        const qint64 instance = id.toLongLong(&numeric);
        // Only an id that reads as a whole number is used: 12 or "12" gives 12, while a missing id
        // or "abc" leaves the controller's instance alone.
        if (id.isValid() && !id.isNull() && numeric) {
            QPointer<AnneeApiController> target(&controller);
            // Waits for the event loop, so the controller starts its change of instance after the
            // view is fully built. The timer is dropped if the view is destroyed first, and target
            // covers the controller going away.
            QTimer::singleShot(0, this, [target, instance]() {
                if (target)
                    target->setCurrentInstance(instance);
            });
        }
    }
}

// The controller may have been destroyed before the view, so it is reached through m_live and not
// through the reference.
AnneesApiView::~AnneesApiView()
{
    // The route is gone: answers still on their way write nothing.
    if (m_live)
        m_live->close();
}

// Builds the band and sets the title, subtitle, refresh and search members. Margins and font sizes
// are missing here on purpose: they depend on the width, and resizeEvent supplies them.
QWidget *AnneesApiView::header(const std::optional<QVariantMap> &school)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("annees_header"));
    band->setAttribute(Qt::WA_StyledBackground);
    // The middle stop, at 60 % of the way, is the primary colour with an alpha of 204 out of 255,
    // which is 80 % opacity.
    band->setStyleSheet(StyleSheetBuilder()
                            .rule(QStringLiteral("QWidget#annees_header"),
                                  QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 {primary},stop:0.6 %1,"
                                                 "stop:1 {secondary});")
                                      .arg(StyleSheetBuilder::css(QColor(tokens.primary.red(), tokens.primary.green(),
                                                                         tokens.primary.blue(), 204))))
                            .build());
    auto *layout = new QVBoxLayout(band);
    layout->setSpacing(tokens.spacing.md);
    auto *row = new QHBoxLayout();
    row->setSpacing(tokens.spacing.sm);
    auto *back = new QPushButton(band);
    back->setObjectName(QStringLiteral("annees_back"));
    back->setToolTip(t("common_back"));
    back->setIcon(AppIcons::icon(QStringLiteral("arrow-left"), tokens.onPrimary, 22));
    back->setFlat(true);
    back->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;padding:6px;}"));
    connect(back, &QPushButton::clicked, this, []() { UiPort::current().back(); });
    row->addWidget(back);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_title = new QLabel(t("annees_title"), band);
    m_title->setObjectName(QStringLiteral("annees_title"));
    texts->addWidget(m_title);
    m_subtitle = new QLabel(school ? school->value(QStringLiteral("nom")).toString() : QString(), band);
    m_subtitle->setObjectName(QStringLiteral("annees_subtitle"));
    // Depends on a school being given, not on its name: a school without "nom" leaves an empty but
    // visible line.
    m_subtitle->setVisible(school.has_value());
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_refresh = new QPushButton(band);
    m_refresh->setObjectName(QStringLiteral("annees_refresh"));
    m_refresh->setToolTip(t("annees_refresh"));
    m_refresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), tokens.onPrimary, 22));
    m_refresh->setFlat(true);
    m_refresh->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;padding:6px;}"));
    row->addWidget(m_refresh);
    layout->addLayout(row);
    m_search = new DebouncedSearchField(300, band);
    m_search->setObjectName(QStringLiteral("annees_search"));
    m_search->setPlaceholderText(t("annees_search_hint"));
    layout->addWidget(m_search);
    return band;
}

// Creates the tiles but does not place them, since their arrangement depends on the width;
// showFigures does that. The order of the list matters, because showFigures addresses the tiles by
// index.
QWidget *AnneesApiView::figures()
{
    auto *section = new QWidget(m_content);
    section->setObjectName(QStringLiteral("annees_figures"));
    m_figuresGrid = new QGridLayout(section);
    m_figuresGrid->setContentsMargins(0, 0, 0, 0);
    m_figuresGrid->setSpacing(ThemeTokens::current().spacing.md);
    const QList<QPair<const char *, const char *>> tiles{{"annees_figure_total", "calendar"},
                                                         {"annees_figure_active", "check"},
                                                         {"annees_figure_tranche", "wallet"},
                                                         {"annees_figure_mois", "calendar"}};
    for (const auto &[caption, icon] : tiles) {
        auto *tile = new KpiTile(t(caption), QString(), QString::fromLatin1(icon), section);
        tile->valueLabel()->setWordWrap(false);
        m_tiles << tile;
    }
    return section;
}

// Writes the values on each call, but arranges the tiles again only when they change between one
// row and two.
void AnneesApiView::showFigures()
{
    if (!m_live)
        return;
    const AnneeApiController::Figures f = m_controller.figures();
    m_tiles.at(0)->setValue(QString::number(f.total));
    // Without an active year the tile shows a dash.
    m_tiles.at(1)->setValue(f.active.value_or(QStringLiteral("-")));
    m_tiles.at(2)->setValue(QString::number(f.tranche));
    m_tiles.at(3)->setValue(QString::number(f.mois));
    const int side = m_content->layout()->contentsMargins().left();
    // The margins do not count as room: with 24 px on each side, a view of 540 px leaves 492 and
    // gets two rows, while 548 leaves exactly 500 and gets one. A width of 0 counts as wide.
    const bool wide = width() == 0 || width() - 2 * side >= kAnneeFiguresRowWidth;
    // The count matters on the first call: the grid is still empty, so the tiles are placed even
    // if the flag already agrees.
    if (wide == m_wideFigures && m_figuresGrid->count() == m_tiles.size())
        return;
    m_wideFigures = wide;
    const QStringList captions = wide ? QStringList{t("annees_figure_total"), t("annees_figure_active"),
                                                    t("annees_figure_tranche"), t("annees_figure_mois")}
                                      : QStringList{t("annees_figure_total_short"), t("annees_figure_active_short"),
                                                    t("annees_figure_tranche_short"), t("annees_figure_mois_short")};
    // All tiles leave the grid before any is put back, so none keeps its old cell. The captions
    // change along with the arrangement, short ones for two rows.
    for (int i = 0; i < m_tiles.size(); ++i) {
        m_figuresGrid->removeWidget(m_tiles.at(i));
        m_tiles.at(i)->captionLabel()->setText(captions.at(i));
    }
    // In one row, tile 3 goes to row 0, column 3; in two rows it goes to row 3 / 2 = 1, column 3 %
    // 2 = 1.
    for (int i = 0; i < m_tiles.size(); ++i)
        m_figuresGrid->addWidget(m_tiles.at(i), wide ? 0 : i / 2, wide ? i : i % 2);
}

// At most two columns: rebuildCards sets the stretch of columns 0 and 1 only, so a third would
// need a change there as well.
int AnneesApiView::columnsFor(int width) const
{
    return ResponsiveLayout::isWideDesktop(width) ? 2 : 1;
}

// Replaces all cards by new ones for the controller's current items and brings the pager up to
// date. Widths are taken from the window, not from this view, and resizeEvent has to measure the
// same way.
void AnneesApiView::rebuildCards()
{
    if (!m_live)
        return;
    // Deletion waits for the event loop, in case this runs from inside a signal of one of these
    // cards. The list is cleared at once, so only new cards are in it afterwards.
    for (AnneeCard *card : std::as_const(m_cards))
        card->deleteLater();
    m_cards.clear();
    const int windowWidth = window() ? window()->width() : width();
    m_widthClass = anneeWidthClass(windowWidth);
    const int columns = columnsFor(windowWidth);
    const AnneeCard::Rights rights{m_controller.canEdit(), m_controller.canDelete()};
    const QList<Annee> &years = m_controller.items();
    for (int i = 0; i < years.size(); ++i) {
        // A copy, which the handlers below capture by value. They go on referring to the year the
        // card shows even when the controller's list has been replaced.
        const Annee year = years.at(i);
        auto *card = new AnneeCard(year, windowWidth, rights, m_cardsHolder);
        // With two columns, card 3 lands in row 1, column 1. Top alignment keeps a short card from
        // being stretched to the height of its neighbour.
        m_cardsGrid->addWidget(card, i / columns, i % columns, Qt::AlignTop);
        connect(card, &AnneeCard::activateRequested, this, [this, year]() {
            QCoro::connect(m_controller.activeAnnee(year), this, []() {});
        });
        connect(card, &AnneeCard::deleteRequested, this, [this, year]() {
            QCoro::connect(m_controller.deleteAnnee(year), this, []() {});
        });
        connect(card, &AnneeCard::editRequested, this, [this, year]() {
            // The form has to be loaded before the dialog opens, because the panel picks its title
            // and buttons from isEditing while it is built.
            m_controller.editAnnee(year);
            QCoro::connect(AnneeFormPanel::open(m_controller, window()), this, []() {});
        });
        m_cards << card;
    }
    // Going from two columns to one sets the second stretch back to 0; otherwise the empty column
    // would go on claiming half the width.
    for (int c = 0; c < 2; ++c)
        m_cardsGrid->setColumnStretch(c, c < columns ? 1 : 0);
    // With a single page, or none, there is nothing to turn, so the pager is hidden.
    const bool paged = m_controller.lastPage() > 1;
    m_footer->setVisible(paged);
    m_footer->setState(m_controller.page(), AnneeApiController::kPageSize, int(m_controller.total()));
}

QWidget *AnneesApiView::currentBody() const
{
    return m_body->currentWidget();
}

// Chooses the page by testing in a fixed order: locked, then loading, then no rows, and the list
// if none of these applies. The add button is set before the first return, so it follows the right
// to create in every state.
void AnneesApiView::showBody()
{
    if (!m_live)
        return;
    const ListState state = m_controller.state();
    const bool hasRows = !m_controller.items().isEmpty();
    m_add->setVisible(m_controller.canCreate());
    if (state == ListState::Locked) {
        m_empty->setKind(StateView::Kind::Locked);
        m_empty->setTitle(StateView::defaultTitle(StateView::Kind::Locked));
        m_empty->setMessage(QString());
        // The message widget is shared, so an action left from an earlier empty list has to be
        // removed.
        m_empty->setAction(QString(), {});
        m_body->setCurrentWidget(m_empty);
        return;
    }
    // A refresh shows the loading page even when there are rows. An ordinary load does so only
    // without rows: while the next page loads, the five cards already there stay in view.
    if (m_controller.isRefreshing() || ((state == ListState::Loading || state == ListState::Idle) && !hasRows)) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (!hasRows) {
        const bool searching = !m_controller.query().search.isEmpty();
        // Reached only without rows, so an error that occurs while cards are shown does not
        // replace them.
        m_empty->setKind(state == ListState::Error ? StateView::Kind::Error : StateView::Kind::Empty);
        m_empty->setTitle(searching ? t("annees_empty_search_title") : t("annees_empty_title"));
        m_empty->setMessage(searching ? t("annees_empty_search_message") : t("annees_empty_message"));
        // Adding is offered only when the list is empty without a search and the user may create.
        // In the other cases the action is cleared, because the widget would keep the previous
        // one.
        if (!searching && m_controller.canCreate())
            m_empty->setAction(t("annees_empty_add"), [this]() { openNewYear(); });
        else
            m_empty->setAction(QString(), {});
        m_body->setCurrentWidget(m_empty);
        return;
    }
    m_body->setCurrentWidget(m_scroll);
}

// Called by the add button and by the action on the empty page. The right is tested again because
// that action may have been set before the permissions changed.
void AnneesApiView::openNewYear()
{
    if (!m_live)
        return;
    if (!m_controller.canCreate())
        return;
    // Comes before the dialog opens, since the panel reads the form's mode in its constructor.
    m_controller.addAnnee();
    QCoro::connect(AnneeFormPanel::open(m_controller, window()), this, []() {});
}

void AnneesApiView::placeAddButton()
{
    const int margin = ThemeTokens::current().spacing.lg;
    // The position is worked out from the button's size, so the size is settled first. In a view
    // of 800 by 600, a button of 140 by 48 with a margin of 16 goes to 644, 536.
    m_add->adjustSize();
    m_add->move(width() - m_add->width() - margin, height() - m_add->height() - margin);
    // Keeps the button above the stacked pages, which fill the same area.
    m_add->raise();
}

// Adapts the page to its new width. The content margins are set before showFigures is called,
// because it subtracts them to decide between one row and two.
void AnneesApiView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const ThemeTokens &tokens = ThemeTokens::current();
    const int w = event->size().width();
    // The widest case is tested first; the other way round, a wide desktop that also passes the
    // tablet test would get the smaller margin.
    const int side = ResponsiveLayout::isWideDesktop(w) ? tokens.spacing.xxl
                     : ResponsiveLayout::isAtLeastTablet(w) ? tokens.spacing.xl
                                                             : tokens.spacing.lg;
    m_content->layout()->setContentsMargins(side, tokens.spacing.lg, side, tokens.spacing.lg);
    const int compactPad = ResponsiveLayout::isMobile(w) ? tokens.spacing.lg : tokens.spacing.xl;
    // The band is found by the name set in header(), and the result is used without a null test,
    // so the two names must stay the same.
    if (QLayout *headerLayout = findChild<QWidget *>(QStringLiteral("annees_header"))->layout())
        headerLayout->setContentsMargins(compactPad, compactPad, compactPad, compactPad);
    const int titleSize = ResponsiveLayout::isMobile(w) ? 20 : 24;
    const int subtitleSize = ResponsiveLayout::isMobile(w) ? 12 : 14;
    m_title->setStyleSheet(StyleSheetBuilder()
                               .plain(QStringLiteral("color:{onPrimary};font-weight:700;font-size:%1px;background:transparent;").arg(titleSize))
                               .build());
    m_subtitle->setStyleSheet(StyleSheetBuilder()
                                  .plain(QStringLiteral("color:{onPrimary};font-size:%1px;background:transparent;").arg(subtitleSize))
                                  .build());
    const int windowWidth = window() ? window()->width() : w;
    // Compares the window's width class with the one rebuildCards stored, which also came from the
    // window. Small changes within a class keep the existing cards instead of creating them again
    // at each step of a drag.
    if (m_live && anneeWidthClass(windowWidth) != m_widthClass)
        rebuildCards();
    showFigures();
    placeAddButton();
}

} // namespace app
