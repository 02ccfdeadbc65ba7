/*
 * Supplies the picker's swatches, turns stored colour texts into colours and maps provider names
 * to chip colours. Unreadable text or an unknown provider yields a default colour, not an error.
 */
#include "app/core/constants/config_screen_palette.h"

namespace app {

const QStringList &ConfigScreenPalette::pickerSwatches()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const QStringList swatches{
        QStringLiteral("#FFFFFF"), QStringLiteral("#000000"), QStringLiteral("#1A5276"), QStringLiteral("#2ECC71"),
        QStringLiteral("#F39C12"), QStringLiteral("#E74C3C"), QStringLiteral("#9B59B6"), QStringLiteral("#3498DB"),
        QStringLiteral("#E67E22"), QStringLiteral("#16A085"), QStringLiteral("#C0392B"), QStringLiteral("#8E44AD"),
        QStringLiteral("#2980B9"), QStringLiteral("#F1C40F"), QStringLiteral("#27AE60"), QStringLiteral("#34495E"),
        QStringLiteral("#95A5A6"), QStringLiteral("#ECF0F1"), QStringLiteral("#BDC3C7"), QStringLiteral("#7F8C8D")};
    return swatches;
}

QColor ConfigScreenPalette::displayColor(const QString &text)
{
    QString number = text;
    const qsizetype hash = number.indexOf(QLatin1Char('#'));
    // "#1A5276" becomes "0xFF1A5276", which is opaque. Without "#" or "0x" the text is read as
    // decimal, so "1A5276" fails and gives white.
    if (hash >= 0)
        number.replace(hash, 1, QStringLiteral("0xFF"));
    bool ok = false;
    qulonglong value = 0;
    if (number.startsWith(QLatin1String("0x")) || number.startsWith(QLatin1String("0X")))
        value = number.mid(2).toULongLong(&ok, 16);
    else
        value = number.toULongLong(&ok, 10);
    if (!ok || number.isEmpty())
        return QColor(Qt::white);
    // The mask lets eight digits carry their own alpha: "#801A5276" becomes 0xFF801A5276 and is
    // cut to 0x801A5276.
    return QColor::fromRgba(static_cast<QRgb>(value & 0xFFFFFFFFULL));
}

QColor ConfigScreenPalette::providerColor(const QString &provider)
{
    // The match is case-sensitive: "Groq" gets the violet.
    if (provider == QLatin1String("groq"))
        return QColor(0x00, 0xB4, 0xD8);
    if (provider == QLatin1String("gemini"))
        return QColor(0x42, 0x85, 0xF4);
    return assistantViolet();
}

} // namespace app
