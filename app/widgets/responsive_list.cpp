/*
 * Shows one model through a list view or a table view, chosen by width and preference, or a
 * placeholder when there are no rows. Resizes, setPreference() and setCardColumnRule() go through
 * modeFor() into apply(), which prepares the delegate and the card columns and then calls
 * updateContent() to choose the visible page. Changes in the model enter at updateContent()
 * directly. Both views hold the model all the time, so a change of mode only swaps the page in the
 * stack.
 */
#include "app/widgets/responsive_list.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>
#include <QListView>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTableView>

namespace app {

ResponsiveList::ResponsiveList(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_list(new QListView(this))
    , m_table(new QTableView(this))
    , m_delegate(new ResponsiveListDelegate(this))
{
    setObjectName(QStringLiteral("responsive_list"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_list->setObjectName(QStringLiteral("responsive_list_list"));
    m_list->setItemDelegate(m_delegate);
    // Rows may differ in height; uniform sizes would let one row's size stand for all.
    m_list->setUniformItemSizes(false);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cards and lines take the width they are given: never scrolled sideways.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setObjectName(QStringLiteral("responsive_list_table"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->verticalHeader()->setDefaultSectionSize(48);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_table);
    // Both views report the row alone, so a listener need not know which view or column was used.
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(m_list), static_cast<QAbstractItemView *>(m_table)}) {
        connect(view, &QAbstractItemView::clicked, this,
                [this](const QModelIndex &index) { Q_EMIT activated(index.row()); });
        connect(view, &QAbstractItemView::activated, this,
                [this](const QModelIndex &index) { Q_EMIT activated(index.row()); });
    }
    // Prepares the delegate and picks a first page before any resize event arrives.
    apply(modeFor(width()));
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

ResponsiveList::Mode ResponsiveList::modeFor(double width)
{
    switch (ResponsiveLayout::classify(width)) {
    case ResponsiveLayout::WidthClass::Desktop:
        return Mode::Table;
    case ResponsiveLayout::WidthClass::Tablet:
        return Mode::Compact;
    case ResponsiveLayout::WidthClass::Mobile:
        break;
    }
    // The Mobile case breaks out of the switch to reach this, which also leaves no path without a
    // result.
    return Mode::Cards;
}

ResponsiveList::Mode ResponsiveList::modeFor(double width, Preference preference)
{
    const Mode byWidth = modeFor(width);
    switch (preference) {
    case Preference::Table:
        return Mode::Table;
    case Preference::NoTable:
        // NoTable only steps down from the table: a desktop width gives Compact, while tablet and
        // mobile widths keep their own mode.
        return byWidth == Mode::Table ? Mode::Compact : byWidth;
    case Preference::Cards:
        return Mode::Cards;
    case Preference::ByWidth:
        break;
    }
    return byWidth;
}

void ResponsiveList::setPreference(Preference preference)
{
    if (preference == m_preference)
        return;
    // Stored before apply() runs, because layCardColumns() reads it; the columns can change even
    // when the mode does not.
    m_preference = preference;
    apply(modeFor(width(), m_preference));
}

void ResponsiveList::setCardColumnRule(CardColumnRule rule)
{
    // apply() lays the cards out again under the new rule; the mode stays the same, so modeChanged
    // is not emitted.
    m_cardColumnRule = std::move(rule);
    apply(modeFor(width(), m_preference));
}

void ResponsiveList::setModel(QAbstractItemModel *model)
{
    // Without this a replaced model would go on refreshing the list. Only the connections made
    // below are dropped; the views manage their own in setModel().
    for (const auto &connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    // The views take the model before the refresh is connected. Slots run in the order of
    // connection, so on a reset the table has rebuilt its columns by the time hideKeyColumns()
    // hides some again.
    m_list->setModel(model);
    m_table->setModel(model);
    if (model) {
        auto refresh = [this]() { updateContent(); };
        m_modelConnections << connect(model, &QAbstractItemModel::rowsInserted, this, refresh)
                           << connect(model, &QAbstractItemModel::rowsRemoved, this, refresh)
                           << connect(model, &QAbstractItemModel::modelReset, this, refresh)
                           << connect(model, &QAbstractItemModel::layoutChanged, this, refresh);
    }
    updateContent();
}

void ResponsiveList::setColumns(const Columns &columns)
{
    m_delegate->setColumns(columns);
    hideKeyColumns();
    // The delegate may now need other row heights, so the list has to ask for the sizes again.
    m_list->doItemsLayout();
}

void ResponsiveList::hideKeyColumns()
{
    // A model reset shows every section again: hidden ones are set each time.
    const QList<int> &hidden = m_delegate->columns().hidden;
    const int count = m_model ? m_model->columnCount() : 0;
    // Set both ways, so a column dropped from the hidden list reappears. The list holds the
    // model's column numbers.
    for (int c = 0; c < count; ++c)
        m_table->setColumnHidden(c, hidden.contains(c));
}

void ResponsiveList::setPlaceholder(QWidget *placeholder)
{
    // This object takes charge of the placeholder and deletes the old one at once. Pointers to it
    // end here, and the call must not come from one of its own signal handlers.
    if (m_placeholder) {
        m_stack->removeWidget(m_placeholder);
        delete m_placeholder;
    }
    m_placeholder = placeholder;
    if (placeholder)
        m_stack->addWidget(placeholder);
    updateContent();
}

QAbstractItemView *ResponsiveList::currentView() const
{
    if (m_mode == Mode::Table)
        return m_table;
    // Cards and Compact share the list view; the delegate's setCards() tells them apart.
    return m_list;
}

bool ResponsiveList::showsPlaceholder() const
{
    return m_placeholder && m_stack->currentWidget() == m_placeholder;
}

void ResponsiveList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Needed on every resize, not just when the mode switches, because the card width is computed
    // from the current width.
    apply(modeFor(event->size().width(), m_preference));
}

void ResponsiveList::apply(Mode mode)
{
    // Compared before m_mode is overwritten. The signal goes out last, so listeners find the new
    // page and layout in place.
    const bool changed = mode != m_mode;
    m_mode = mode;
    // The delegate's settings and the card columns come before doItemsLayout(), which measures the
    // items with them.
    m_delegate->setCards(mode == Mode::Cards);
    layCardColumns();
    m_list->doItemsLayout();
    updateContent();
    if (changed)
        Q_EMIT modeChanged(mode);
}

void ResponsiveList::layCardColumns()
{
    int columns = 1;
    // Several columns need the Cards preference itself: a narrow window that falls to Cards by
    // width alone keeps one. A rule's result below 1 is raised to 1, so the division further down
    // cannot be by zero.
    if (m_mode == Mode::Cards && m_preference == Preference::Cards)
        columns = m_cardColumnRule ? std::max(1, m_cardColumnRule(*this))
                                   : ResponsiveLayout::cardColumns(double(width()));
    m_cardColumns = columns;
    if (columns <= 1) {
        // Undoes the grid by hand when coming back from several columns: flow, wrapping and
        // spacing that were set explicitly outlast a change of view mode.
        m_delegate->setCardWidth(0);
        m_list->setViewMode(QListView::ListMode);
        m_list->setFlow(QListView::TopToBottom);
        m_list->setWrapping(false);
        m_list->setSpacing(0);
        return;
    }
    const int gap = ThemeTokens::current().spacing.md;
    // Room for the vertical scroll bar, so that a long list keeps its columns.
    const int room = width() - m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - gap * (columns + 1);
    // With a width of 1000, a scroll bar of 16, a gap of 12 and 3 columns, the room is 1000 - 16 -
    // 48 = 936 and each card gets 312. At a width of 300 the share would be 78, so the minimum of
    // 120 applies and fewer cards fit in a line.
    m_delegate->setCardWidth(std::max(120, room / columns));
    m_list->setViewMode(QListView::IconMode);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    // Icon mode lets items be moved freely unless told otherwise; Static pins the cards, and
    // Adjust lays them out again when the view is resized.
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSpacing(gap / 2);
    m_list->setDragEnabled(false);
}

void ResponsiveList::updateContent()
{
    hideKeyColumns();
    // No model counts as empty. Without a placeholder the current view stays up with no rows.
    const bool empty = !m_model || m_model->rowCount() == 0;
    if (empty && m_placeholder) {
        m_stack->setCurrentWidget(m_placeholder);
        return;
    }
    m_stack->setCurrentWidget(currentView());
}

void ResponsiveList::applyStyle()
{
    // Set on the parent, so the rules reach the views through their object names, which must match
    // those given in the constructor.
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#responsive_list_list"), QStringLiteral("background:transparent;border:none;"))
            .rule(QStringLiteral("#responsive_list_table"),
                  QStringLiteral("background:{surface};alternate-background-color:{surfaceMuted};"
                                 "color:{textPrimary};border:1px solid {border};border-radius:{radius.lg};"
                                 "selection-background-color:{primaryContainer};selection-color:{textPrimary};"))
            .rule(QStringLiteral("#responsive_list_table QHeaderView::section"),
                  QStringLiteral("background:{surfaceMuted};color:{textSecondary};font-weight:600;"
                                 "font-size:{type.small};border:none;border-bottom:1px solid {border};"
                                 "padding:{space.sm} {space.md};"))
            .rule(QStringLiteral("#responsive_list_table::item"), QStringLiteral("padding-left:{space.md};"))
            .build());
}

} // namespace app
