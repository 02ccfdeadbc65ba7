/*
 * Lays out and draws the header block of a receipt in one of three forms: a banner, a composed
 * style or the default header. Each helper takes a top-left position and a width and returns the
 * height it used, which the caller adds to place what follows. The same code serves measuring and
 * painting, depending on the canvas it is given. The composed form relies on this: it measures its
 * zones first, then centres them in a common row.
 */
#include "app/documents/receipts/receipt_header_painter.h"

#include "app/documents/receipts/inscription_receipt_service.h"
#include "app/documents/receipts/receipt_canvas.h"
#include "app/documents/receipts/receipt_header.h"

#include <algorithm>

namespace app {

namespace {

constexpr double kReceiptHeaderScale = 0.85;
// Fixed width of the left and right text zones; the centre zone absorbs whatever remains of the
// row.
constexpr double kReceiptSideZoneWidth = 68;

// Any value other than left or right, including an empty one, is centred.
Qt::Alignment receiptHeaderAlign(const EnteteRecuLineStyle &style)
{
    if (style.align == QLatin1String("left"))
        return Qt::AlignLeft;
    if (style.align == QLatin1String("right"))
        return Qt::AlignRight;
    return Qt::AlignHCenter;
}

// One text line in a line style, at most three lines.
double drawReceiptStyledLine(const ReceiptCanvas &c, double x, double y, double width, const QString &text,
                             const EnteteRecuLineStyle &style)
{
    const QString shown = style.applyCase(InscriptionReceiptService::normalizeText(text));
    const QFont font = c.font(ReceiptHeaderPainter::lineFontSize(style.fontSize), style.bold, 0, style.italic,
                              style.underline);
    return c.text(x, y, width, shown, font, ReceiptHeaderPainter::pdfColorFromHex(style.color), receiptHeaderAlign(style),
                  3);
}

double drawReceiptFreeLine(const ReceiptCanvas &c, double x, double y, double width, const EnteteRecuFreeLine &line)
{
    // A line without spans is drawn in its own style, and a blank one takes no height.
    if (!line.hasSpans()) {
        const QString text = line.text.trimmed();
        return text.isEmpty() ? 0 : drawReceiptStyledLine(c, x, y, width, text, line.style);
    }
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const EnteteRecuSpan &span : line.spans) {
        // A span made only of spaces is dropped, so a gap between two runs has to be part of a
        // neighbouring span's text.
        if (span.text.trimmed().isEmpty())
            continue;
        QString run = InscriptionReceiptService::normalizeText(span.text);
        if (line.style.uppercase)
            run = run.toUpper();
        QTextLayout::FormatRange range;
        // Ranges index into the joined text, so the start is read before the run is appended. The
        // length is taken after upper-casing, which can change it (a German sharp s becomes SS).
        // Runs of 4 and 3 characters give the ranges 0 to 4 and 4 to 7.
        range.start = int(text.size());
        range.length = int(run.size());
        text += run;
        range.format.setForeground(ReceiptHeaderPainter::pdfColorFromHex(span.color, Qt::black));
        range.format.setFontWeight(span.bold || line.style.bold ? QFont::Bold : QFont::Normal);
        range.format.setFontItalic(span.italic || line.style.italic);
        range.format.setFontUnderline(line.style.underline);
        formats << range;
    }
    // The base font is regular because weight, italics and underline come from the ranges; the
    // size is common to the whole line.
    const QFont font = c.font(ReceiptHeaderPainter::lineFontSize(line.style.fontSize), false);
    return c.richText(x, y, width, text, formats, font, receiptHeaderAlign(line.style));
}

double drawReceiptZone(const ReceiptCanvas &c, double x, double y, double width, const QList<EnteteRecuFreeLine> &lines)
{
    double height = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // The 1 pt gap goes between entries, not after the last: three lines of 8 pt give 26. An
        // empty list gives 0.
        if (i > 0)
            height += 1;
        height += drawReceiptFreeLine(c, x, y + height, width, lines[i]);
    }
    return height;
}

double drawReceiptDefaultHeader(const ReceiptCanvas &c, double x, double y, double width, const ReceiptHeader &h)
{
    const QColor navy = ReceiptHeaderPainter::navy();
    const double logoSide = h.hasLogo ? 40 : 0;
    // The text column starts after the logo box and an 8 pt gap, and is centred in the remaining
    // width rather than in the whole block.
    const double columnX = x + (h.hasLogo ? logoSide + 8 : 0);
    const double columnWidth = std::max(0.0, width - (columnX - x));
    double column = 0;
    column += c.text(columnX, y + column, columnWidth, h.titre, c.font(6.5, true), navy, Qt::AlignHCenter);
    column += 1;
    column += c.text(columnX, y + column, columnWidth, h.sousTitre, c.font(5.5, false), navy, Qt::AlignHCenter, 2);
    column += 2;
    column += c.text(columnX, y + column, columnWidth, h.ecole.toUpper(),
                     c.font(ReceiptHeaderPainter::defaultSchoolNameSize(h.ecole), true, 0.2), navy, Qt::AlignHCenter, 2);
    if (!h.devise.isEmpty()) {
        column += 1;
        column += c.text(columnX, y + column, columnWidth, h.devise, c.font(6, false, 0, true), QColor(0x61, 0x61, 0x61),
                         Qt::AlignHCenter);
    }
    if (h.hasLogo)
        c.image(QRectF(x, y, logoSide, logoSide), h.logo);
    // The rule sits 4 pt below the taller of logo and text. With a 40 pt logo and 30 pt of text it
    // is drawn at 44, and the block is 45.5 high.
    const double row = std::max(logoSide, column);
    c.fill(QRectF(x, y + row + 4, width, 1.5), navy);
    return row + 4 + 1.5;
}

QImage receiptSlotImage(const EnteteRecuImageSlot &slot, const QImage &logo, const QImage &custom)
{
    if (slot.source == QLatin1String("logo"))
        return logo;
    if (slot.source == QLatin1String("custom"))
        return custom;
    // Any other source gives a null image, which the composed header treats as an unused slot.
    return {};
}

// Stacks the row of images and zones, the full-width lines, the footer and then the frame, with
// top moving down after each part.
double drawReceiptComposedHeader(const ReceiptCanvas &c, double x, double y, double width, const ReceiptHeader &h)
{
    const EnteteRecuStyle &style = h.style;
    const bool framed = style.borderEnabled;
    const double padX = framed ? 5 : 0;
    const double padY = framed ? 4 : 0;
    const double left = x + padX;
    const double inner = std::max(0.0, width - 2 * padX);
    double top = y + padY;

    const QList<EnteteRecuFreeLine> lines = style.effectiveLines(h.titre, h.sousTitre, h.ligne3, h.ecole, h.devise);
    QList<EnteteRecuFreeLine> leftZone, centerZone, rightZone, fullZone;
    for (const EnteteRecuFreeLine &line : lines) {
        // An unrecognised column goes to the centre zone; within a zone the lines keep their
        // order.
        if (line.column == QLatin1String("left"))
            leftZone << line;
        else if (line.column == QLatin1String("right"))
            rightZone << line;
        else if (line.column == QLatin1String("full"))
            fullZone << line;
        else
            centerZone << line;
    }
    const QImage leftImage = receiptSlotImage(style.leftImage, h.logo, h.imageGauche);
    const QImage rightImage = receiptSlotImage(style.rightImage, h.logo, h.imageDroite);
    // A slot without an image has side 0 whatever its configured size, so it reserves neither
    // space nor gap.
    const double leftSide = leftImage.isNull() ? 0 : ReceiptHeaderPainter::slotSide(style.leftImage.size);
    const double rightSide = rightImage.isNull() ? 0 : ReceiptHeaderPainter::slotSide(style.rightImage.size);

    // The row's items from the left and from the right; the centre zone takes the rest.
    double cursorLeft = left;
    // The two cursors move inwards from the edges. Unframed at x 0 and width 547.28, with 40 pt
    // images and both side zones, the left zone starts at 44 and the centre at 115. On the right,
    // the image starts at 507.28, the zone at 435.28 and the centre ends at 432.28, leaving it
    // 317.28 wide.
    const double leftImageX = cursorLeft;
    if (leftSide > 0)
        cursorLeft += leftSide + 4;
    const double leftZoneX = cursorLeft;
    if (!leftZone.isEmpty())
        cursorLeft += kReceiptSideZoneWidth + 3;
    double cursorRight = left + inner;
    if (rightSide > 0)
        cursorRight -= rightSide + 4;
    // Adding the gap back gives the image's left edge; the value is used only when there is a
    // right image.
    const double rightImageX = cursorRight + 4;
    if (!rightZone.isEmpty())
        cursorRight -= kReceiptSideZoneWidth + 3;
    const double rightZoneX = cursorRight + 3;
    const double centerWidth = std::max(0.0, cursorRight - cursorLeft);

    // Vertical centring needs the height of the tallest item, so the zones are measured before
    // anything in the row is drawn. The widths must match those used for painting below, or the
    // wrapping and heights would differ.
    const ReceiptCanvas measure = c.measuring();
    const double leftZoneHeight = drawReceiptZone(measure, 0, 0, kReceiptSideZoneWidth, leftZone);
    const double centerHeight = drawReceiptZone(measure, 0, 0, centerWidth, centerZone);
    const double rightZoneHeight = drawReceiptZone(measure, 0, 0, kReceiptSideZoneWidth, rightZone);
    const double row = std::max({leftSide, rightSide, leftZoneHeight, centerHeight, rightZoneHeight});
    // A measuring canvas can skip the row, its height being known already. The parts below run in
    // both modes because their returned heights are still needed.
    if (c.paints()) {
        if (leftSide > 0)
            c.image(QRectF(leftImageX, top + (row - leftSide) / 2, leftSide, leftSide), leftImage);
        if (!leftZone.isEmpty())
            drawReceiptZone(c, leftZoneX, top + (row - leftZoneHeight) / 2, kReceiptSideZoneWidth, leftZone);
        drawReceiptZone(c, cursorLeft, top + (row - centerHeight) / 2, centerWidth, centerZone);
        if (!rightZone.isEmpty())
            drawReceiptZone(c, rightZoneX, top + (row - rightZoneHeight) / 2, kReceiptSideZoneWidth, rightZone);
        if (rightSide > 0)
            c.image(QRectF(rightImageX, top + (row - rightSide) / 2, rightSide, rightSide), rightImage);
    }
    top += row;
    if (!fullZone.isEmpty()) {
        top += 2;
        top += drawReceiptZone(c, left, top, inner, fullZone);
    }
    const QString footer = style.footerText.trimmed();
    if (!footer.isEmpty()) {
        top += 3;
        c.fill(QRectF(left, top, inner, 0.4), QColor(0xBD, 0xBD, 0xBD));
        top += 0.4 + 2;
        top += drawReceiptStyledLine(c, left, top, inner, footer, style.footerStyle);
    }
    top += padY;
    // The frame comes last because its height is known only once all the content and the bottom
    // padding are counted.
    if (framed) {
        const QColor border = ReceiptHeaderPainter::pdfColorFromHex(style.borderColor, QColor(0x4C, 0xAF, 0x50));
        c.frame(QRectF(x, y, width, top - y), border, style.borderWidth);
    }
    return top - y;
}

} // namespace

QColor ReceiptHeaderPainter::pdfColorFromHex(const QString &hex, const QColor &fallback)
{
    QString digits = hex;
    const qsizetype hash = digits.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        digits.remove(hash, 1);
    bool ok = false;
    // The FF prefix supplies an opaque alpha for six digits: #001F3F becomes FF001F3F, that is red
    // 0, green 31, blue 63. With eight digits the prefix is masked off and the first pair is the
    // alpha.
    const quint64 v = (QStringLiteral("FF") + digits).toULongLong(&ok, 16);
    if (!ok)
        return fallback;
    return QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), int((v >> 24) & 0xFF));
}

double ReceiptHeaderPainter::lineFontSize(double styleSize)
{
    // The limits apply after scaling: 10 gives 8.5, 4 gives 5 and 50 gives 36.
    return std::clamp(styleSize * kReceiptHeaderScale, 5.0, 36.0);
}

double ReceiptHeaderPainter::slotSide(double slotSize)
{
    // A slot of 60 gives 51, while 20 is raised to 20 after scaling to 17 and 100 is held at 72.
    return std::clamp(slotSize * kReceiptHeaderScale, 20.0, 72.0);
}

double ReceiptHeaderPainter::defaultSchoolNameSize(const QString &name)
{
    return name.size() <= 36 ? 9.5 : 8.0;
}

double ReceiptHeaderPainter::draw(const ReceiptCanvas &canvas, double x, double y, double width,
                                  const ReceiptHeader &header)
{
    switch (header.kind) {
    case ReceiptHeader::Kind::Image:
        // The banner box is 56 pt high whatever the image's own proportions, so the height
        // returned does not depend on the picture.
        canvas.image(QRectF(x, y, width, 56), header.banner);
        return 56;
    case ReceiptHeader::Kind::Composed:
        return drawReceiptComposedHeader(canvas, x, y, width, header);
    case ReceiptHeader::Kind::Default:
        break;
    }
    return drawReceiptDefaultHeader(canvas, x, y, width, header);
}

} // namespace app
