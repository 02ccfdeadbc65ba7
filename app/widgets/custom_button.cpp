/*
 * Paints a button by hand and turns mouse and key input into one callback. Mouse input goes
 * through press and cancelPress, which set the pressed flag and run the press animation forward or
 * back; keys call the callback directly. The loading flag blocks both paths and swaps the caption
 * for a turning arc. After either flag changes, updateLook must run, because it brings the shadow,
 * spinner and cursor into line with them and asks for a repaint.
 */
#include "app/widgets/custom_button.h"

#include "app/core/constants/size_config.h"
#include "app/widgets/animation_controller.h"
#include "app/widgets/pulsing_icon.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

CustomButton::CustomButton(Params params, QWidget *parent, AnimationClock *clock)
    : QWidget(parent)
    , m_params(std::move(params))
{
    setObjectName(QStringLiteral("custom_button"));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_controller = new AnimationController(kPressDurationMs, this, clock);
    m_spinner = new AnimationController(1000, this, clock);
    // Neither controller holds drawing state of its own: a new value only schedules a repaint, and
    // paintEvent reads the current values.
    connect(m_controller, &AnimationController::valueChanged, this, [this]() { update(); });
    connect(m_spinner, &AnimationController::valueChanged, this, [this]() { update(); });
    m_shadow = new QGraphicsDropShadowEffect(this);
    setGraphicsEffect(m_shadow);
    applySize();
    updateLook();
}

CustomButton::~CustomButton() = default;

// The height is fixed in both cases. Without a width, the minimum is 0 and the maximum is Qt's
// upper limit, so the layout is free to stretch or squeeze the button sideways.
void CustomButton::applySize()
{
    const int h = qRound(m_params.height);
    if (m_params.width) {
        setFixedSize(qRound(*m_params.width), h);
    } else {
        setMinimumSize(0, h);
        setMaximumSize(QWIDGETSIZE_MAX, h);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void CustomButton::setLoading(bool loading)
{
    if (m_params.isLoading == loading)
        return;
    m_params.isLoading = loading;
    updateLook();
}

void CustomButton::setLabel(const QString &label)
{
    // The hint width depends on the label when no width is set, so the layout has to be told to
    // ask for it again.
    m_params.label = label;
    updateGeometry();
    update();
}

QSize CustomButton::sizeHint() const
{
    const int w = m_params.width ? qRound(*m_params.width) : fontMetrics().horizontalAdvance(m_params.label) + 48;
    return QSize(w, qRound(m_params.height));
}

double CustomButton::currentScale() const
{
    static const QEasingCurve curve(QEasingCurve::InOutCubic);
    // Progress 0 gives full size and 1 gives 0.95. Halfway, the curve returns 0.5 and the scale is
    // 1 - 0.05 * 0.5 = 0.975.
    return 1.0 - (1.0 - kPressedScale) * curve.valueForProgress(m_controller->value());
}

QColor CustomButton::fillColor() const
{
    QColor color = m_params.backgroundColor.value_or(defaultColor());
    // The alpha is multiplied, not replaced, so a translucent background stays in proportion: 1.0
    // becomes 0.8 and 0.5 becomes 0.4.
    if (m_params.isLoading || m_pressed)
        color.setAlphaF(color.alphaF() * 0.8);
    return color;
}

bool CustomButton::hasShadow() const
{
    return !(m_params.isLoading || m_pressed) && m_params.elevation > 0;
}

void CustomButton::updateLook()
{
    const double e = m_params.elevation;
    QColor shadow = m_params.backgroundColor.value_or(defaultColor());
    shadow.setAlphaF(0.3);
    m_shadow->setColor(shadow);
    // The shadow scales with the elevation: 4 gives an offset of 2 pixels down and a blur radius
    // of 8.
    m_shadow->setOffset(0, e / 2.0);
    m_shadow->setBlurRadius(2.0 * e);
    m_shadow->setEnabled(hasShadow());
    // This also runs on presses and releases, so a spinner that is already turning is left alone
    // and does not jump back to its start.
    if (m_params.isLoading && !m_spinner->isAnimating())
        m_spinner->repeat(false);
    else if (!m_params.isLoading)
        m_spinner->stop();
    setCursor(m_params.isLoading ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void CustomButton::press(const QPointF &at)
{
    if (m_params.isLoading)
        return;
    m_pressed = true;
    m_pressPoint = at;
    m_controller->forward();
    updateLook();
}

void CustomButton::cancelPress()
{
    // Applies whatever the loading flag: a press never stays stuck.
    m_pressed = false;
    m_controller->reverse();
    updateLook();
}

void CustomButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    press(event->position());
}

void CustomButton::mouseMoveEvent(QMouseEvent *event)
{
    // Leaving the button ends the press for good: coming back with the mouse still held does not
    // set the flag again, so the release is no tap.
    if (m_pressed && !rect().contains(event->position().toPoint()))
        cancelPress();
}

void CustomButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Must be read before cancelPress, which clears m_pressed. The callback comes last, so it
    // finds the button already released and may turn loading on.
    const bool tapped = m_pressed && rect().contains(event->position().toPoint());
    cancelPress();
    if (tapped && !m_params.isLoading && m_params.onPressed)
        m_params.onPressed();
}

void CustomButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Auto-repeat is excluded so that a held key fires the action once. While loading, the key is
    // still consumed but does nothing.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
        if (!m_params.isLoading && m_params.onPressed)
            m_params.onPressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CustomButton::focusOutEvent(QFocusEvent *event)
{
    if (m_pressed)
        cancelPress();
    QWidget::focusOutEvent(event);
}

void CustomButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double s = currentScale();
    // Moving the centre to the origin and back makes the scale act around the middle; otherwise
    // the button would shrink towards its top left corner.
    p.translate(centre);
    p.scale(s, s);
    p.translate(-centre);

    const QRectF box = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, m_params.borderRadius, m_params.borderRadius);
    p.fillPath(shape, fillColor());

    if (m_pressed) {
        // Highlight over the whole button, splash growing from the press point.
        p.save();
        p.setClipPath(shape);
        p.fillPath(shape, QColor(255, 255, 255, 13));
        // The diagonal is the longest distance inside the box, so at progress 1 the circle covers
        // the button from any press point. A 120 by 50 button has a diagonal of 130, which gives a
        // radius of 65 at progress 0.5.
        const double radius = std::hypot(box.width(), box.height()) * m_controller->value();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 26));
        p.drawEllipse(m_pressPoint, radius, radius);
        p.restore();
    }

    if (m_params.isLoading) {
        const double side = SizeConfig::getAdaptiveWidth(5);
        const QRectF square(centre.x() - side / 2, centre.y() - side / 2, side, side);
        QPen pen(Qt::white, 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign
        // turns the arc clockwise. A value of 0.25 gives -1440, a quarter turn; the arc itself
        // spans 270 degrees.
        const int start = int(-m_spinner->value() * 360 * 16);
        p.drawArc(square.adjusted(1, 1, -1, -1), start, 270 * 16);
        return;
    }

    QFont font = this->font();
    font.setPixelSize(std::max(1, qRound(SizeConfig::getAdaptiveFontSize(16))));
    font.setWeight(QFont::Medium);
    p.setFont(font);
    p.setPen(Qt::white);
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(m_params.label);
    if (m_params.icon.isNull()) {
        p.drawText(box, Qt::AlignCenter, m_params.label);
        return;
    }
    const int iconSize = std::max(1, qRound(SizeConfig::getAdaptiveWidth(4.5)));
    const double gap = SizeConfig::getAdaptiveWidth(2);
    // Icon, gap and text are centred as one block. With 18, 8 and 74 the total is 100, so the icon
    // starts 50 pixels left of the centre.
    const double total = iconSize + gap + textWidth;
    const double left = centre.x() - total / 2;
    p.drawPixmap(QPointF(left, centre.y() - iconSize / 2.0),
                 PulsingIcon::tinted(m_params.icon, Qt::white, iconSize, devicePixelRatioF()));
    p.drawText(QRectF(left + iconSize + gap, box.top(), textWidth + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
               m_params.label);
}

} // namespace app
