/*
 * Wraps layout items into rows and tells how high they get for a given width. arrange() does both
 * jobs: heightForWidth() runs it as a pure measurement and setGeometry() runs it to place the
 * items, so the two cannot disagree on where rows break. The layout owns its items from addItem()
 * until takeAt() hands them back.
 */
#include "app/widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace app {

FlowLayout::FlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt() removes the item from the list before it is deleted and returns null once the list
    // is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest single item sets the minimum, because items can wrap down to one per row.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width() + (width > 0 ? m_gap : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Rows first, then each row placed (from the right when asked).
    QList<QList<QLayoutItem *>> rows(1);
    int x = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // An item wider than the row is narrowed to it. The floor of 1 keeps the width positive
        // when the margins use up the whole area.
        const int w = std::min(item->sizeHint().width(), std::max(area.width(), 1));
        // With a width of 100 and a gap of 8, items 40 wide reach 40, then 88; a third would reach
        // 136 and starts a new row.
        if (x > 0 && x + m_gap + w > area.width()) {
            rows.append(QList<QLayoutItem *>());
            x = 0;
        }
        x += (x > 0 ? m_gap : 0) + w;
        rows.last().append(item);
    }
    int y = area.y();
    for (const QList<QLayoutItem *> &row : rows) {
        if (row.isEmpty())
            continue;
        int rowWidth = 0;
        int rowHeight = 0;
        for (QLayoutItem *item : row) {
            const int w = std::min(item->sizeHint().width(), std::max(area.width(), 1));
            rowWidth += (rowWidth > 0 ? m_gap : 0) + w;
            rowHeight = std::max(rowHeight, item->sizeHint().height());
        }
        // QRect::right() is left + width - 1, hence the + 1.
        int left = m_alignRight ? area.right() + 1 - rowWidth : area.x();
        for (QLayoutItem *item : row) {
            const int w = std::min(item->sizeHint().width(), std::max(area.width(), 1));
            if (apply)
                item->setGeometry(QRect(left, y, w, rowHeight));
            left += w + m_gap;
        }
        y += rowHeight + m_gap;
    }
    const QMargins m = contentsMargins();
    // The loop leaves one gap too many after the last row. Without rows the difference is
    // negative, and only the margins remain.
    return std::max(0, y - m_gap - area.y()) + m.top() + m.bottom();
}

} // namespace app
