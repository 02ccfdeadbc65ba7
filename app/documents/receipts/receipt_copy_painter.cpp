/*
 * Draws a receipt copy block by block down the page, then places it twice on one sheet with a cut
 * rule between. Each drawing function takes a top-left point and returns the height it used, which
 * the caller adds to find the next block. A block whose background or centring depends on its
 * content is first run on a measuring canvas. The page does the same with a whole copy and shrinks
 * it if it is taller than its half. Any height must therefore come out the same with and without a
 * painter.
 */
#include "app/documents/receipts/receipt_copy_painter.h"

#include "app/documents/receipts/inscription_receipt_service.h"
#include "app/documents/receipts/receipt_canvas.h"
#include "app/documents/receipts/receipt_copy.h"
#include "app/documents/receipts/receipt_header_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

const QColor kReceiptNavy(0x00, 0x1F, 0x3F);
const QColor kReceiptBlueGrey(0xE8, 0xEE, 0xF5);
const QColor kReceiptRuleGrey(0xCF, 0xD8, 0xDC);
const QColor kReceiptPale(0xF7, 0xF9, 0xFC);
const QColor kReceiptText(0x21, 0x21, 0x21);
const QColor kReceiptGrey42(0x42, 0x42, 0x42);
const QColor kReceiptGrey61(0x61, 0x61, 0x61);
const QColor kReceiptGrey75(0x75, 0x75, 0x75);
const QColor kReceiptStripe(0xF5, 0xF5, 0xF5);
constexpr double kReceiptCopyMarginX = 10;
constexpr double kReceiptCopyMarginY = 4;
constexpr double kReceiptCutGap = 3;
constexpr double kReceiptCutRule = 1.2;
constexpr double kReceiptQrSide = 60;
constexpr double kReceiptQrMargin = 3;
constexpr double kReceiptDateColumnMax = 130;

QString receiptGnf(double amount)
{
    return InscriptionReceiptService::formatGnf(amount) + QStringLiteral(" GNF");
}

// The text is measured first because the band must be filled before the white title goes on top.
// The extra 8 is 4 above and 4 below.
double drawReceiptTitleBand(const ReceiptCanvas &c, double x, double y, double width, double d)
{
    const ReceiptCanvas m = c.measuring();
    const QFont font = c.font(9.5 * d, true, 1.2);
    const QString title = QStringLiteral("REÇU DU PAIEMENT");
    const double textHeight = m.text(0, 0, width - 20, title, font, Qt::white, Qt::AlignHCenter);
    const double height = textHeight + 8;
    c.fill(QRectF(x, y, width, height), kReceiptNavy, 4);
    c.text(x + 10, y + 4, width - 20, title, font, Qt::white, Qt::AlignHCenter);
    return height;
}

// The label keeps a 62 point column at every density and the value wraps in the rest. The row
// takes the taller of the two, so an empty value, which measures 0, still leaves a full line.
double drawReceiptInfoLine(const ReceiptCanvas &c, double x, double y, double width, const QString &label,
                           const QString &value, double d)
{
    const double labelHeight = c.text(x, y, 62, label, c.font(7.5 * d, false), kReceiptGrey61, Qt::AlignLeft);
    const double valueHeight =
        c.text(x + 62, y, std::max(0.0, width - 62), value, c.font(7.5 * d, true), kReceiptText, Qt::AlignLeft);
    return std::max(labelHeight, valueHeight) + 2;
}

// When painting, this runs twice: once to find its height, once for real. Rows for a missing
// parent or telephone close up instead of leaving a gap.
double drawReceiptStudentColumn(const ReceiptCanvas &c, double x, double y, double width, const ReceiptCopy &copy)
{
    const double d = copy.density;
    double h = c.text(x, y, width, QStringLiteral("ÉLÈVE"), c.font(6.5, true, 0.6), kReceiptNavy, Qt::AlignLeft);
    h += 3;
    h += drawReceiptInfoLine(c, x, y + h, width, QStringLiteral("Matricule"), copy.matricule, d);
    h += drawReceiptInfoLine(c, x, y + h, width, QStringLiteral("Élève"), copy.eleve, d);
    if (!copy.parent.isEmpty())
        h += drawReceiptInfoLine(c, x, y + h, width, QStringLiteral("Parent"), copy.parent, d);
    if (!copy.telephone.isEmpty())
        h += drawReceiptInfoLine(c, x, y + h, width, QStringLiteral("Téléphone"), copy.telephone, d);
    h += drawReceiptInfoLine(c, x, y + h, width, QStringLiteral("Classe"), copy.classe, d);
    return h;
}

QString receiptAnneeLine(const ReceiptCopy &copy)
{
    return copy.annee.isEmpty() ? QString() : QStringLiteral("Année : ") + copy.annee;
}

// Uses the same texts and fonts as drawReceiptDateColumn; changing a font there without changing
// it here would make lines wrap or waste width.
double receiptDateColumnWidth(const ReceiptCanvas &c, const ReceiptCopy &copy)
{
    const QFont small = c.font(6.5, false);
    double w = std::max(c.naturalWidth(receiptAnneeLine(copy), small),
                        c.naturalWidth(QStringLiteral("Le ") + copy.date, small));
    if (copy.reference) {
        w = std::max(w, c.naturalWidth(QStringLiteral("RÉF."), c.font(5.5, true, 0.4)));
        w = std::max(w, c.naturalWidth(*copy.reference, c.font(6.5, true)));
    }
    // Rounding up plus 1 keeps a text from wrapping on a fraction of a point: 84.3 gives 86.
    // Beyond the cap the column stays at 130 and the text wraps.
    return std::min(kReceiptDateColumnMax, std::ceil(w) + 1);
}

double drawReceiptDateColumn(const ReceiptCanvas &c, double x, double y, double width, const ReceiptCopy &copy)
{
    const QFont small = c.font(6.5, false);
    double h = 0;
    const QString annee = receiptAnneeLine(copy);
    if (!annee.isEmpty())
        h += c.text(x, y + h, width, annee, small, kReceiptGrey42, Qt::AlignRight);
    h += c.text(x, y + h, width, QStringLiteral("Le ") + copy.date, small, kReceiptGrey42, Qt::AlignRight);
    if (copy.reference && !copy.reference->isEmpty()) {
        h += 4;
        h += c.text(x, y + h, width, QStringLiteral("RÉF."), c.font(5.5, true, 0.4), kReceiptGrey75, Qt::AlignRight);
        // Limited to two lines so that a very long reference cannot stretch the block; the rest is
        // not printed.
        h += c.text(x, y + h, width, *copy.reference, c.font(6.5, true), kReceiptNavy, Qt::AlignRight, 2);
    }
    return h;
}

double drawReceiptStudentBlock(const ReceiptCanvas &c, double x, double y, double width, const ReceiptCopy &copy)
{
    constexpr double pad = 6;
    const double qrBox = kReceiptQrSide + 2 * kReceiptQrMargin;
    const double dateWidth = receiptDateColumnWidth(c, copy);
    const double innerWidth = width - 2 * pad;
    // The student column takes what the fixed parts leave. At width 500 with a date column of 86:
    // 488 - 4 - 66 - 4 - 86 = 328.
    const double studentWidth = std::max(0.0, innerWidth - 4 - qrBox - 4 - dateWidth);
    const ReceiptCanvas m = c.measuring();
    const double studentHeight = drawReceiptStudentColumn(m, 0, 0, studentWidth, copy);
    const double dateHeight = drawReceiptDateColumn(m, 0, 0, dateWidth, copy);
    // The tallest of the three sets the row and the others are centred in it: a 50 high column
    // beside the 66 high QR box starts 8 lower.
    const double row = std::max({studentHeight, qrBox, dateHeight});
    const double height = row + 2 * pad;
    if (c.paints()) {
        const QRectF block(x, y, width, height);
        c.fill(block, kReceiptPale, 4);
        c.frame(block, kReceiptRuleGrey, 0.7, 4);
        const double top = y + pad;
        const double left = x + pad;
        drawReceiptStudentColumn(c, left, top + (row - studentHeight) / 2, studentWidth, copy);
        const double qrX = left + studentWidth + 4;
        const QRectF qrArea(qrX, top + (row - qrBox) / 2, qrBox, qrBox);
        c.fill(qrArea, Qt::white);
        if (copy.qrCode)
            c.qrCode(qrArea.adjusted(kReceiptQrMargin, kReceiptQrMargin, -kReceiptQrMargin, -kReceiptQrMargin),
                     *copy.qrCode);
        drawReceiptDateColumn(c, qrX + qrBox + 4, top + (row - dateHeight) / 2, dateWidth, copy);
    }
    return height;
}

double drawReceiptDetailTable(const ReceiptCanvas &c, double x, double y, double width, const ReceiptCopy::Table &table,
                              double d)
{
    if (table.lines.isEmpty())
        return 0;
    const ReceiptCanvas m = c.measuring();
    // Title strip.
    const QFont titleFont = c.font(7 * d, true);
    const double titleHeight = m.text(0, 0, width - 12 * d, table.title, titleFont, kReceiptNavy, Qt::AlignLeft) + 6 * d;
    c.fillCorners(QRectF(x, y, width, titleHeight), kReceiptBlueGrey, 3, 3, 0, 0);
    c.text(x + 6 * d, y + 3 * d, width - 12 * d, table.title, titleFont, kReceiptNavy, Qt::AlignLeft);
    double top = y + titleHeight;
    const double tableTop = top;

    // Shares of the width for number, label and amount. At width 300 they give 28, 180 and 92; the
    // last column takes the remainder so that rounding leaves no gap at the right edge.
    const double weights = 0.7 + 4.5 + 2.3;
    const double w0 = width * 0.7 / weights;
    const double w1 = width * 4.5 / weights;
    const double w2 = width - w0 - w1;
    const double xs[3] = {x, x + w0, x + w0 + w1};
    const double ws[3] = {w0, w1, w2};
    const Qt::Alignment aligns[3] = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignRight};

    // Measures the three cells, fills the row to the tallest, then writes over the fill. It moves
    // the captured `top` down, so calls must follow the printed order, and it does so when
    // measuring as well.
    auto rowOf = [&](const QStringList &cells, const QFont &font, const QColor &ink, const QColor &background,
                     double padX, double padY, bool ruleUnder) {
        double height = 0;
        for (int i = 0; i < 3; ++i)
            height = std::max(height, m.text(0, 0, ws[i] - 2 * padX, cells[i], font, ink, aligns[i]));
        height += 2 * padY;
        if (c.paints()) {
            c.fill(QRectF(x, top, width, height), background);
            for (int i = 0; i < 3; ++i)
                c.text(xs[i] + padX, top + padY, ws[i] - 2 * padX, cells[i], font, ink, aligns[i]);
            if (ruleUnder)
                c.fill(QRectF(x, top + height - 0.4, width, 0.4), kReceiptRuleGrey);
        }
        top += height;
    };
    QPainter *p = c.painter();
    // The table's height is not known yet, so the clip reaches far below it and in effect rounds
    // just the two top corners of the heading row. The painter is null when measuring.
    if (p) {
        p->save();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(x, tableTop, width, 1e5), 3, 3);
        p->setClipPath(clip, Qt::IntersectClip);
    }
    rowOf({QStringLiteral("N°"), QStringLiteral("DESIGNATION"), QStringLiteral("MONTANT")}, c.font(7.5 * d, true, 0.4),
          Qt::white, kReceiptNavy, 5, 5, false);
    const QFont cellFont = c.font(7.5 * d, false);
    for (int i = 0; i < table.lines.size(); ++i) {
        const ReceiptDetailLine &line = table.lines[i];
        const QColor background = (i + 1) % 2 == 1 ? QColor(Qt::white) : kReceiptStripe;
        rowOf({QString::number(i + 1), line.label, receiptGnf(line.amount)}, cellFont, kReceiptText, background, 5, 4,
              true);
    }
    // The clip must go before the frame is drawn, or it would cut the frame's square top corners.
    if (p)
        p->restore();
    c.frameCorners(QRectF(x, tableTop, width, top - tableTop), kReceiptRuleGrey, 0.8, 0, 0, 3, 3);
    return top - y;
}

double drawReceiptTables(const ReceiptCanvas &c, double x, double y, double width, const ReceiptCopy &copy)
{
    const double d = copy.density;
    // Both tables start at the same y and the taller one sets the height. With width 500 and
    // density 1 each gets (500 - 8) / 2 = 246.
    if (copy.tables.size() == 2) {
        const double gap = 8 * d;
        const double half = (width - gap) / 2;
        const double a = drawReceiptDetailTable(c, x, y, half, copy.tables[0], d);
        const double b = drawReceiptDetailTable(c, x + half + gap, y, half, copy.tables[1], d);
        return std::max(a, b);
    }
    double h = 0;
    for (const ReceiptCopy::Table &table : copy.tables)
        h += drawReceiptDetailTable(c, x, y + h, width, table, d);
    return h;
}

double drawReceiptTotals(const ReceiptCanvas &c, double x, double y, double width, const ReceiptCopy &copy)
{
    const ReceiptCanvas m = c.measuring();
    const double innerX = x + 8;
    const double innerWidth = width - 16;
    const QFont labelFont = c.font(9, true, 0.4);
    const QFont totalFont = c.font(10, true);
    const QString total = receiptGnf(copy.total);
    // The amount gets its full width first, so it stays on one line, and the label wraps in what
    // is left.
    const double totalWidth = std::ceil(c.naturalWidth(total, totalFont)) + 1;
    const double labelWidth = std::max(0.0, innerWidth - totalWidth - 8);
    const double labelHeight = m.text(0, 0, labelWidth, QStringLiteral("TOTAL PAYÉ"), labelFont, kReceiptNavy, Qt::AlignLeft);
    const double totalHeight = m.text(0, 0, totalWidth, total, totalFont, kReceiptNavy, Qt::AlignRight);
    const double row = std::max(labelHeight, totalHeight);
    double h = 6 + row;
    // Amounts up to 0.01, such as a rounding residue or a negative balance, print no remaining
    // line.
    const bool restant = copy.montantRestant && *copy.montantRestant > 0.01;
    const QFont restLabelFont = c.font(7.5, false);
    const QFont restFont = c.font(7.5, true);
    const QString rest = restant ? receiptGnf(*copy.montantRestant) : QString();
    double restRow = 0;
    if (restant) {
        restRow = std::max(m.text(0, 0, innerWidth, QStringLiteral("Montant restant"), restLabelFont, kReceiptGrey42,
                                  Qt::AlignLeft),
                           m.text(0, 0, innerWidth, rest, restFont, kReceiptGrey42, Qt::AlignRight));
        // Mirrors the gaps used when painting below: 4, the 0.6 rule, 4, then the text. With a row
        // of 12 and a rest row of 9 the box is 6 + 12 + 17.6 + 6 = 41.6 high.
        h += 4 + 0.6 + 4 + restRow;
    }
    h += 6;
    if (c.paints()) {
        const QRectF box(x, y, width, h);
        c.fill(box, kReceiptBlueGrey, 4);
        c.frame(box, kReceiptNavy, 1, 4);
        const double top = y + 6;
        c.text(innerX, top + (row - labelHeight) / 2, labelWidth, QStringLiteral("TOTAL PAYÉ"), labelFont, kReceiptNavy,
               Qt::AlignLeft);
        c.text(innerX + innerWidth - totalWidth, top + (row - totalHeight) / 2, totalWidth, total, totalFont,
               kReceiptNavy, Qt::AlignRight);
        if (restant) {
            const double ruleY = top + row + 4;
            c.fill(QRectF(innerX, ruleY, innerWidth, 0.6), kReceiptRuleGrey);
            const double textY = ruleY + 0.6 + 4;
            c.text(innerX, textY, innerWidth, QStringLiteral("Montant restant"), restLabelFont, kReceiptGrey42,
                   Qt::AlignLeft);
            c.text(innerX, textY, innerWidth, rest, restFont, kReceiptGrey42, Qt::AlignRight);
        }
    }
    return h;
}

// A null image leaves an outlined box of the same size, so the height does not depend on which
// images were supplied.
double drawReceiptSlot(const ReceiptCanvas &c, double x, double y, const QString &title, const QImage &image,
                       double slotWidth, double slotHeight, double titleSize)
{
    double h = c.text(x, y, slotWidth, title, c.font(titleSize, true, 0.3), kReceiptNavy, Qt::AlignHCenter);
    h += 3;
    const QRectF box(x, y + h, slotWidth, slotHeight);
    if (!image.isNull())
        c.image(box, image);
    else
        c.frame(box, kReceiptRuleGrey, 0.7, 3);
    return h + slotHeight;
}

double drawReceiptComptableBlock(const ReceiptCanvas &c, double x, double y, double width, const ReceiptCopy &copy)
{
    const double dp = std::clamp(copy.density, 0.65, 1.0);
    // Slots shrink much less than the text: density 0.7 gives 0.15 * 0.7 + 0.85 = 0.955, so a slot
    // of about 103 x 69.
    const double s = std::clamp(0.15 * dp + 0.85, 0.85, 1.0);
    const double slotWidth = 108 * s;
    const double slotHeight = 72 * s;
    double left = drawReceiptSlot(c, x, y, QStringLiteral("Signature"), copy.signature, slotWidth, slotHeight, 6.5 * dp);
    if (!copy.nomSignataire.isEmpty() || !copy.posteSignataire.isEmpty()) {
        left += 5;
        if (!copy.nomSignataire.isEmpty())
            left += c.text(x, y + left, slotWidth, copy.nomSignataire, c.font(7 * dp, true), kReceiptNavy,
                           Qt::AlignHCenter);
        if (!copy.nomSignataire.isEmpty() && !copy.posteSignataire.isEmpty())
            left += 1;
        if (!copy.posteSignataire.isEmpty())
            left += c.text(x, y + left, slotWidth, copy.posteSignataire, c.font(6 * dp, false), kReceiptGrey61,
                           Qt::AlignHCenter);
    }
    // Starts again from y at the right edge, so the stamp sits level with the signature; the block
    // is as high as the longer column.
    const double right =
        drawReceiptSlot(c, x + width - slotWidth, y, QStringLiteral("Cachet"), copy.cachet, slotWidth, slotHeight, 6.5 * dp);
    return std::max(left, right);
}

} // namespace

// `h` is the running offset from y: each block is drawn at y + h and then adds its own height. The
// gaps shrink with density, and the order here is the printed order.
double ReceiptCopyPainter::drawCopy(const ReceiptCanvas &c, double x, double y, double width, const ReceiptCopy &copy)
{
    const double d = copy.density;
    double h = ReceiptHeaderPainter::draw(c, x, y, width, copy.header);
    h += 3.5 * d + 2;
    h += drawReceiptTitleBand(c, x, y + h, width, d);
    h += 3.5 * d;
    h += drawReceiptStudentBlock(c, x, y + h, width, copy);
    h += 3.5 * d;
    h += drawReceiptTables(c, x, y + h, width, copy);
    h += 6 * d;
    h += drawReceiptTotals(c, x, y + h, width, copy);
    h += 6 * d;
    c.fill(QRectF(x, y + h, width, 0.8), kReceiptRuleGrey);
    h += 0.8 + 4 * d;
    h += drawReceiptComptableBlock(c, x, y + h, width, copy);
    return h;
}

// The height holds for a copy laid out at kCopyWidth; another width can wrap texts differently.
double ReceiptCopyPainter::copyHeight(const ReceiptCanvas &canvas, const ReceiptCopy &copy)
{
    return drawCopy(canvas.measuring(), 0, 0, kCopyWidth, copy);
}

// Distance from the top of one half to the top of the other. For a height of 800 each half is (800
// - 6 - 1.2) / 2 = 396.4 and the second starts at 403.6.
double ReceiptCopyPainter::secondHalfOffset(double contentHeight)
{
    const double half = (contentHeight - 2 * kReceiptCutGap - kReceiptCutRule) / 2;
    return half + 2 * kReceiptCutGap + kReceiptCutRule;
}

void ReceiptCopyPainter::drawPage(QPainter &painter, const QRectF &content, const ReceiptCopy &copy,
                                  const QString &family)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const ReceiptCanvas measure(painter.device(), nullptr, family);
    const double natural = copyHeight(measure, copy);
    const double half = secondHalfOffset(content.height()) - 2 * kReceiptCutGap - kReceiptCutRule;
    const double room = half - 2 * kReceiptCopyMarginY;
    // Shrinks but never enlarges. At height 800 the room is 388.4, so a copy 485.5 high gets a
    // scale of 0.8.
    const double scale = natural > room && natural > 0 ? room / natural : 1.0;
    const double width = content.width() - 2 * kReceiptCopyMarginX;
    const double layoutWidth = std::min(width, kCopyWidth);
    for (int i = 0; i < 2; ++i) {
        const double halfTop = content.top() + i * secondHalfOffset(content.height());
        // Each copy starts from the page's own transform; otherwise the second would add to the
        // first's shift and scale.
        painter.save();
        // Anchored at the top centre of its half.
        painter.translate(content.left() + kReceiptCopyMarginX + (width - layoutWidth * scale) / 2,
                          halfTop + kReceiptCopyMarginY);
        // After the translation, so that the margins and half offset stay in page units.
        painter.scale(scale, scale);
        const ReceiptCanvas canvas(painter.device(), &painter, family);
        drawCopy(canvas, 0, 0, layoutWidth, copy);
        painter.restore();
    }
    // Back in page coordinates. At height 800 the rule runs from 399.4 to 400.6, right on the
    // middle.
    const double ruleTop = content.top() + half + kReceiptCutGap;
    painter.fillRect(QRectF(content.left(), ruleTop, content.width(), kReceiptCutRule), kReceiptGrey42);
}

} // namespace app
