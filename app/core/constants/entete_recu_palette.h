#pragma once

#include <QColor>
#include <QStringList>

namespace app {

// The fixed colours and widths of the receipt-header designer: the swatches
// its toolbar offers, the greys and tints of its cards and previews, and
// the page width from which preview and editor stand side by side.
class EnteteRecuPalette {
public:
    // The thirteen swatches of the text and frame toolbars, in order.
    static const QStringList &swatches();

    static QColor paper() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor hairline() { return QColor(0xE0, 0xE0, 0xE0); }
    static QColor lightFill() { return QColor(0xF5, 0xF5, 0xF5); }
    static QColor veryLightFill() { return QColor(0xFA, 0xFA, 0xFA); }
    static QColor outline() { return QColor(0xBD, 0xBD, 0xBD); }
    static QColor midGrey() { return QColor(0x9E, 0x9E, 0x9E); }
    static QColor arrowGrey() { return QColor(0x75, 0x75, 0x75); }
    static QColor darkGrey() { return QColor(0x42, 0x42, 0x42); }
    static QColor mottoGrey() { return QColor(0x61, 0x61, 0x61); }
    static QColor hintGrey() { return QColor(0x75, 0x75, 0x75); }
    static QColor warning() { return QColor(0xEF, 0x6C, 0x00); }
    static QColor warningFill() { return QColor(0xFF, 0xF3, 0xE0); }
    static QColor danger() { return QColor(0xC6, 0x28, 0x28); }
    static QColor nearBlack() { return QColor(0, 0, 0, 222); }
    // What a colour text that cannot be read falls back to.
    static QColor zoneFallback() { return QColor(0x0D, 0x47, 0xA1); }
    static QColor frameFallback() { return QColor(0x2E, 0x7D, 0x32); }
    static QColor spanFallback() { return QColor(0, 0, 0); }

    // A colour at a share of opacity (0 to 1).
    static QColor tint(const QColor &color, double opacity);

    // Preview and editor side by side from this page width.
    static int twoColumnWidth() { return 980; }
};

} // namespace app
