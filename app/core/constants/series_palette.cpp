/*
 * Holds six series colours and hands them out by index, wrapping round at both ends.
 */
#include "app/core/constants/series_palette.h"

namespace app {

const QList<QColor> &SeriesPalette::colors()
{
    // Orange, teal, indigo, deep orange, purple, cyan.
    static const QList<QColor> palette{QColor(0xF5, 0x7C, 0x00), QColor(0x00, 0x89, 0x7B), QColor(0x3F, 0x51, 0xB5),
                                       QColor(0xFF, 0x57, 0x22), QColor(0x9C, 0x27, 0xB0), QColor(0x00, 0x97, 0xA7)};
    return palette;
}

QColor SeriesPalette::at(int index)
{
    const QList<QColor> &palette = colors();
    const int n = int(palette.size());
    // The added n keeps negative indexes in range: -1 gives (-1 + 6) % 6 = 5, and 6 gives 0.
    return palette.at(((index % n) + n) % n);
}

} // namespace app
