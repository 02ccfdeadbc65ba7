#pragma once

#include <QColor>
#include <QString>

namespace app {

// A colour written as hexadecimal text: "#1A5276", "1a5276" or, with its own
// alpha, "#FF1A5276".
class HexColor {
public:
    // Upper-cases the text, drops every "#", puts "FF" in front of six
    // digits and reads 0xAARRGGBB. Text that is not hexadecimal gives an
    // invalid colour.
    static QColor fromHex(const QString &text);
};

} // namespace app
