/*
 * Supplies the fixed list and details colours, each from its own function, and fills them into
 * style sheets. css holds pointers to those functions and calls them at replacement time, so a
 * colour changed in its function reaches both direct callers and sheets. The two avatar functions
 * have no token.
 */
#include "app/core/constants/inscription_palette.h"

#include <QList>
#include <QPair>

namespace app {

QColor InscriptionPalette::avatar(const QString &fullName)
{
    // The modulo below relies on this array holding six entries; change both together.
    static const QRgb palette[] = {0xFF3B82F6, 0xFF0D9488, 0xFFEA580C, 0xFF8B5CF6, 0xFFDB2777, 0xFF2563EB};
    // Checked first because at(0) needs at least one character.
    if (fullName.isEmpty())
        return avatarEmpty();
    // The same first character gives the same colour each time: 'A' is 65, and 65 % 6 = 5 picks
    // 0xFF2563EB.
    return QColor::fromRgba(palette[fullName.at(0).unicode() % 6]);
}

// The literals here and below are 0xAARRGGBB with alpha FF; css writes colours without alpha, so a
// translucent one would turn opaque there.
QColor InscriptionPalette::avatarEmpty() { return QColor::fromRgba(0xFF64748B); }
QColor InscriptionPalette::orange() { return QColor::fromRgba(0xFFEA580C); }
QColor InscriptionPalette::orangeDark() { return QColor::fromRgba(0xFFC2410C); }
QColor InscriptionPalette::orangeSoft() { return QColor::fromRgba(0xFFFFF7ED); }
QColor InscriptionPalette::blue() { return QColor::fromRgba(0xFF2563EB); }
QColor InscriptionPalette::green() { return QColor::fromRgba(0xFF16A34A); }
QColor InscriptionPalette::greenDark() { return QColor::fromRgba(0xFF166534); }
QColor InscriptionPalette::greenSoft() { return QColor::fromRgba(0xFFDCFCE7); }
QColor InscriptionPalette::teal() { return QColor::fromRgba(0xFF0D9488); }
QColor InscriptionPalette::violet() { return QColor::fromRgba(0xFF8B5CF6); }
QColor InscriptionPalette::blueGrey() { return QColor::fromRgba(0xFF607D8B); }
QColor InscriptionPalette::red() { return QColor::fromRgba(0xFFDC2626); }
QColor InscriptionPalette::redDark() { return QColor::fromRgba(0xFF991B1B); }
QColor InscriptionPalette::redSoft() { return QColor::fromRgba(0xFFFEF2F2); }
QColor InscriptionPalette::redBorder() { return QColor::fromRgba(0xFFFCA5A5); }
QColor InscriptionPalette::slate() { return QColor::fromRgba(0xFF374151); }
QColor InscriptionPalette::ink() { return QColor::fromRgba(0xFF111827); }
QColor InscriptionPalette::muted() { return QColor::fromRgba(0xFF6B7280); }
QColor InscriptionPalette::border() { return QColor::fromRgba(0xFFE5E7EB); }
QColor InscriptionPalette::line() { return QColor::fromRgba(0xFFEEF0F3); }
QColor InscriptionPalette::fill() { return QColor::fromRgba(0xFFF3F4F6); }
QColor InscriptionPalette::footer() { return QColor::fromRgba(0xFFFAFAFB); }

QString InscriptionPalette::css(QString styleSheet)
{
    // Longer names first: "{orange-dark}" before "{orange}".
    static const QList<QPair<QString, QColor (*)()>> tokens{
        {QStringLiteral("{orange-dark}"), &orangeDark}, {QStringLiteral("{orange-soft}"), &orangeSoft},
        {QStringLiteral("{orange}"), &orange},          {QStringLiteral("{blue-grey}"), &blueGrey},
        {QStringLiteral("{blue}"), &blue},              {QStringLiteral("{green-dark}"), &greenDark},
        {QStringLiteral("{green-soft}"), &greenSoft},   {QStringLiteral("{green}"), &green},
        {QStringLiteral("{teal}"), &teal},              {QStringLiteral("{violet}"), &violet},
        {QStringLiteral("{red-dark}"), &redDark},       {QStringLiteral("{red-soft}"), &redSoft},
        {QStringLiteral("{red-border}"), &redBorder},   {QStringLiteral("{red}"), &red},
        {QStringLiteral("{slate}"), &slate},            {QStringLiteral("{ink}"), &ink},
        {QStringLiteral("{muted}"), &muted},            {QStringLiteral("{border}"), &border},
        {QStringLiteral("{line}"), &line},              {QStringLiteral("{fill}"), &fill},
        {QStringLiteral("{footer}"), &footer}};
    // Each token is matched with both braces, so {orange} cannot hit part of {orange-dark}. The
    // values put in, such as #ea580c, hold no braces and so cannot form a new token for a later
    // pass.
    for (const auto &[token, colour] : tokens)
        styleSheet.replace(token, colour().name());
    // A name in braces that is not in the list is still in the text.
    return styleSheet;
}

} // namespace app
