/*
 * Assembles the widgets of a list screen in steps that a subclass calls in order: buildFrame()
 * first, then addLoading(), beginItems() and endItems() around the making of the table, and
 * finishBody() last. The steps share member pointers to widgets owned by their Qt parents, and
 * each relies on those set before it. Parts stack in the body in the order they are added.
 * dockHeader() can move the header once the frame is built.
 */
#include "app/widgets/list_screen_frame.h"

#include "app/widgets/state_view.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

void ListScreenFrame::buildFrame(QWidget *view, const QString &prefix, const QMargins &pinnedMargins,
                                 int bodySpacing, const QMargins &slotMargins)
{
    m_outer = new QVBoxLayout(view);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);

    m_pinned = new QWidget(view);
    m_pinned->setObjectName(prefix + QStringLiteral("_pinned_header"));
    m_pinnedColumn = new QVBoxLayout(m_pinned);
    m_pinnedColumn->setContentsMargins(pinnedMargins);
    m_outer->addWidget(m_pinned);

    m_scroll = new QScrollArea(view);
    m_scroll->setObjectName(prefix + QStringLiteral("_scroll"));
    // The body follows the viewport's width. With the horizontal bar switched off, anything wider
    // could not be scrolled to.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bodyWidget = new QWidget(m_scroll);
    m_bodyWidget->setObjectName(prefix + QStringLiteral("_body"));
    m_body = new QVBoxLayout(m_bodyWidget);
    m_body->setSpacing(bodySpacing);

    m_headerSlot = new QWidget(m_bodyWidget);
    m_headerSlotColumn = new QVBoxLayout(m_headerSlot);
    m_headerSlotColumn->setContentsMargins(slotMargins);
    m_body->addWidget(m_headerSlot);
}

QLabel *ListScreenFrame::addLoading(const QString &prefix, const QString &text)
{
    m_loading = new QLabel(text, m_bodyWidget);
    m_loading->setObjectName(prefix + QStringLiteral("_loading"));
    m_loading->setAlignment(Qt::AlignCenter);
    m_loading->setMinimumHeight(240);
    // Stretch 1 gives the line the spare height, so its text stands centred in the free area.
    m_body->addWidget(m_loading, 1);
    return m_loading;
}

// Creates the container without adding it to the body, so the table can be made as its child;
// endItems() puts it in place.
void ListScreenFrame::beginItems(const QString &prefix, const QMargins &itemsMargins)
{
    m_items = new QWidget(m_bodyWidget);
    m_items->setObjectName(prefix + QStringLiteral("_items"));
    m_itemsColumn = new QVBoxLayout(m_items);
    m_itemsColumn->setContentsMargins(itemsMargins);
    m_itemsColumn->setSpacing(0);
}

void ListScreenFrame::endItems(QWidget *table, const QString &prefix, const QMargins &gridMargins, int gridSpacing)
{
    m_itemsColumn->addWidget(table);
    m_grid = new QWidget(m_items);
    m_grid->setObjectName(prefix + QStringLiteral("_cards"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(gridMargins);
    m_gridLayout->setSpacing(gridSpacing);
    m_itemsColumn->addWidget(m_grid);
    m_body->addWidget(m_items);
}

void ListScreenFrame::finishBody(const QString &prefix, const QString &loadingMoreText)
{
    m_loadingMore = new QLabel(loadingMoreText, m_bodyWidget);
    m_loadingMore->setObjectName(prefix + QStringLiteral("_loading_more"));
    m_loadingMore->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_loadingMore);
    m_body->addStretch(0);
    // Handed over only after its layout is set and filled, as QScrollArea expects; the scroll area
    // then owns the body.
    m_scroll->setWidget(m_bodyWidget);
    m_outer->addWidget(m_scroll, 1);
}

void ListScreenFrame::dockHeader(QWidget *header, bool pinned)
{
    m_pinnedNow = pinned;
    if (pinned) {
        m_headerSlotColumn->removeWidget(header);
        header->setParent(m_pinned);
        m_pinnedColumn->addWidget(header);
    } else {
        m_pinnedColumn->removeWidget(header);
        header->setParent(m_headerSlot);
        m_headerSlotColumn->addWidget(header);
    }
    // setParent() hides a widget when it changes parent, so the header must be shown again.
    header->show();
}

} // namespace app

