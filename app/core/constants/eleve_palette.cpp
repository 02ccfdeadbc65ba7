/*
 * Picks avatar colours by name, supplies the list's fixed colours and mixes an accent into a base.
 * The avatar choice depends on the name alone, so it needs no stored state and repeats on every
 * call. Colours are written as 0xAARRGGBB.
 */
#include "app/core/constants/eleve_palette.h"

#include <array>

namespace app {

namespace {

// The position and the number of entries decide who gets which colour; reordering or adding one
// changes the avatars of existing names.
constexpr std::array<QRgb, 6> kEleveAvatarColours{0xFF3B82F6, 0xFF0D9488, 0xFFEA580C,
                                                   0xFF8B5CF6, 0xFFDB2777, 0xFF2563EB};

} // namespace

int ElevePalette::avatarIndex(const QString &displayName)
{
    // There is no first character to read in an empty name, so it takes the first colour.
    if (displayName.isEmpty())
        return 0;
    // "A" is 65, and 65 % 6 = 5 picks the last colour; "a" is 97 and gives 1, so case matters.
    return static_cast<int>(displayName.at(0).unicode() % kEleveAvatarColours.size());
}

QColor ElevePalette::avatar(const QString &displayName)
{
    return QColor::fromRgba(kEleveAvatarColours[static_cast<size_t>(avatarIndex(displayName))]);
}

// fromRgba takes the alpha from the top byte, so the leading FF is needed; without it the colour
// would be fully transparent.
QColor ElevePalette::tableEnrolled() { return QColor::fromRgba(0xFF4CAF50); }
QColor ElevePalette::tableNotEnrolled() { return QColor::fromRgba(0xFFFF9800); }
QColor ElevePalette::cardEnrolledText() { return QColor::fromRgba(0xFF16A34A); }
QColor ElevePalette::cardEnrolledFill() { return QColor::fromRgba(0xFFDCFCE7); }
QColor ElevePalette::cardNotEnrolledText() { return QColor::fromRgba(0xFFF59E0B); }
QColor ElevePalette::cardNotEnrolledFill() { return QColor::fromRgba(0xFFFFF7ED); }
QColor ElevePalette::genderMale() { return QColor::fromRgba(0xFF1E88E5); }
QColor ElevePalette::genderFemale() { return QColor::fromRgba(0xFFEC407A); }
QColor ElevePalette::kpiTotal() { return QColor::fromRgba(0xFF2563EB); }
QColor ElevePalette::kpiEnrolled() { return QColor::fromRgba(0xFF16A34A); }
QColor ElevePalette::kpiNotEnrolled() { return QColor::fromRgba(0xFFEA580C); }
QColor ElevePalette::exportSpreadsheet() { return QColor::fromRgba(0xFF16A34A); }
QColor ElevePalette::exportPdf() { return QColor::fromRgba(0xFFDC2626); }
QColor ElevePalette::cardTools() { return QColor::fromRgba(0xFF00796B); }
QColor ElevePalette::reenrolment() { return QColor::fromRgba(0xFF388E3C); }
QColor ElevePalette::filtersOn() { return QColor::fromRgba(0xFFF57C00); }
QColor ElevePalette::tableEdit() { return QColor::fromRgba(0xFFF57C00); }
QColor ElevePalette::cardView() { return QColor::fromRgba(0xFF3B82F6); }
QColor ElevePalette::cardEdit() { return QColor::fromRgba(0xFFF59E0B); }
QColor ElevePalette::cardParent() { return QColor::fromRgba(0xFF8B5CF6); }
QColor ElevePalette::incompleteChip() { return QColor::fromRgba(0xFFD97706); }
QColor ElevePalette::detailEnrolledText() { return QColor::fromRgba(0xFF166534); }
QColor ElevePalette::detailNotEnrolledText() { return QColor::fromRgba(0xFFC2410C); }
QColor ElevePalette::detailMatriculeText() { return QColor::fromRgba(0xFFEA580C); }
QColor ElevePalette::viewerBackdrop() { return QColor::fromRgba(0xFF111827); }
QColor ElevePalette::compactPageBase() { return QColor::fromRgba(0xFFF8FAFC); }

// Expects alpha from 0 (base) to 1 (accent); beyond that a channel can leave 0 to 255 and make the
// colour invalid. The alphas of both inputs are ignored and the result is opaque.
QColor ElevePalette::blend(const QColor &base, const QColor &accent, double alpha)
{
    // Adding 0.5 before the cut rounds to nearest: base 248, accent 37 and alpha 0.1 give 226.9,
    // stored as 227.
    const auto mix = [alpha](int b, int a) { return static_cast<int>(b + (a - b) * alpha + 0.5); };
    return QColor(mix(base.red(), accent.red()), mix(base.green(), accent.green()), mix(base.blue(), accent.blue()));
}

} // namespace app
