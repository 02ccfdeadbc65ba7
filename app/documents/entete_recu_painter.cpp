/*
 * Measures and draws the establishment header with one routine, so that both give the same height.
 * layoutOrPaintEntete works down the area with a running `y`: banner or image-and-columns band,
 * full-width lines, footer, then the frame. Lines are first laid out into QTextLayout objects,
 * whose heights decide the positions, and only then drawn. With a null painter the drawing helpers
 * do nothing and just the height comes out.
 */
#include "app/documents/entete_recu_painter.h"

#include "app/data/models/entete_recu_values.h"
#include "app/utils/font_loader.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace app {

namespace {

// A laid-out line and the colour of its plain text.
struct EnteteLaidLine {
    // Held by pointer because a QTextLayout cannot be copied or moved into the vector.
    std::unique_ptr<QTextLayout> layout;
    QColor color;
};
using EnteteLayouts = std::vector<EnteteLaidLine>;

QFont enteteLineFont(const EnteteRecuLineStyle &style)
{
    QFont font;
    font.setFamilies(FontLoader::families());
    font.setPointSizeF(style.fontSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

Qt::Alignment enteteAlignment(const QString &align)
{
    if (align == QLatin1String("left"))
        return Qt::AlignLeft;
    if (align == QLatin1String("right"))
        return Qt::AlignRight;
    // Any other value, the empty string included, is centred.
    return Qt::AlignHCenter;
}

// One line laid out at `width` (wrapping when longer); none when blank.
std::unique_ptr<QTextLayout> layoutEnteteLine(const EnteteRecuFreeLine &line, double width, QPaintDevice *device)
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
    if (line.hasSpans()) {
        for (const EnteteRecuSpan &span : line.spans) {
            QTextLayout::FormatRange range;
            // Positions are counted in the text after the case change, which can alter its length
            // ("ß" in capitals is "SS"). Spans that come out as "ab" and "cde" get the ranges 0 +
            // 2 and 2 + 3.
            range.start = int(text.size());
            text += line.style.applyCase(span.text);
            range.length = int(text.size()) - range.start;
            range.format.setForeground(span.displayColor());
            // Spans can only add bold or italic: in a line whose style is bold, a span without the
            // flag stays bold.
            if (span.bold)
                range.format.setFontWeight(QFont::Bold);
            if (span.italic)
                range.format.setFontItalic(true);
            formats << range;
        }
    } else {
        text = line.style.applyCase(line.text);
    }
    // Null tells layoutEnteteColumn to skip the line, so a blank line takes no height. The width
    // test covers columns squeezed down to nothing.
    if (text.trimmed().isEmpty() || width <= 0)
        return nullptr;
    // The device is passed so that point sizes resolve to its resolution; measuring on another one
    // would give other heights.
    auto layout = std::make_unique<QTextLayout>(text, enteteLineFont(line.style), device);
    QTextOption option(enteteAlignment(line.style.align));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setFormats(formats);
    layout->beginLayout();
    double y = 0;
    for (;;) {
        QTextLine textLine = layout->createLine();
        if (!textLine.isValid())
            break;
        // The width must be set before the height is read, since setting it is what breaks the
        // text and fills the line.
        textLine.setLineWidth(width);
        textLine.setPosition(QPointF(0, y));
        y += textLine.height();
    }
    layout->endLayout();
    return layout;
}

double layoutEnteteColumn(const QList<EnteteRecuFreeLine> &lines, double width, QPaintDevice *device,
                          EnteteLayouts &out)
{
    double height = 0;
    for (const EnteteRecuFreeLine &line : lines) {
        std::unique_ptr<QTextLayout> layout = layoutEnteteLine(line, width, device);
        if (!layout)
            continue;
        // drawEnteteColumn advances by this same bounding height; the two must stay alike or the
        // drawn lines drift from the measured ones.
        height += layout->boundingRect().height();
        out.push_back({std::move(layout), line.style.displayColor()});
    }
    return height;
}

void drawEnteteColumn(QPainter *painter, const EnteteLayouts &layouts, QPointF at)
{
    if (!painter)
        return;
    for (const EnteteLaidLine &line : layouts) {
        // This pen colours the text that has no format of its own; spans carry their own
        // foreground.
        painter->setPen(line.color);
        line.layout->draw(painter, at);
        at.ry() += line.layout->boundingRect().height();
    }
}

QImage enteteSlotImage(const EnteteRecuImageSlot &slot, const QImage &logo, const QImage &custom)
{
    if (slot.source == QLatin1String("logo"))
        return logo;
    if (slot.source == QLatin1String("custom"))
        return custom;
    // A null image makes the caller give the slot no width at all.
    return {};
}

void drawEnteteImage(QPainter *painter, const QImage &image, const QRectF &box)
{
    if (!painter || image.isNull() || box.isEmpty())
        return;
    QSizeF size = image.size();
    // Fits the image inside the box and centres it: 200 x 100 in a 60 x 60 box becomes 60 x 30,
    // placed 15 below the top.
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                        size.height());
    painter->drawImage(target, image);
}

// Lays the header out, and draws it when a painter is given.
double layoutOrPaintEntete(QPainter *painter, QPaintDevice *device, const QRectF &area,
                           const EnteteRecuContent &content)
{
    // Device units per point: 1 at 72 dpi, 1.33 at 96 dpi. Sizes from the records are multiplied
    // by it.
    const double pt = device->logicalDpiY() / 72.0;
    const EnteteRecuStyle &style = content.style;
    const double pad = style.borderEnabled ? 6 * pt : 0;
    const double gap = 6 * pt;
    // The bottom is left alone because the area's height is never used, and height() passes 0 for
    // it. The lower padding is added to `y` at the end.
    const QRectF inner = area.adjusted(pad, pad, -pad, 0);
    double y = inner.top();
    if (painter) {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
    }

    if (style.mode == QLatin1String("image") && !content.banner.isNull()) {
        QSizeF size = content.banner.size();
        // The banner is limited by the inner width and by 160 points of height. With 500 points of
        // width, a 1000 x 200 banner takes 500 x 100 and a 400 x 400 one takes 160 x 160, centred.
        // A null banner falls through to the lines below even in mode "image".
        size.scale(QSizeF(inner.width(), 160 * pt), Qt::KeepAspectRatio);
        drawEnteteImage(painter, content.banner, QRectF(inner.left(), y, inner.width(), size.height()));
        y += size.height();
    } else {
        const QImage leftImage = enteteSlotImage(style.leftImage, content.logo, content.leftImage);
        const QImage rightImage = enteteSlotImage(style.rightImage, content.logo, content.rightImage);
        // The slot's size counts only when there is an image to show, so a missing one leaves its
        // room to the text.
        const double leftSize = leftImage.isNull() ? 0 : style.leftImage.size * pt;
        const double rightSize = rightImage.isNull() ? 0 : style.rightImage.size * pt;
        const double middleLeft = inner.left() + (leftSize > 0 ? leftSize + gap : 0);
        const double middleRight = inner.right() - (rightSize > 0 ? rightSize + gap : 0);
        // Large images on a narrow area could make this negative; at zero the middle lines are
        // skipped instead.
        const double middleWidth = std::max(0.0, middleRight - middleLeft);

        const QList<EnteteRecuFreeLine> lines =
            style.effectiveLines(content.titre, content.sousTitre, content.ligne3, content.ecole, content.devise);
        QList<EnteteRecuFreeLine> left, center, right, full;
        for (const EnteteRecuFreeLine &line : lines) {
            if (line.column == QLatin1String("left"))
                left << line;
            else if (line.column == QLatin1String("right"))
                right << line;
            else if (line.column == QLatin1String("full"))
                full << line;
            else
                center << line;
        }
        // Side columns take a share of the middle; the centre the rest.
        const int columns = int(!left.isEmpty()) + int(!center.isEmpty()) + int(!right.isEmpty());
        // For a middle of 400: a single column gets 400; left and right without a centre get 200
        // each; left and centre get 120 and 280; all three get 120, 160 and 120.
        const double side = columns <= 1 ? middleWidth : (columns == 2 && center.isEmpty() ? middleWidth / 2 : middleWidth * 0.3);
        const double leftWidth = left.isEmpty() ? 0 : side;
        const double rightWidth = right.isEmpty() ? 0 : side;
        const double centerWidth = center.isEmpty() ? 0 : std::max(0.0, middleWidth - leftWidth - rightWidth);

        EnteteLayouts leftLayouts, centerLayouts, rightLayouts, fullLayouts;
        const double leftHeight = layoutEnteteColumn(left, leftWidth, device, leftLayouts);
        const double centerHeight = layoutEnteteColumn(center, centerWidth, device, centerLayouts);
        const double rightHeight = layoutEnteteColumn(right, rightWidth, device, rightLayouts);
        // The tallest element sets the height of the band, and the others are centred in it:
        // beside a 60-point image, a column 40 high starts 10 lower.
        const double top = std::max({leftSize, rightSize, leftHeight, centerHeight, rightHeight});

        drawEnteteImage(painter, leftImage, QRectF(inner.left(), y + (top - leftSize) / 2, leftSize, leftSize));
        drawEnteteImage(painter, rightImage,
                        QRectF(inner.right() - rightSize, y + (top - rightSize) / 2, rightSize, rightSize));
        drawEnteteColumn(painter, leftLayouts, QPointF(middleLeft, y + (top - leftHeight) / 2));
        drawEnteteColumn(painter, centerLayouts, QPointF(middleLeft + leftWidth, y + (top - centerHeight) / 2));
        drawEnteteColumn(painter, rightLayouts, QPointF(middleRight - rightWidth, y + (top - rightHeight) / 2));
        y += top;

        // Laid out at the whole inner width, under the images rather than between them.
        const double fullHeight = layoutEnteteColumn(full, inner.width(), device, fullLayouts);
        drawEnteteColumn(painter, fullLayouts, QPointF(inner.left(), y));
        y += fullHeight;
    }

    // Shared by both modes, so a banner can have a footer line as well.
    if (!style.footerText.trimmed().isEmpty()) {
        EnteteRecuFreeLine footer;
        footer.text = style.footerText;
        footer.style = style.footerStyle;
        EnteteLayouts footerLayouts;
        y += 2 * pt;
        const double footerHeight = layoutEnteteColumn({footer}, inner.width(), device, footerLayouts);
        drawEnteteColumn(painter, footerLayouts, QPointF(inner.left(), y));
        y += footerHeight;
    }
    y += pad;

    if (painter) {
        // The frame comes last because its height is known only once everything above has been
        // placed.
        if (style.borderEnabled) {
            const double width = style.borderWidth * pt;
            QPen pen(parseEnteteHexColor(style.borderColor).value_or(QColor(0x2E, 0x7D, 0x32)), width);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            // A pen is centred on its rectangle, so the frame is inset by half its width: a width
            // of 2 moves it in by 1 and keeps the stroke inside the area.
            painter->drawRect(QRectF(area.left(), area.top(), area.width(), y - area.top())
                                  .adjusted(width / 2, width / 2, -width / 2, -width / 2));
        }
        painter->restore();
    }
    return y - area.top();
}

} // namespace

double EnteteRecuPainter::height(const EnteteRecuContent &content, double width, QPaintDevice *device)
{
    // The zero height of the area is harmless, as the routine reads only its top, left and width.
    return layoutOrPaintEntete(nullptr, device, QRectF(0, 0, width, 0), content);
}

double EnteteRecuPainter::paint(QPainter &painter, const QRectF &area, const EnteteRecuContent &content)
{
    // Heights match an earlier height() call only if that one used the same width and a device of
    // the same resolution.
    return layoutOrPaintEntete(&painter, painter.device(), area, content);
}

} // namespace app
