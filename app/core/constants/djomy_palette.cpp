/*
 * Maps payment method codes and transaction statuses to colours, and supplies the fixed tints for
 * the panels around them. The two lookups ignore case but need the whole text to match, and both
 * end in a default colour. The remaining getters take no input and keep no state.
 */
#include "app/core/constants/djomy_palette.h"

namespace app {

QColor DjomyPalette::method(const QString &code)
{
    // "momo" and "MoMo" both match, but surrounding spaces are kept, so " OM" falls through to
    // grey.
    const QString c = code.toUpper();
    if (c == QLatin1String("OM"))
        return QColor(0xFF, 0x66, 0x00);
    if (c == QLatin1String("MOMO"))
        return QColor(0xFF, 0xCC, 0x00);
    if (c == QLatin1String("SOUTRA_MONEY"))
        return QColor(0x00, 0x66, 0xCC);
    if (c == QLatin1String("KULU"))
        return QColor(0x7C, 0x3A, 0xED);
    if (c == QLatin1String("YMO"))
        return QColor(0x05, 0x96, 0x69);
    // Whole-text comparison keeps PAYCARD and CARD apart, so the order of these tests does not
    // matter.
    if (c == QLatin1String("PAYCARD"))
        return QColor(0x0E, 0xA5, 0xE9);
    if (c == QLatin1String("CARD"))
        return QColor(0x1E, 0x3A, 0x5F);
    return QColor(0x9E, 0x9E, 0x9E);
}

QColor DjomyPalette::status(const QString &status)
{
    const QString s = status.toUpper();
    if (s == QLatin1String("SUCCESS"))
        return QColor(0x4C, 0xAF, 0x50);
    if (s == QLatin1String("FAILED"))
        return QColor(0xF4, 0x43, 0x36);
    // Two statuses share one amber, so a created payment looks the same as a pending one.
    if (s == QLatin1String("PENDING") || s == QLatin1String("CREATED"))
        return QColor(0xFF, 0x8F, 0x00);
    if (s == QLatin1String("CANCELLED"))
        return QColor(0x9E, 0x9E, 0x9E);
    // An empty status also arrives here.
    return QColor(0x21, 0x96, 0xF3);
}

// The text and fill getters of the same stem form pairs, a dark text on a pale tint; the terminal
// pair is the reverse, light green on near-black.
QColor DjomyPalette::errorText() { return QColor(0xD3, 0x2F, 0x2F); }
QColor DjomyPalette::errorFill() { return QColor(0xFF, 0xEB, 0xEE); }
QColor DjomyPalette::successText() { return QColor(0x38, 0x8E, 0x3C); }
QColor DjomyPalette::successFill() { return QColor(0xE8, 0xF5, 0xE9); }
QColor DjomyPalette::warningText() { return QColor(0xE6, 0x51, 0x00); }
QColor DjomyPalette::warningFill() { return QColor(0xFF, 0xF3, 0xE0); }
QColor DjomyPalette::infoFill() { return QColor(0xE3, 0xF2, 0xFD); }
QColor DjomyPalette::gatewayText() { return QColor(0x30, 0x3F, 0x9F); }
QColor DjomyPalette::gatewayFill() { return QColor(0xE8, 0xEA, 0xF6); }
// Equal to the pending amber above but written separately, so a change to one does not carry over
// to the other.
QColor DjomyPalette::otpAccent() { return QColor(0xFF, 0x8F, 0x00); }
QColor DjomyPalette::otpFill() { return QColor(0xFF, 0xF8, 0xE1); }
QColor DjomyPalette::doneStep() { return QColor(0x4C, 0xAF, 0x50); }
QColor DjomyPalette::idleStep() { return QColor(0xBD, 0xBD, 0xBD); }
QColor DjomyPalette::mutedText() { return QColor(0x75, 0x75, 0x75); }
QColor DjomyPalette::terminalFill() { return QColor(0x21, 0x21, 0x21); }
QColor DjomyPalette::terminalText() { return QColor(0xA5, 0xD6, 0xA7); }
QColor DjomyPalette::testFill() { return QColor(0xE0, 0xF2, 0xF1); }
QColor DjomyPalette::testText() { return QColor(0x00, 0x69, 0x5C); }
QColor DjomyPalette::boxFill() { return QColor(0xF5, 0xF5, 0xF5); }
QColor DjomyPalette::boxBorder() { return QColor(0xE0, 0xE0, 0xE0); }

} // namespace app
