/*
 * Looks up named colours in one table and writes them into style sheets. style scans for marks
 * from left to right and passes each captured name to color, so a sheet gets the same values, and
 * the same black fallback, as a direct call.
 */
#include "app/core/constants/inscription_form_palette.h"

#include <QHash>
#include <QRegularExpression>

namespace app {

namespace {

const QHash<QString, QRgb> &colours()
{
    static const QHash<QString, QRgb> table{
        {QStringLiteral("white"), 0xFFFFFFFF},        {QStringLiteral("grey100"), 0xFFF5F5F5},
        {QStringLiteral("grey200"), 0xFFEEEEEE},      {QStringLiteral("grey300"), 0xFFE0E0E0},
        {QStringLiteral("grey400"), 0xFFBDBDBD},      {QStringLiteral("grey500"), 0xFF9E9E9E},
        {QStringLiteral("grey600"), 0xFF757575},      {QStringLiteral("grey700"), 0xFF616161},
        {QStringLiteral("grey800"), 0xFF424242},      {QStringLiteral("grey900"), 0xFF212121},
        {QStringLiteral("green"), 0xFF2E7D32},        {QStringLiteral("greenFill"), 0xFFE8F5E9},
        {QStringLiteral("greenLight"), 0xFFA5D6A7},   {QStringLiteral("orange"), 0xFFEF6C00},
        {QStringLiteral("indigo"), 0xFF3F51B5},       {QStringLiteral("blue"), 0xFF1565C0},
        {QStringLiteral("red"), 0xFFE53935},          {QStringLiteral("redLight"), 0xFFE57373},
        {QStringLiteral("purpleFill"), 0xFFF3E5F5},   {QStringLiteral("purpleBorder"), 0xFFCE93D8},
        {QStringLiteral("purpleDark"), 0xFF4A148C},   {QStringLiteral("deepPurple"), 0xFF512DA8},
        {QStringLiteral("gradesFill"), 0xFFE3F2FD},   {QStringLiteral("gradesBorder"), 0xFF90CAF9},
    };
    return table;
}

} // namespace

QColor InscriptionFormPalette::color(const QString &name)
{
    return QColor::fromRgba(colours().value(name, 0xFF000000));
}

QString InscriptionFormPalette::style(QString sheet)
{
    // Only letters and digits may stand between the tildes, so ~grey-300~ is left as written.
    static const QRegularExpression mark(QStringLiteral("~([A-Za-z0-9]+)~"));
    QString out;
    qsizetype last = 0;
    for (auto it = mark.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += sheet.mid(last, m.capturedStart() - last);
        // name() writes #rrggbb without alpha, which loses nothing as the table's entries are
        // opaque: ~green~ becomes #2e7d32, an unknown name #000000.
        out += color(m.captured(1)).name();
        last = m.capturedEnd();
    }
    // Adds the text after the last mark; with no mark, last is still 0 and this copies the whole
    // sheet.
    out += sheet.mid(last);
    return out;
}

} // namespace app
