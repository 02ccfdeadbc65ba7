/*
 * Gives each kind of discount, fee and band its constant colour, with two helpers that derive a
 * darker shade or a style-sheet value from a colour passed in.
 */
#include "app/core/constants/inscription_panel_palette.h"

#include <QString>

namespace app {

QColor InscriptionPanelPalette::remiseAnnuelle()
{
    return QColor(0x1E, 0x88, 0xE5);
}

QColor InscriptionPanelPalette::remiseFamille()
{
    return QColor(0x8E, 0x24, 0xAA);
}

QColor InscriptionPanelPalette::remiseSaisie()
{
    return QColor(0x43, 0xA0, 0x47);
}

QColor InscriptionPanelPalette::inscription()
{
    return QColor(0x00, 0x89, 0x7B);
}

QColor InscriptionPanelPalette::fourniture()
{
    return QColor(0xFB, 0x8C, 0x00);
}

QColor InscriptionPanelPalette::discountText()
{
    return QColor(0x2E, 0x7D, 0x32);
}

QColor InscriptionPanelPalette::infoBand()
{
    return QColor(0xE3, 0xF2, 0xFD);
}

QColor InscriptionPanelPalette::infoBandText()
{
    return QColor(0x15, 0x65, 0xC0);
}

QColor InscriptionPanelPalette::darkShade(const QColor &color)
{
    // A factor of 150 divides the HSV value by 1.5, so a value of 240 becomes 160.
    return color.darker(150);
}

QString InscriptionPanelPalette::rgba(const QColor &color, double alpha)
{
    // Uses only the red, green and blue of color; its own alpha is ignored. The alpha argument is
    // clamped, so 1.2 gives 1.000.
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(qBound(0.0, alpha, 1.0), 'f', 3));
}

} // namespace app
