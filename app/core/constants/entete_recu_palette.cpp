/*
 * Holds the toolbar's swatch list, built once and shared by reference, and derives translucent
 * variants of a colour.
 */
#include "app/core/constants/entete_recu_palette.h"

namespace app {

const QStringList &EnteteRecuPalette::swatches()
{
    static const QStringList list{QStringLiteral("#0D47A1"), QStringLiteral("#1565C0"), QStringLiteral("#000000"),
                                  QStringLiteral("#212121"), QStringLiteral("#616161"), QStringLiteral("#B71C1C"),
                                  QStringLiteral("#C62828"), QStringLiteral("#1B5E20"), QStringLiteral("#2E7D32"),
                                  QStringLiteral("#E65100"), QStringLiteral("#F9A825"), QStringLiteral("#4A148C"),
                                  QStringLiteral("#006064")};
    return list;
}

QColor EnteteRecuPalette::tint(const QColor &color, double opacity)
{
    QColor c = color;
    // Replaces the alpha instead of multiplying it, so a colour already half transparent at
    // opacity 0.5 stays at half.
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace app
