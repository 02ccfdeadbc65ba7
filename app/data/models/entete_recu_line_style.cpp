/*
 * Reads, writes and applies the text style of a receipt header line. fromVariant resolves each key
 * against a fallback style, so a partial object changes just the properties it names. toMap writes
 * the keys that fromVariant reads, and the JSON methods wrap these two. The colour stays text
 * until displayColor parses it for drawing.
 */
#include "app/data/models/entete_recu_line_style.h"

#include "app/data/models/entete_recu_values.h"
#include "app/utils/json_reader.h"

#include <QJsonValue>

namespace app {

using namespace app::json;

EnteteRecuLineStyle EnteteRecuLineStyle::fromVariant(const QVariant &value,
                                                     const std::optional<EnteteRecuLineStyle> &fallback)
{
    // Settled before the object test, since it serves both as the whole result and as the source
    // for single missing keys.
    const EnteteRecuLineStyle fb = fallback.value_or(standard());
    const auto map = object(value);
    if (!map)
        return fb;

    EnteteRecuLineStyle s;
    const QVariant align = at(*map, QStringLiteral("align"));
    // The fallback alignment is used only when the key has no value. An unknown word such as
    // "justify" becomes "center", even if the fallback is "left".
    const QString a = (isNone(align) ? fb.align : textForm(align)).toLower();
    s.align = (a == QLatin1String("left") || a == QLatin1String("right")) ? a : QStringLiteral("center");
    // Both spellings are accepted here, but toMap writes only "font_size".
    s.fontSize = enteteSize(firstOf(*map, {"font_size", "fontSize"}), fb.fontSize, 5, 36);
    s.color = normalizeEnteteHex(text(at(*map, QStringLiteral("color"))), fb.color);
    s.bold = enteteAsBool(at(*map, QStringLiteral("bold")), fb.bold);
    s.italic = enteteAsBool(at(*map, QStringLiteral("italic")), fb.italic);
    s.underline = enteteAsBool(at(*map, QStringLiteral("underline")), fb.underline);
    s.uppercase = enteteAsBool(at(*map, QStringLiteral("uppercase")), fb.uppercase);
    return s;
}

EnteteRecuLineStyle EnteteRecuLineStyle::fromJson(const QJsonValue &value,
                                                  const std::optional<EnteteRecuLineStyle> &fallback)
{
    return fromVariant(value.toVariant(), fallback);
}

QVariantMap EnteteRecuLineStyle::toMap() const
{
    return {
        {QStringLiteral("align"), align},
        {QStringLiteral("font_size"), fontSize},
        {QStringLiteral("color"), color},
        {QStringLiteral("bold"), bold},
        {QStringLiteral("italic"), italic},
        {QStringLiteral("underline"), underline},
        {QStringLiteral("uppercase"), uppercase},
    };
}

QJsonObject EnteteRecuLineStyle::toJson() const
{
    return toJsonObject(toMap());
}

EnteteRecuLineStyle EnteteRecuLineStyle::copyWith(const Changes &c) const
{
    // Values in the changes are stored as given; the checks on alignment, size and colour belong
    // to fromVariant.
    EnteteRecuLineStyle s = *this;
    s.align = c.align.value_or(align);
    s.fontSize = c.fontSize.value_or(fontSize);
    s.color = c.color.value_or(color);
    s.bold = c.bold.value_or(bold);
    s.italic = c.italic.value_or(italic);
    s.underline = c.underline.value_or(underline);
    s.uppercase = c.uppercase.value_or(uppercase);
    return s;
}

QString EnteteRecuLineStyle::applyCase(const QString &text) const
{
    // The stored text is untouched, so clearing the flag brings the original letters back.
    return uppercase ? text.toUpper() : text;
}

QColor EnteteRecuLineStyle::displayColor() const
{
    // The leading FF is the alpha byte, which makes the substitute colour opaque.
    return parseEnteteHexColor(color).value_or(QColor::fromRgba(0xFF0D47A1));
}

} // namespace app
