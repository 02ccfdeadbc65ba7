/*
 * Shows the users of one controller as a grid of cards or as a table under a band of titles, on
 * two pages of a stack. Both pages exist from the start and share the controller's model, so
 * switching only changes the current page. Showing, resizing or switching the view refreshes the
 * table's wide flag and the card grid together. Clicks come up from the delegates and are passed
 * on as this widget's own signal, while actionRect() goes the other way, from a row and an action
 * to a rectangle in this widget.
 */
#include "app/modules/users/widgets/users_list_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/users/controllers/user_list_rules.h"
#include "app/modules/users/controllers/users_api_controller.h"
#include "app/modules/users/widgets/user_card_delegate.h"
#include "app/modules/users/widgets/user_photo_loader.h"
#include "app/modules/users/widgets/user_table_row_delegate.h"
#include "app/translations/app_translations.h"

#include <QEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// The side inset of the cards: narrower on a phone.
int usersCardInset(const QWidget *widget)
{
    return ResponsiveLayout::isMobile(widget) ? 12 : 24;
}

// The band of column titles above the table's rows.
class UsersTableHeaderBand : public QWidget
{
public:
    // Keeps a reference to the row delegate, which therefore has to be created first. The band is
    // not told when the delegate's wide flag changes, so whoever changes it has to see to the
    // repaint.
    UsersTableHeaderBand(UserTableRowDelegate &rows, QWidget *parent)
        : QWidget(parent)
        , m_rows(rows)
    {
        setObjectName(QStringLiteral("users_table_header"));
        setFixedHeight(42);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeTokens &tokens = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath band;
        band.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(band, tokens.primary);
        // Square lower corners: the rows follow right under the band.
        p.fillRect(QRectF(0, height() / 2.0, width(), height() / 2.0), tokens.primary);
        QFont font = p.font();
        font.setPixelSize(tokens.type.caption);
        font.setBold(true);
        p.setFont(font);
        p.setPen(tokens.onPrimary);
        // Uses the same columns() and flags as the rows, and the same 8 pixel inset, so a change
        // to the columns reaches titles and rows together.
        for (const auto &column : UserTableRowDelegate::columns(width(), m_rows.wide(), m_rows.showsSchool())) {
            // The number column has no title key and gets "#"; the avatar column has none either
            // and stays blank.
            QString title = column.id == QLatin1String("number") ? QStringLiteral("#") : QString();
            if (!column.titleKey.isEmpty())
                title = AppTranslations::tr(column.titleKey).toUpper();
            const QRect box = column.box.adjusted(8, 0, -8, 0).translated(0, 0);
            const int align = column.id == QLatin1String("actions") || column.id == QLatin1String("number")
                                  ? Qt::AlignHCenter
                                  : Qt::AlignLeft;
            p.drawText(QRect(box.left(), 0, box.width(), height()), Qt::AlignVCenter | align,
                       p.fontMetrics().elidedText(title, Qt::ElideRight, std::max(0, box.width())));
        }
    }

private:
    UserTableRowDelegate &m_rows;
};

QListView *usersListViewOf(QWidget *parent, const char *name)
{
    auto *view = new QListView(parent);
    view->setObjectName(QLatin1String(name));
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the view measure one item for all of them, which requires the delegates to give every
    // row the same size.
    view->setUniformItemSizes(true);
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    return view;
}

} // namespace

UsersListView::UsersListView(UsersApiController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("users_list"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    m_cardsPage = new QWidget(m_stack);
    auto *cardsLayout = new QVBoxLayout(m_cardsPage);
    cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cards = usersListViewOf(m_cardsPage, "users_cards");
    m_cards->setViewMode(QListView::IconMode);
    m_cards->setFlow(QListView::LeftToRight);
    m_cards->setWrapping(true);
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setMovement(QListView::Static);
    m_cards->setSpacing(0);
    // A view does not take ownership of its delegate, so this widget is made the parent of both.
    m_cardDelegate = new UserCardDelegate(controller, this);
    m_cards->setItemDelegate(m_cardDelegate);
    m_cards->setModel(controller.model());
    cardsLayout->addWidget(m_cards);
    m_stack->addWidget(m_cardsPage);
    // The cards' columns follow the page's own width, shown or not.
    m_cardsPage->installEventFilter(this);

    m_tablePage = new QWidget(m_stack);
    auto *tableLayout = new QVBoxLayout(m_tablePage);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    m_rowDelegate = new UserTableRowDelegate(controller, this);
    m_header = new UsersTableHeaderBand(*m_rowDelegate, m_tablePage);
    m_rows = usersListViewOf(m_tablePage, "users_rows");
    m_rows->setItemDelegate(m_rowDelegate);
    m_rows->setModel(controller.model());
    tableLayout->addWidget(m_header);
    tableLayout->addWidget(m_rows, 1);
    m_stack->addWidget(m_tablePage);

    for (QObject *delegate : {static_cast<QObject *>(m_cardDelegate), static_cast<QObject *>(m_rowDelegate)}) {
        // The two delegates declare separate signals of the same form, so they are connected by
        // text through QObject. A changed name or parameter list would fail only at run time, not
        // when compiling.
        connect(delegate, SIGNAL(actionClicked(int, QString, QPoint)), this, SIGNAL(actionClicked(int, QString, QPoint)));
    }
    // Rights and photos change what the rows draw.
    connect(&controller, &ControllerBase::permissionsChanged, this, [this]() {
        // The items are painted on the viewport, so it is the viewport that has to be updated and
        // not the view.
        m_cards->viewport()->update();
        m_rows->viewport()->update();
    });
    connect(&UserPhotoLoader::instance(), &UserPhotoLoader::loaded, this, [this]() {
        m_cards->viewport()->update();
        m_rows->viewport()->update();
    });
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
    // Comes last because it uses both pages, the row delegate and the header.
    showTable(controller.isTableView());
}

bool UsersListView::wideTable() const
{
    return ResponsiveLayout::isDesktop(this);
}

// The wide flag is set before the header is updated, since the band reads it from the delegate
// when it paints. m_table also tells actionRect() which view to measure.
void UsersListView::showTable(bool table)
{
    m_table = table;
    m_stack->setCurrentWidget(table ? m_tablePage : m_cardsPage);
    m_rowDelegate->setWide(wideTable());
    layCards();
    m_header->update();
}

void UsersListView::layCards()
{
    const int inset = usersCardInset(this);
    // A card already stands 8 pixels inside its cell, so the page adds only the rest of the inset:
    // 24 - 8 = 16, or 12 - 8 = 4 on a phone.
    const int margin = std::max(0, inset - UserCardDelegate::kCellMargin);
    m_cardsPage->layout()->setContentsMargins(margin, 0, margin, 0);
    const int scrollbar = m_cards->verticalScrollBar()->isVisible() ? m_cards->verticalScrollBar()->width() : 0;
    const int available = std::max(1, m_cardsPage->width() - 2 * margin - scrollbar - 2);
    // The columns follow the cards' own width (the gaps inside the cells).
    m_columns = UserListRules::cardColumns(available - 2 * UserCardDelegate::kCellMargin);
    // Rounded down so that the columns together never exceed the available width, which would wrap
    // the last one. A page of 1000 with margins of 16 and no scroll bar leaves 966, so three
    // columns would get 322 each. The column count is the divisor and has to be at least 1.
    const int cell = std::max(1, available / m_columns);
    // A new grid size makes the view lay out its items again, so an unchanged width is skipped.
    // The grid is compared as well because the delegate starts at 320: a first cell of 320 would
    // otherwise leave the grid unset.
    if (cell != m_cardDelegate->cellWidth() || m_cards->gridSize().width() != cell) {
        m_cardDelegate->setCellWidth(cell);
        m_cards->setGridSize(QSize(cell, UserCardDelegate::kCardHeight + 2 * UserCardDelegate::kCellMargin));
    }
}

// Only looks on: the event still reaches the page. The page already has its new width when the
// resize event arrives, so layCards() can read it.
bool UsersListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cardsPage && event->type() == QEvent::Resize)
        layCards();
    return QWidget::eventFilter(watched, event);
}

void UsersListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_rowDelegate->setWide(wideTable());
    layCards();
}

// The scroll bar counts as visible only once the view is shown, so the grid worked out before that
// may need another width.
void UsersListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_rowDelegate->setWide(wideTable());
    layCards();
}

// Gives the place in this widget's coordinates, or an empty rectangle when the row has no item in
// the current view or the row has no such button.
QRect UsersListView::actionRect(int row, const QString &action) const
{
    QListView *view = m_table ? m_rows : m_cards;
    const QModelIndex index = m_controller.model()->index(row, 0);
    const QRect item = view->visualRect(index);
    if (!item.isValid())
        return {};
    QRect box;
    if (action == QLatin1String("tap") && m_table) {
        // The name's cell: no button there.
        for (const auto &column : UserTableRowDelegate::columns(item.width(), m_rowDelegate->wide(),
                                                                m_rowDelegate->showsSchool()))
            if (column.id == QLatin1String("name"))
                box = QRect(item.left() + column.box.left() + 8, item.top() + 8, std::max(1, column.box.width() - 16),
                            item.height() - 16);
    } else if (action == QLatin1String("tap")) {
        // The card's avatar.
        const int m = UserCardDelegate::kCellMargin;
        // With a cell margin of 8 this is a 40 pixel square 24 pixels in from the cell's corner.
        // The figures are written out here, so moving the avatar in the card means changing them
        // too.
        box = QRect(item.left() + m + 16, item.top() + m + 16, 40, 40);
    } else {
        box = m_table ? m_rowDelegate->buttonRect(item, row, action) : m_cardDelegate->buttonRect(item, row, action);
    }
    if (box.isEmpty())
        return {};
    // Item rectangles are relative to the viewport, so they are mapped up to this widget, an
    // ancestor of both views.
    return QRect(view->viewport()->mapTo(this, box.topLeft()), box.size());
}

void UsersListView::applyStyle()
{
    // The rule finds the views by the object names given when they were created, so the names have
    // to change together.
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#users_cards, #users_rows"), QStringLiteral("background:transparent;"))
                      .build());
}

} // namespace app
