#pragma once

#include <QRectF>

class QPainter;

namespace app {

class ReceiptCanvas;
struct ReceiptCopy;

// Draws receipt copies: the header, the title band, the student block with
// its verification code, the detail tables, the totals and the signature
// and stamp block; and a page of two copies with the cut rule between.
class ReceiptCopyPainter {
public:
    // Width every copy is laid out at: A4 less the page and copy margins.
    static constexpr double kCopyWidth = 547.28;

    // Draws (or measures) one copy from (x, y) at `width`; returns its height.
    static double drawCopy(const ReceiptCanvas &canvas, double x, double y, double width, const ReceiptCopy &copy);
    // Natural height of a copy at the copy width.
    static double copyHeight(const ReceiptCanvas &canvas, const ReceiptCopy &copy);
    // Two copies in `content` (the page less its 14 pt margins), the cut
    // rule between them; each copy scaled down to its half when taller.
    static void drawPage(QPainter &painter, const QRectF &content, const ReceiptCopy &copy, const QString &family);
    // Top of the bottom copy's half, from the top of the content.
    static double secondHalfOffset(double contentHeight);
};

} // namespace app
