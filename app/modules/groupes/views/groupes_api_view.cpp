/*
 * Draws the groups screen from the controller's state and sends the user's actions back to it. The
 * constructor builds every widget, connects the controller's signals to narrow refresh methods,
 * then runs them once for the state already there. The first showing sets the establishment and
 * starts the entry load; later changes arrive as signals. Cards are rebuilt when rows, rights or
 * layout change, but merely laid out again when the width changes. The add button may be taken
 * over by the surrounding frame, so its style and placement are handled apart.
 */
#include "app/modules/groupes/views/groupes_api_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/data/instance_scope.h"
#include "app/modules/groupes/controllers/groupe_api_controller.h"
#include "app/modules/groupes/widgets/groupe_card.h"
#include "app/modules/groupes/widgets/groupe_form_panel.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/permission_pages.h"
#include "app/widgets/state_view.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace app {

namespace {

// A tile is this many times as wide as it is tall.
constexpr double kGroupeTileAspect = 1.45;
// The floor for narrow tiles, where the aspect alone would leave too little height.
constexpr int kGroupeTileMinHeight = 112;
constexpr int kGroupeCardGap = 14;
constexpr int kGroupeLineGap = 10;

int groupesWindowWidth(const QWidget *widget)
{
    // Measured on the window, so the breakpoints follow the window's width even when the view
    // fills just a part of it.
    return widget->window() ? widget->window()->width() : widget->width();
}

} // namespace

GroupesApiView::GroupesApiView(GroupeApiController &controller, std::optional<School> school, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_school(std::move(school))
{
    setObjectName(QStringLiteral("groupes_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new PermissionPages(QStringLiteral("groupes"), this);
    outer->addWidget(m_pages);

    QWidget *content = m_pages->content();
    auto *column = new QVBoxLayout(content);
    // Kept because refreshPage changes the bottom margin with the add button.
    m_column = column;
    column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.sm);
    column->setSpacing(tokens.spacing.md);
    column->addWidget(buildHeader(content));
    column->addWidget(buildBanner(content));
    column->addWidget(buildSearchRow(content));

    // One of four pages shows at a time: loading, empty, locked or the cards; refreshBody chooses.
    m_body = new QStackedWidget(content);
    m_body->setObjectName(QStringLiteral("groupes_body"));
    m_loading = new QLabel(t("groupe_api_loading"), m_body);
    m_loading->setObjectName(QStringLiteral("groupes_loading"));
    m_loading->setAlignment(Qt::AlignCenter);
    m_empty = new StateView(StateView::Kind::Empty, t("groupe_api_empty_title"), t("groupe_api_empty_hint"), m_body);
    m_empty->setObjectName(QStringLiteral("groupes_empty"));
    m_locked = new StateView(StateView::Kind::Locked, t("common_no_permission"), {}, m_body);
    m_locked->setObjectName(QStringLiteral("groupes_refused"));
    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("groupes_scroll"));
    // The holder follows the viewport's width, so the grid's columns share it and no sideways
    // scrolling is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cardsHolder = new QWidget(m_scroll);
    m_cardsHolder->setObjectName(QStringLiteral("groupes_cards"));
    auto *holderColumn = new QVBoxLayout(m_cardsHolder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    m_grid = new QGridLayout();
    m_grid->setContentsMargins(0, 0, 0, 0);
    holderColumn->addLayout(m_grid);
    // Takes the spare height, so a few cards stay at the top instead of spreading down the page.
    holderColumn->addStretch(1);
    m_scroll->setWidget(m_cardsHolder);
    m_body->addWidget(m_loading);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_locked);
    m_body->addWidget(m_scroll);
    column->addWidget(m_body, 1);

    m_footer = new PaginationFooter(content);
    m_footer->setObjectName(QStringLiteral("groupes_pages"));
    m_footer->setVisible(false);
    column->addWidget(m_footer);

    // Floats over the page: the frame takes it when there is one.
    m_add = new QPushButton(t("groupe_api_add"), this);
    m_add->setObjectName(QStringLiteral("groupes_add"));
    m_add->setCursor(Qt::PointingHandCursor);
    // Stays hidden until the rights are loaded and allow creating.
    m_add->setVisible(false);

    connect(m_footer, &PaginationFooter::pageRequested, &controller, &GroupeApiController::goToPage);
    connect(m_add, &QPushButton::clicked, this, &GroupesApiView::startCreate);
    connect(&controller, &GroupeApiController::permissionsChanged, this, &GroupesApiView::refreshPage);
    connect(&controller, &GroupeApiController::permissionsLoadedChanged, this, &GroupesApiView::refreshPage);
    connect(&controller, &GroupeApiController::pageChanged, this, &GroupesApiView::refreshHeader);
    connect(&controller, &GroupeApiController::busyChanged, this, &GroupesApiView::refreshHeader);
    connect(&controller, &GroupeApiController::stateChanged, this, &GroupesApiView::refreshBody);
    connect(&controller, &GroupeApiController::rowsChanged, this, &GroupesApiView::rebuildCards);
    connect(&controller, &GroupeApiController::errorBannerChanged, this, &GroupesApiView::refreshBanner);
    // The layout button's icon and tooltip change along with the shape of the cards.
    connect(&controller, &GroupeApiController::viewChanged, this, [this]() {
        refreshHeader();
        rebuildCards();
    });

    // The controller may already hold rights, rows or an error, whose signals came before the
    // connections above. These calls use the footer, the stack and the button, so they must follow
    // the building of all the widgets.
    refreshPage();
    rebuildCards();
    refreshBanner();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

GroupesApiView::~GroupesApiView() = default;

std::optional<School> GroupesApiView::schoolFrom(const QVariant &argument)
{
    // The route may carry the school itself or a map holding it under "school". Types are compared
    // exactly, with no conversion; anything else means no school.
    if (argument.metaType() == QMetaType::fromType<School>())
        return argument.value<School>();
    if (argument.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariant inner = argument.toMap().value(QStringLiteral("school"));
        if (inner.metaType() == QMetaType::fromType<School>())
            return inner.value<School>();
    }
    return std::nullopt;
}

QWidget *GroupesApiView::buildHeader(QWidget *parent)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    m_header = new QFrame(parent);
    m_header->setObjectName(QStringLiteral("groupes_header"));
    auto *row = new QHBoxLayout(m_header);
    row->setSpacing(tokens.spacing.md);
    auto *icon = new QLabel(m_header);
    icon->setObjectName(QStringLiteral("groupes_header_icon"));
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("users"), Qt::white, 26, devicePixelRatioF()));
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    // A school with a blank name gets the general title, not a title with a gap in it.
    const QString title = m_school && !m_school->nom.trimmed().isEmpty()
                              ? AppTranslations::trParams(QStringLiteral("groupe_api_layout_title"),
                                                          {{QStringLiteral("name"), m_school->nom}})
                              : t("nav_groups");
    m_title = new QLabel(title, m_header);
    m_title->setObjectName(QStringLiteral("groupes_title"));
    m_count = new QLabel(m_header);
    m_count->setObjectName(QStringLiteral("groupes_count"));
    texts->addWidget(m_title);
    texts->addWidget(m_count);
    row->addLayout(texts, 1);
    m_layout = new QToolButton(m_header);
    m_layout->setObjectName(QStringLiteral("groupes_layout"));
    m_layout->setCursor(Qt::PointingHandCursor);
    m_refresh = new QToolButton(m_header);
    m_refresh->setObjectName(QStringLiteral("groupes_refresh"));
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setToolTip(t("groupe_api_refresh"));
    m_refresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 22));
    row->addWidget(m_layout);
    row->addWidget(m_refresh);
    connect(m_layout, &QToolButton::clicked, &m_controller, &GroupeApiController::toggleViewMode);
    // The returned task is not awaited: a QCoro coroutine starts at once and runs on by itself.
    // The button's busy look comes from the controller's signals.
    connect(m_refresh, &QToolButton::clicked, this, [this]() { m_controller.refreshData(); });
    return m_header;
}

QWidget *GroupesApiView::buildBanner(QWidget *parent)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    m_banner = new QFrame(parent);
    m_banner->setObjectName(QStringLiteral("groupes_error"));
    auto *row = new QHBoxLayout(m_banner);
    row->setContentsMargins(tokens.spacing.md, tokens.spacing.sm, tokens.spacing.xs, tokens.spacing.sm);
    row->addWidget(AppIcons::label(QStringLiteral("alert-circle"), QStringLiteral("error"), 20, m_banner), 0,
                   Qt::AlignTop);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("groupes_error_text"));
    // A long message wraps and makes the banner taller; the icon and the close button stay aligned
    // with its first line.
    m_bannerText->setWordWrap(true);
    row->addWidget(m_bannerText, 1);
    auto *close = new QToolButton(m_banner);
    close->setObjectName(QStringLiteral("groupes_error_close"));
    close->setAutoRaise(true);
    close->setToolTip(t("common_close"));
    AppIcons::setButtonIcon(close, QStringLiteral("close"), QStringLiteral("error"), 16);
    row->addWidget(close, 0, Qt::AlignTop);
    connect(close, &QToolButton::clicked, &m_controller, &GroupeApiController::dismissErrorBanner);
    return m_banner;
}

QWidget *GroupesApiView::buildSearchRow(QWidget *parent)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("groupes_search_row"));
    // A plain QBoxLayout, since applyWidth switches its direction between a row and a column.
    m_searchRow = new QBoxLayout(QBoxLayout::LeftToRight, holder);
    m_searchRow->setContentsMargins(0, 0, 0, 0);
    m_searchRow->setSpacing(tokens.spacing.sm);
    m_search = new DebouncedSearchField(GroupeApiController::kSearchDelayMs, holder);
    m_search->setObjectName(QStringLiteral("groupes_search"));
    m_search->setPlaceholderText(t("groupe_api_search_hint"));
    m_search->clearButton()->setToolTip(t("groupe_api_clear_tooltip"));
    m_searchRow->addWidget(m_search, 2);
    auto *chips = new QWidget(holder);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(tokens.spacing.sm);
    // Makes one checkable chip. A click flips its checked state by itself, whatever the sort is,
    // so each click handler must restore it from the controller.
    auto chip = [chips](const QString &name) {
        auto *button = new QToolButton(chips);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return button;
    };
    m_sortName = chip(QStringLiteral("groupes_sort_name"));
    m_sortRecent = chip(QStringLiteral("groupes_sort_recent"));
    m_sortRecent->setText(t("groupe_api_sort_recent"));
    chipRow->addWidget(m_sortName);
    chipRow->addWidget(m_sortRecent);
    chipRow->addStretch(1);
    m_searchRow->addWidget(chips, 3);

    // The field has already waited out the typing delay, so the search is submitted at once.
    // Leaving it to the controller's own delay would make 500 + 500 = 1000 ms after the last
    // keystroke.
    connect(m_search, &DebouncedSearchField::searchChanged, this, [this](const QString &query) {
        if (query.isEmpty())
            m_controller.clearSearch();
        else {
            m_controller.setSearchQuery(query);
            m_controller.submitSearch();
        }
    });
    connect(m_sortName, &QToolButton::clicked, this, [this]() {
        m_controller.setSortByName();
        refreshSorts();
    });
    // Pressing the chip while it is lit would uncheck it although the sort stays the same;
    // refreshSorts lights it again.
    connect(m_sortRecent, &QToolButton::clicked, this, [this]() {
        m_controller.setSortByRecent();
        refreshSorts();
    });
    // Can run this early because it touches the two chips alone. refreshHeader could not: the
    // footer is not made yet.
    refreshSorts();
    return holder;
}

QString GroupesApiView::pageShown() const
{
    return m_pages->shown();
}

QString GroupesApiView::bodyShown() const
{
    QWidget *current = m_body->currentWidget();
    if (current == m_loading)
        return QStringLiteral("loading");
    if (current == m_empty)
        return QStringLiteral("empty");
    if (current == m_locked)
        return QStringLiteral("locked");
    // The scroll area is the one page left; it shows when there are groups.
    return QStringLiteral("groups");
}

bool GroupesApiView::searchRowStacked() const
{
    return m_searchRow->direction() == QBoxLayout::TopToBottom;
}

void GroupesApiView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it reappears; the entry load belongs to the first one.
    // Later returns are refreshed from outside the view.
    if (m_entered)
        return;
    m_entered = true;
    // After the first frame: the scope, then the rights and the list.
    QTimer::singleShot(0, this, [this]() {
        // The school's id wins; a school without one falls back to the session's establishment. It
        // is set before the entry refresh so that the first load reads it, and no second load is
        // scheduled. With neither, the controller's scope is left alone.
        const std::optional<qint64> instance = m_school && m_school->id ? m_school->id : currentUserInstanceId();
        if (instance)
            m_controller.setCurrentInstance(*instance);
        m_controller.refreshOnScreenEnter();
    });
}

void GroupesApiView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Direction, margins and cards follow the new width first; the button is then put back in its
    // corner.
    applyWidth();
    placeAddButton();
}

void GroupesApiView::refreshPage()
{
    // Until the rights are loaded the page must not be chosen by them alone, so both values are
    // passed.
    m_pages->showFor(m_controller.permissionsLoaded(), m_controller.canView());
    // Creating does not need the view right.
    const bool adds = m_add && m_controller.permissionsLoaded() && m_controller.canCreate();
    if (m_add)
        m_add->setVisible(adds);
    // The pages stay clear of the floating button.
    const ThemeTokens &tokens = ThemeTokens::current();
    // With a button 44 high and a large spacing of 16, the bottom margin is 44 + 2 × 16 = 76,
    // which leaves one spacing above and one below the button. Without the button the small
    // spacing is enough.
    const int bottom = adds ? m_add->sizeHint().height() + tokens.spacing.lg * 2 : tokens.spacing.sm;
    m_column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, bottom);
    placeAddButton();
    refreshHeader();
    refreshBody();
    // Each card is given its edit and delete actions when it is made, so a change of rights needs
    // new cards.
    rebuildCards();
}

void GroupesApiView::refreshHeader()
{
    m_count->setText(AppTranslations::trParams(QStringLiteral("groupe_api_count_page"),
                                               {{QStringLiteral("count"), QString::number(m_controller.total())},
                                                {QStringLiteral("current"), QString::number(m_controller.page())},
                                                {QStringLiteral("total"), QString::number(m_controller.lastPage())}}));
    // The button shows the layout a press would lead to, not the present one: the list icon while
    // the grid is on.
    const bool grid = m_controller.isGridView();
    m_layout->setToolTip(t(grid ? "groupe_api_tooltip_list" : "groupe_api_tooltip_grid"));
    m_layout->setIcon(AppIcons::icon(grid ? QStringLiteral("list") : QStringLiteral("grid"), Qt::white, 22));
    const bool busy = m_controller.busy();
    // Disabled while a load runs, so the button cannot start another on top of it.
    m_refresh->setEnabled(!busy);
    m_refresh->setIcon(AppIcons::icon(busy ? QStringLiteral("clock") : QStringLiteral("refresh"), Qt::white, 22));
    m_footer->setState(m_controller.page(), m_controller.query().pageSize, int(m_controller.total()));
    // 30 groups at 30 a page fit on one page and hide the footer; 31 need two and show it. An
    // empty page hides it whatever the count says.
    m_footer->setVisible(m_controller.lastPage() > 1 && !m_controller.items().isEmpty());
    refreshSorts();
}

void GroupesApiView::refreshSorts()
{
    const bool byName = m_controller.sortField() == QLatin1String("nom");
    const bool descending = m_controller.sortDescending();
    m_sortName->setChecked(byName);
    // When another sort is active the chip carries its neutral label; otherwise the label and the
    // arrow tell the direction.
    if (!byName) {
        m_sortName->setText(t("groupe_api_sort_name"));
        AppIcons::setButtonIcon(m_sortName, QStringLiteral("sliders"), QStringLiteral("textSecondary"), 16);
    } else {
        m_sortName->setText(t(descending ? "groupe_api_sort_name_za" : "groupe_api_sort_name_az"));
        AppIcons::setButtonIcon(m_sortName, descending ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                                QStringLiteral("primary"), 16);
    }
    // Lit for newest first alone: sorting by date in the other direction would leave both chips
    // unlit.
    const bool recent = m_controller.sortField() == QLatin1String("created_at") && descending;
    m_sortRecent->setChecked(recent);
    AppIcons::setButtonIcon(m_sortRecent, QStringLiteral("clock"),
                            recent ? QStringLiteral("primary") : QStringLiteral("textSecondary"), 16);
}

void GroupesApiView::refreshBanner()
{
    const QString text = m_controller.errorBanner();
    m_bannerText->setText(text);
    // An empty text covers both cases, no failure and a banner that was dismissed.
    m_banner->setVisible(!text.isEmpty());
}

void GroupesApiView::refreshBody()
{
    const ListState state = m_controller.state();
    const bool empty = m_controller.items().isEmpty();
    // Tested first, so a lost view right hides rows that are still held.
    if (state == ListState::Locked) {
        m_body->setCurrentWidget(m_locked);
    } else if (empty && (state == ListState::Loading || state == ListState::Idle)) {
        m_body->setCurrentWidget(m_loading);
    } else if (empty) {
        // Reached with no rows and no load under way, after a failure too; the banner then tells
        // the error. An active search is named in the message, so an unmatched search is not
        // mistaken for an establishment without groups.
        const QString search = m_controller.searchQuery();
        if (!search.isEmpty()) {
            m_empty->setMessage(AppTranslations::trParams(QStringLiteral("groupe_api_empty_search"),
                                                          {{QStringLiteral("query"), search}}));
        } else {
            m_empty->setMessage(t("groupe_api_empty_hint"));
        }
        // The same widget serves each time, so an action set earlier must be removed when the
        // right to create is gone.
        if (m_controller.canCreate())
            m_empty->setAction(t("groupe_api_new_cta"), [this]() { startCreate(); });
        else
            m_empty->setAction({}, {});
        m_body->setCurrentWidget(m_empty);
    } else {
        m_body->setCurrentWidget(m_scroll);
    }
    // The same rule as in refreshHeader, applied here as well because the rows can change without
    // a change of page.
    m_footer->setVisible(m_controller.lastPage() > 1 && !empty);
}

int GroupesApiView::wantedColumns() const
{
    // List lines fill the width, one to a row; the grid takes its column count from the window's
    // width.
    return m_controller.isGridView() ? ResponsiveLayout::tileColumns(groupesWindowWidth(this)) : 1;
}

void GroupesApiView::rebuildCards()
{
    // A rebuild can start from a card's own signal, as when its deletion removes the row. Deleting
    // the card outright would destroy the sender while its signal is still running.
    for (GroupeCard *card : std::as_const(m_cards))
        card->deleteLater();
    // The old cards live on until the event loop deletes them; unhidden, they would show through
    // the new ones meanwhile.
    for (GroupeCard *card : std::as_const(m_cards))
        card->hide();
    m_cards.clear();
    // takeAt hands over the layout item, which must be deleted here; the card inside it is not
    // deleted with it. It returns null once the grid is empty, which ends the loop.
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    const GroupeCard::Shape shape = m_controller.isGridView() ? GroupeCard::Shape::Tile : GroupeCard::Shape::Line;
    GroupeCard::Actions actions;
    actions.edit = m_controller.canEdit();
    actions.remove = m_controller.canDeleteGroupe();
    for (const Groupe &groupe : m_controller.items()) {
        auto *card = new GroupeCard(groupe, shape, actions, m_cardsHolder);
        connect(card, &GroupeCard::editRequested, this, &GroupesApiView::startEdit);
        connect(card, &GroupeCard::deleteRequested, this, &GroupesApiView::askDelete);
        m_cards << card;
    }
    // No layout has zero columns, so this makes layCards place the new cards even when the column
    // count is the same as before.
    m_columns = 0;
    layCards();
    refreshBody();
}

void GroupesApiView::layCards()
{
    const int columns = wantedColumns();
    const bool tiles = m_controller.isGridView();
    // A resize that keeps the column count skips this block and just adjusts the heights below.
    if (columns != m_columns) {
        m_columns = columns;
        while (QLayoutItem *item = m_grid->takeAt(0))
            delete item;
        // Fills row by row: with 3 columns the fifth card, i = 4, goes to row 1, column 1, counted
        // from 0.
        for (int i = 0; i < m_cards.size(); ++i)
            m_grid->addWidget(m_cards.at(i), i / columns, i % columns);
        // Columns no longer used get stretch 0. Going from 4 columns to 2, columns 2 and 3 would
        // otherwise keep their share of the width and leave a gap on the right.
        for (int c = 0; c < 4; ++c)
            m_grid->setColumnStretch(c, c < columns ? 1 : 0);
        m_grid->setHorizontalSpacing(kGroupeCardGap);
        // A switch between tiles and lines reaches this even when both use one column, because the
        // rebuild has reset the stored count.
        m_grid->setVerticalSpacing(tiles ? kGroupeCardGap : kGroupeLineGap);
    }
    if (!tiles) {
        // Lines take their natural height; any fixed height is lifted.
        for (GroupeCard *card : std::as_const(m_cards)) {
            card->setMinimumHeight(0);
            card->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        return;
    }
    // The gaps between columns come off first. A viewport 928 wide with 3 columns leaves 928 − 28
    // = 900, so 300 a tile, and 300 / 1.45 gives a height of 206. The lower bound of 0 covers a
    // viewport narrower than its gaps.
    const int room = std::max(0, m_scroll->viewport()->width() - kGroupeCardGap * (columns - 1));
    // A viewport of 300 with 2 columns gives tiles 143 wide and 98 high by the aspect, so the
    // minimum of 112 applies.
    const int tileHeight = std::max(kGroupeTileMinHeight, int(room / columns / kGroupeTileAspect));
    for (GroupeCard *card : std::as_const(m_cards))
        card->setFixedHeight(tileHeight);
}

void GroupesApiView::applyWidth()
{
    const int windowWidth = groupesWindowWidth(this);
    const bool wide = ResponsiveLayout::isAtLeastTablet(windowWidth);
    // Below the tablet width the chips go under the search field, which then has the full width.
    m_searchRow->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const ThemeTokens &tokens = ThemeTokens::current();
    const int inner = wide ? tokens.spacing.xl : tokens.spacing.lg;
    m_header->layout()->setContentsMargins(inner, inner, inner, inner);
    // Called on every resize: the tile height depends on the exact width, even when the column
    // count stays.
    layCards();
}

void GroupesApiView::placeAddButton()
{
    // Once the frame holds it, the frame places it.
    if (!m_add || m_add->parentWidget() != this)
        return;
    const QSize hint = m_add->sizeHint();
    const int margin = ThemeTokens::current().spacing.lg;
    // Anchored to the bottom right corner: in a view of 1000 by 700, a button of 160 by 44 with a
    // margin of 16 lands at 824, 640.
    m_add->setGeometry(width() - hint.width() - margin, height() - hint.height() - margin, hint.width(),
                       hint.height());
    // The pages cover the same area, so the button is lifted above them.
    m_add->raise();
}

void GroupesApiView::startCreate()
{
    // The controller checks the right and empties the form first. On a refusal it has already told
    // the user, and no dialog opens.
    if (m_controller.showForm())
        openForm();
}

void GroupesApiView::startEdit(const Groupe &groupe)
{
    // The form holds the group's name before the dialog is built on it.
    if (m_controller.editGroupe(groupe))
        openForm();
}

// The controller takes its own copy of the group, so the card that asked may disappear while the
// deletion runs.
void GroupesApiView::askDelete(const Groupe &groupe)
{
    // The controller asks first, then deletes.
    m_controller.deleteGroupe(groupe);
}

void GroupesApiView::openForm()
{
    // The builder captures the controller, not this view, since the panel needs nothing else.
    GroupeApiController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 480;
    // A click beside the dialog must not close it and lose the typed name.
    options.barrierDismissible = false;
    showAppFormDialog([controller](QWidget *) -> QWidget * { return new GroupeFormPanel(*controller); }, options,
                      window());
}

void GroupesApiView::applyStyle()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    // The header's gradient runs from a lighter primary, 120 being 20 % brighter in Qt, down to
    // the primary itself. Both go in through %1 and %2; the names in braces are left for the style
    // builder.
    const QString top = StyleSheetBuilder::css(tokens.primary.lighter(120));
    const QString bottom = StyleSheetBuilder::css(tokens.primary);
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#groupes_content"), QStringLiteral("background:{background};"))
            .rule(QStringLiteral("#groupes_header"),
                  QStringLiteral("border-radius:{radius.xl};background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                                 "stop:0 %1,stop:1 %2);")
                      .arg(top, bottom))
            .rule(QStringLiteral("#groupes_header_icon"),
                  QStringLiteral("background:rgba(255,255,255,0.18);border-radius:{radius.lg};"))
            .rule(QStringLiteral("#groupes_title"),
                  QStringLiteral("color:{onPrimary};font-size:{type.headline};font-weight:700;"))
            .rule(QStringLiteral("#groupes_count"), QStringLiteral("color:{onPrimary};font-size:{type.small};"))
            .rule(QStringLiteral("#groupes_header QToolButton"), QStringLiteral("border:none;background:transparent;"))
            .rule(QStringLiteral("#groupes_error"),
                  QStringLiteral("background:{errorContainer};border:1px solid {errorBorder};"
                                 "border-radius:{radius.md};"))
            .rule(QStringLiteral("#groupes_error_text"), QStringLiteral("color:{error};"))
            .rule(QStringLiteral("#groupes_search_row QToolButton"),
                  QStringLiteral("background:{surface};color:{textSecondary};border:1px solid {border};"
                                 "border-radius:{radius.pill};padding:{space.sm} {space.md};"))
            .rule(QStringLiteral("#groupes_search_row QToolButton:checked"),
                  QStringLiteral("background:{primaryContainer};color:{primary};border-color:{primary};"
                                 "font-weight:600;"))
            .rule(QStringLiteral("#groupes_loading"), QStringLiteral("color:{primary};font-size:{type.bodyLarge};"))
            .rule(QStringLiteral("#groupes_scroll, #groupes_cards"), QStringLiteral("background:transparent;"))
            .build());
    if (!m_add)
        return;
    // Its own sheet: the frame may hold it outside this screen.
    m_add->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border:none;border-radius:{radius.xl};"
                       "padding:{space.md} {space.lg};font-weight:700;}")));
    m_add->setIcon(AppIcons::icon(QStringLiteral("plus"), tokens.onPrimary, 18));
    // The new padding and icon change the button's preferred size, so it is resized after them and
    // placed last.
    m_add->adjustSize();
    placeAddButton();
}

} // namespace app
