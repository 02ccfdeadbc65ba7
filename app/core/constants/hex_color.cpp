/*
 * Parses hexadecimal colour text, reporting failure through an invalid QColor.
 */
#include "app/core/constants/hex_color.h"

namespace app {

QColor HexColor::fromHex(const QString &text)
{
    QString digits = text.toUpper().remove(QLatin1Char('#'));
    // Without the added alpha, "1A5276" would read as fully transparent.
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok || digits.isEmpty() || value > 0xFFFFFFFFull)
        return QColor();
    return QColor::fromRgba(static_cast<QRgb>(value));
}

} // namespace app
