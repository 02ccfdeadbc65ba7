/*
 * Returns fixed colour triples for notices and panels, and single greys looked up by shade number.
 * Nothing is stored, so the functions can be called in any order. The coloured families hold their
 * own literals, while grey is put together from greyShade, so an edit to its 500, 700 or 900 value
 * also changes that family.
 */
#include "app/core/constants/inscription_fees_palette.h"

namespace app {

InscriptionFeesPalette::Family InscriptionFeesPalette::orange()
{
    // The three values fill base, dark and darkest by position, so their order matters here and in
    // the families below.
    return {QColor(0xFF, 0x98, 0x00), QColor(0xF5, 0x7C, 0x00), QColor(0xE6, 0x51, 0x00)};
}
InscriptionFeesPalette::Family InscriptionFeesPalette::red()
{
    return {QColor(0xF4, 0x43, 0x36), QColor(0xD3, 0x2F, 0x2F), QColor(0xB7, 0x1C, 0x1C)};
}
InscriptionFeesPalette::Family InscriptionFeesPalette::green()
{
    return {QColor(0x4C, 0xAF, 0x50), QColor(0x38, 0x8E, 0x3C), QColor(0x1B, 0x5E, 0x20)};
}
InscriptionFeesPalette::Family InscriptionFeesPalette::blue()
{
    return {QColor(0x21, 0x96, 0xF3), QColor(0x19, 0x76, 0xD2), QColor(0x0D, 0x47, 0xA1)};
}
InscriptionFeesPalette::Family InscriptionFeesPalette::deepOrange()
{
    return {QColor(0xFF, 0x57, 0x22), QColor(0xE6, 0x4A, 0x19), QColor(0xBF, 0x36, 0x0C)};
}
InscriptionFeesPalette::Family InscriptionFeesPalette::teal()
{
    return {QColor(0x00, 0x96, 0x88), QColor(0x00, 0x79, 0x6B), QColor(0x00, 0x4D, 0x40)};
}
InscriptionFeesPalette::Family InscriptionFeesPalette::purple()
{
    return {QColor(0x9C, 0x27, 0xB0), QColor(0x7B, 0x1F, 0xA2), QColor(0x4A, 0x14, 0x8C)};
}
InscriptionFeesPalette::Family InscriptionFeesPalette::amber()
{
    return {QColor(0xFF, 0xC1, 0x07), QColor(0xFF, 0xA0, 0x00), QColor(0xFF, 0x6F, 0x00)};
}
InscriptionFeesPalette::Family InscriptionFeesPalette::grey()
{
    // 500 has no case in greyShade, so the base is its default, 0x9E9E9E.
    return {greyShade(500), greyShade(700), greyShade(900)};
}

QColor InscriptionFeesPalette::greyShade(int shade)
{
    switch (shade) {
    case 50:
        return QColor(0xFA, 0xFA, 0xFA);
    case 100:
        return QColor(0xF5, 0xF5, 0xF5);
    case 200:
        return QColor(0xEE, 0xEE, 0xEE);
    case 300:
        return QColor(0xE0, 0xE0, 0xE0);
    case 400:
        return QColor(0xBD, 0xBD, 0xBD);
    case 600:
        return QColor(0x75, 0x75, 0x75);
    case 700:
        return QColor(0x61, 0x61, 0x61);
    case 800:
        return QColor(0x42, 0x42, 0x42);
    case 900:
        return QColor(0x21, 0x21, 0x21);
    // Serves 500 and every number without a case: 550 gives the same grey, not the nearest shade.
    default:
        return QColor(0x9E, 0x9E, 0x9E);
    }
}

} // namespace app
