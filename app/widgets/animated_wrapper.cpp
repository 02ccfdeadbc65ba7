/*
 * Hosts one child widget and moves, scales and fades it on behalf of subclasses. Scale and opacity
 * go to a graphics effect on the child, while the offset and the top room change its real
 * geometry. Resizing, showing, and a new offset or top room all lead to the same placement step.
 * Without a child, the setters change nothing visible and the getters give neutral values.
 */
#include "app/widgets/animated_wrapper.h"

#include "app/widgets/animation_clock.h"
#include "app/widgets/transform_effect.h"

#include <QShowEvent>

namespace app {

AnimatedWrapper::AnimatedWrapper(QWidget *child, QWidget *parent, AnimationClock *clock)
    : QWidget(parent)
    , m_child(child)
    , m_clock(clock ? clock : AnimationClock::current())
{
    if (m_child) {
        m_child->setParent(this);
        m_effect = new TransformEffect(m_child);
        // A widget holds one graphics effect and owns it, so this replaces an effect the child had
        // before.
        m_child->setGraphicsEffect(m_effect);
    }
    setSizePolicy(m_child ? m_child->sizePolicy() : QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
}

double AnimatedWrapper::childScale() const
{
    return m_effect ? m_effect->scale() : 1.0;
}

double AnimatedWrapper::childOpacity() const
{
    return m_effect ? m_effect->opacity() : 1.0;
}

QSize AnimatedWrapper::sizeHint() const
{
    const QSize s = m_child ? m_child->sizeHint() : QSize(0, 0);
    return QSize(s.width(), s.height() + m_topRoom);
}

QSize AnimatedWrapper::minimumSizeHint() const
{
    const QSize s = m_child ? m_child->minimumSizeHint() : QSize(0, 0);
    return QSize(s.width(), s.height() + m_topRoom);
}

bool AnimatedWrapper::event(QEvent *event)
{
    // The child's size rules changed (its content did): the layout holding
    // the wrapper asks again.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

bool AnimatedWrapper::hasHeightForWidth() const
{
    return m_child && m_child->hasHeightForWidth();
}

int AnimatedWrapper::heightForWidth(int width) const
{
    if (!m_child || !m_child->hasHeightForWidth())
        return QWidget::heightForWidth(width);
    // The top room is added here as in the size hints: a child that needs 60 at this width, under
    // a room of 8, asks for 68.
    return m_child->heightForWidth(width) + m_topRoom;
}

void AnimatedWrapper::setChildScale(double scale)
{
    if (m_effect)
        m_effect->setScale(scale);
}

void AnimatedWrapper::setChildOpacity(double opacity)
{
    if (m_effect)
        m_effect->setOpacity(opacity);
}

void AnimatedWrapper::setChildOffset(const QPointF &offset)
{
    m_offset = offset;
    placeChild();
}

void AnimatedWrapper::setTopRoom(int room)
{
    m_topRoom = room;
    updateGeometry();
    placeChild();
}

void AnimatedWrapper::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChild();
}

void AnimatedWrapper::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The child is placed before the hook runs, so a subclass starts its animation from a final
    // geometry.
    placeChild();
    if (!m_shown) {
        m_shown = true;
        firstShown();
    }
}

void AnimatedWrapper::placeChild()
{
    if (!m_child)
        return;
    const QRect base(0, m_topRoom, width(), height() - m_topRoom);
    // The offset is rounded to whole pixels. In a 100 by 50 wrapper with a room of 10, the child
    // is 40 high at y = 10, and an offset of -4 puts it at y = 6.
    m_child->setGeometry(base.translated(m_offset.toPoint()));
}

} // namespace app

namespace app {

// Null once the clock has been destroyed.
AnimationClock *AnimatedWrapper::clock() const
{
    return m_clock;
}

} // namespace app
