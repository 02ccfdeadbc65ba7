#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace app {

// The fixed colours of the establishment configuration screen: the colour
// texts a form starts from, the picker's palette, the cards' own colours
// and the assistant providers' colours.
class ConfigScreenPalette {
public:
    // What the colour fields hold before a load, and when the settings have
    // no value for them.
    static QString defaultNavbarText() { return QStringLiteral("#FFFFFF"); }
    static QString defaultTextNavbarText() { return QStringLiteral("#000000"); }
    static QString defaultSidebarText() { return QStringLiteral("#F5F5F5"); }
    static QString defaultTextSidebarText() { return QStringLiteral("#000000"); }

    // The colour picker's twenty swatches, in order.
    static const QStringList &pickerSwatches();

    // A colour text as the colour fields show it: "#" read as "0xFF" and
    // the whole read as an integer whose low 32 bits are ARGB; white when
    // it is no number.
    static QColor displayColor(const QString &text);

    static QColor assistantViolet() { return QColor(0x6C, 0x3E, 0xC7); }
    static QColor twoFaOrange() { return QColor(0xF3, 0x9C, 0x12); }
    static QColor biometricGreen() { return QColor(0x2E, 0xCC, 0x71); }
    static QColor smsBlue() { return QColor(0x34, 0x98, 0xDB); }
    static QColor emailOrange() { return QColor(0xE6, 0x7E, 0x22); }
    static QColor facePurple() { return QColor(0x9B, 0x59, 0xB6); }
    static QColor workingHoursOrange() { return QColor(0xE6, 0x7E, 0x22); }
    static QColor freeBadgeGreen() { return QColor(0x27, 0xAE, 0x60); }
    // The colour of an assistant provider's chip ("groq", "gemini", ...).
    static QColor providerColor(const QString &provider);
};

} // namespace app
