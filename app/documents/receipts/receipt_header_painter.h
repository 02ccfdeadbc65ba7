#pragma once

#include "app/data/models/entete_recu_free_line.h"

#include <QColor>
#include <QString>

namespace app {

class ReceiptCanvas;
struct ReceiptHeader;

// Draws the header block of a receipt copy (see ReceiptHeader) at a given
// width: the style's sizes are scaled by 0.85 on the receipt.
class ReceiptHeaderPainter {
public:
    static QColor navy() { return QColor(0x00, 0x1F, 0x3F); }

    // Draws from (x, y) (measures only on a measuring canvas); returns the
    // height of the block.
    static double draw(const ReceiptCanvas &canvas, double x, double y, double width, const ReceiptHeader &header);

    // "#RRGGBB" read as 0xFFRRGGBB; `fallback` when it is not hexadecimal.
    static QColor pdfColorFromHex(const QString &hex, const QColor &fallback = navy());
    // A style font size on the receipt: x 0.85, within 5 to 36 pt.
    static double lineFontSize(double styleSize);
    // The square of a side image: slot size x 0.85, within 20 to 72 pt.
    static double slotSide(double slotSize);
    // The school name of the default header: 9.5 pt up to 36 characters, 8 pt from 37.
    static double defaultSchoolNameSize(const QString &name);
};

} // namespace app
