/*
 * Records a handwritten signature as a list of strokes, paints it on the pad and exports it as a
 * PNG. Mouse and tablet events both end in beginStroke, extendStroke and endStroke, which change
 * m_strokes and m_drawing. The screen and the export share one painting routine, so they draw the
 * strokes alike.
 */
#include "app/modules/config_app/widgets/signature_pad.h"

#include "app/core/constants/theme_tokens.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

QPen signatureStrokePen()
{
    QPen pen(Qt::black, SignaturePad::kStrokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

// A tap with no movement is a dot, which a flat-capped line would not show.
void paintSignatureStrokes(QPainter &painter, const QList<QPolygonF> &strokes)
{
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QPolygonF &stroke : strokes) {
        if (stroke.size() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            const double r = SignaturePad::kStrokeWidth / 2;
            painter.drawEllipse(stroke.first(), r, r);
            continue;
        }
        painter.setPen(signatureStrokePen());
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(stroke);
    }
}

} // namespace

SignaturePad::SignaturePad(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signature_pad"));
    setCursor(Qt::CrossCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Clearing in the middle of a stroke also ends it: the rest of that drag is ignored until the next
// press. A pad that is already empty emits nothing.
void SignaturePad::clear()
{
    if (m_strokes.isEmpty() && !m_drawing)
        return;
    m_strokes.clear();
    m_drawing = false;
    update();
    Q_EMIT strokesChanged();
}

// Every stroke starts with one point, which is why extendStroke can read the last one without a
// test. strokesChanged is emitted here and in clear, not for the points that follow.
void SignaturePad::beginStroke(const QPointF &at)
{
    m_drawing = true;
    m_strokes.append(QPolygonF{at});
    update();
    Q_EMIT strokesChanged();
}

void SignaturePad::extendStroke(const QPointF &at)
{
    if (!m_drawing || m_strokes.isEmpty())
        return;
    QPolygonF &stroke = m_strokes.last();
    // A repeated point is dropped, so a press and release at (10,10) leaves one point and is
    // painted as a dot; a second equal point would make it an invisible line.
    if (stroke.last() == at)
        return;
    stroke.append(at);
    update();
}

void SignaturePad::endStroke()
{
    m_drawing = false;
}

void SignaturePad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // The base class ignores the event, which lets the parent handle other buttons.
        QWidget::mousePressEvent(event);
        return;
    }
    beginStroke(event->position());
    event->accept();
}

void SignaturePad::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drawing && (event->buttons() & Qt::LeftButton))
        extendStroke(event->position());
    event->accept();
}

void SignaturePad::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_drawing) {
        // The release position may differ from the last move, so it is added before the stroke
        // closes.
        extendStroke(event->position());
        endStroke();
    }
    event->accept();
}

void SignaturePad::tabletEvent(QTabletEvent *event)
{
    // Accepted, so no mouse event is made from it: each point is taken once.
    switch (event->type()) {
    case QEvent::TabletPress:
        beginStroke(event->position());
        break;
    // A pen can report moves while hovering; outside a stroke they draw nothing.
    case QEvent::TabletMove:
        if (m_drawing)
            extendStroke(event->position());
        break;
    case QEvent::TabletRelease:
        if (m_drawing) {
            extendStroke(event->position());
            endStroke();
        }
        break;
    default:
        break;
    }
    event->accept();
}

void SignaturePad::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeTokens &tokens = ThemeTokens::current();
    // The pad is white whatever the theme: the signature is black ink.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath outline;
    outline.addRoundedRect(area, tokens.radius.lg, tokens.radius.lg);
    painter.fillPath(outline, Qt::white);
    painter.save();
    painter.setClipPath(outline);
    paintSignatureStrokes(painter, m_strokes);
    // Lifts the clip before the border is drawn; otherwise the outer half of the border would be
    // cut off.
    painter.restore();
    painter.setPen(QPen(tokens.border, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

// Crops to the ink and returns a PNG with a transparent background, or an empty array when there
// is nothing to draw, the scale is not positive or encoding fails.
QByteArray SignaturePad::toPng(const QList<QPolygonF> &strokes, double scale)
{
    if (strokes.isEmpty() || strokes.first().isEmpty() || scale <= 0)
        return {};
    // From the points themselves: a dot's bounding rectangle is empty, and
    // QRectF::united would leave it out.
    double left = strokes.first().first().x();
    double top = strokes.first().first().y();
    double right = left;
    double bottom = top;
    for (const QPolygonF &stroke : strokes) {
        for (const QPointF &p : stroke) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    }
    QRectF bounds(QPointF(left, top), QPointF(right, bottom));
    // The pen's reach on every side, and a pixel of air.
    const double margin = kStrokeWidth + 1;
    // Were the stroke width 3, the margin would be 4: a lone dot at (50,40) gets bounds from
    // (46,36) to (54,44), and scale 2 makes a 16 by 16 image.
    bounds.adjust(-margin, -margin, margin, margin);
    const QSize size(int(std::ceil(bounds.width() * scale)), int(std::ceil(bounds.height() * scale)));
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        // A point p lands at (p - topLeft) * scale: in that example x = 50 gives (50 - 46) * 2 =
        // 8, the middle of the image. The block ends the painter before the image is saved.
        painter.translate(-bounds.topLeft());
        paintSignatureStrokes(painter, strokes);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace app
