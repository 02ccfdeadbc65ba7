/*
 * Lays out wrapped text and paints it, along with rounded boxes, images and QR codes, on one paint
 * device. The text calls run the same layout whether or not a painter is set and return the height
 * used, so a block sized first takes the same room when drawn. The shape, image and QR calls
 * return at once without a painter. They also restore the painter's state, whereas plain text
 * leaves its pen colour set.
 */
#include "app/documents/receipts/receipt_canvas.h"

#include "app/documents/qr_code.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <algorithm>

namespace app {

namespace {

// Walks the outline clockwise from the top-left. Each radius is capped at half the shorter side so
// that neighbouring arcs cannot overlap: in a 100 x 10 box a radius of 8 becomes 5.
QPainterPath receiptRoundedPath(const QRectF &r, double tl, double tr, double br, double bl)
{
    const double limit = std::min(r.width(), r.height()) / 2;
    tl = std::clamp(tl, 0.0, limit);
    tr = std::clamp(tr, 0.0, limit);
    br = std::clamp(br, 0.0, limit);
    bl = std::clamp(bl, 0.0, limit);
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // Qt measures arc angles counter-clockwise from three o'clock, so starting at 90 and sweeping
    // -90 goes from the top to the right side. A zero radius skips the arc and leaves the corner
    // sharp.
    if (tr > 0)
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

ReceiptCanvas::ReceiptCanvas(QPaintDevice *device, QPainter *painter, QString family)
    : m_device(device)
    , m_painter(painter)
    , m_family(std::move(family))
{
}

QFont ReceiptCanvas::font(double pointSize, bool bold, double letterSpacing, bool italic, bool underline) const
{
    QFont f(m_family);
    // QFont refuses sizes of zero or below, hence the floor.
    f.setPointSizeF(std::max(0.5, pointSize));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    // Hinting would snap glyphs to the device grid and could make line widths, and so line breaks,
    // vary with the scale.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

double ReceiptCanvas::text(double x, double y, double width, const QString &text, const QFont &font,
                           const QColor &color, Qt::Alignment alignment, int maxLines) const
{
    if (text.isEmpty() || width <= 0)
        return 0;
    QTextLayout layout(text, font, m_device);
    QTextOption option(alignment);
    // Breaks between words where possible; a single word wider than `width` is split anywhere
    // rather than running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    int lines = 0;
    while (maxLines <= 0 || lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Positions are relative to the layout; draw() adds (x, y) later, so measuring needs no
        // position.
        line.setPosition(QPointF(0, height));
        height += line.height();
        ++lines;
    }
    layout.endLayout();
    if (m_painter) {
        m_painter->setPen(color);
        layout.draw(m_painter, QPointF(x, y));
    }
    return height;
}

// No colour is set here: runs whose format has no foreground take the painter's current pen.
double ReceiptCanvas::richText(double x, double y, double width, const QString &text,
                               const QList<QTextLayout::FormatRange> &formats, const QFont &font,
                               Qt::Alignment alignment) const
{
    if (text.isEmpty() || width <= 0)
        return 0;
    QTextLayout layout(text, font, m_device);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Must precede the line loop, since a run's format can change its width and the breaks.
    layout.setFormats(formats);
    layout.beginLayout();
    double height = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    if (m_painter)
        layout.draw(m_painter, QPointF(x, y));
    return height;
}

double ReceiptCanvas::naturalWidth(const QString &text, const QFont &font) const
{
    return QFontMetricsF(font, m_device).horizontalAdvance(text);
}

void ReceiptCanvas::fill(const QRectF &rect, const QColor &color, double radius) const
{
    fillCorners(rect, color, radius, radius, radius, radius);
}

void ReceiptCanvas::fillCorners(const QRectF &rect, const QColor &color, double tl, double tr, double br,
                                double bl) const
{
    if (!m_painter || rect.isEmpty())
        return;
    m_painter->save();
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(color);
    if (tl <= 0 && tr <= 0 && br <= 0 && bl <= 0)
        m_painter->drawRect(rect);
    else
        m_painter->drawPath(receiptRoundedPath(rect, tl, tr, br, bl));
    m_painter->restore();
}

void ReceiptCanvas::frame(const QRectF &rect, const QColor &color, double width, double radius) const
{
    frameCorners(rect, color, width, radius, radius, radius, radius);
}

// Qt centres a stroke on its path, so the path is inset by half the width: a 1 point frame on a
// 100 x 50 box follows a 99 x 49 path.
void ReceiptCanvas::frameCorners(const QRectF &rect, const QColor &color, double width, double tl, double tr,
                                 double br, double bl) const
{
    if (!m_painter || rect.isEmpty() || width <= 0)
        return;
    // The stroke lies inside the rectangle.
    const QRectF inner = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    m_painter->save();
    m_painter->setPen(QPen(color, width));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPath(receiptRoundedPath(inner, tl, tr, br, bl));
    m_painter->restore();
}

void ReceiptCanvas::image(const QRectF &box, const QImage &image) const
{
    if (!m_painter || image.isNull() || box.isEmpty())
        return;
    QSizeF size = image.size();
    // Small images are enlarged too. A 200 x 100 image in a 108 x 72 box becomes 108 x 54, leaving
    // 9 above and below.
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                        size.height());
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter->drawImage(target, image);
    m_painter->restore();
}

void ReceiptCanvas::qrCode(const QRectF &box, const QrCode &code) const
{
    if (!m_painter)
        return;
    m_painter->save();
    code.paint(*m_painter, box, 0, Qt::black, Qt::white);
    m_painter->restore();
}

} // namespace app
