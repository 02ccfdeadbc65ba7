/*
 * Lets a sheet be dragged down with the left button, then puts it back on release and emits
 * dismissed() if the drag was long enough; closing is left to the receiver.
 */
#include "app/widgets/bottom_sheet_frame.h"

#include <QMouseEvent>

#include <algorithm>

namespace app {

BottomSheetFrame::BottomSheetFrame(QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_StyledBackground);
}

void BottomSheetFrame::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_startY = event->globalPosition().y();
    m_restingY = y();
}

void BottomSheetFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // Global coordinates are needed because the sheet moves under the pointer. Upward drags count
    // as 0.
    const int down = std::max(0, int(event->globalPosition().y() - m_startY));
    move(x(), m_restingY + down);
}

void BottomSheetFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    const double down = event->globalPosition().y() - m_startY;
    move(x(), m_restingY);
    // A sheet 400 high needs more than 100; exactly 100 does not dismiss it.
    if (down > height() / 4.0)
        Q_EMIT dismissed();
}

} // namespace app
