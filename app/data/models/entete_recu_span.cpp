/*
 * Converts one coloured run of a receipt header line to and from JSON and supplies the ready-made
 * runs of the national motto. Missing keys give empty text, black and no emphasis. Like the line
 * style, a run keeps its colour as text and parses it only for display.
 */
#include "app/data/models/entete_recu_span.h"

#include "app/data/models/entete_recu_values.h"
#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

EnteteRecuSpan EnteteRecuSpan::fromMap(const QVariantMap &map)
{
    EnteteRecuSpan s;
    s.text = textOr(at(map, QStringLiteral("text")));
    // The json:: prefix is needed because the member named text hides the function of that name
    // inside this struct.
    s.color = normalizeEnteteHex(json::text(at(map, QStringLiteral("color"))), QStringLiteral("#000000"));
    s.bold = enteteAsBool(at(map, QStringLiteral("bold")));
    s.italic = enteteAsBool(at(map, QStringLiteral("italic")));
    return s;
}

EnteteRecuSpan EnteteRecuSpan::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap EnteteRecuSpan::toMap() const
{
    return {
        {QStringLiteral("text"), text},
        {QStringLiteral("color"), color},
        {QStringLiteral("bold"), bold},
        {QStringLiteral("italic"), italic},
    };
}

QJsonObject EnteteRecuSpan::toJson() const
{
    return toJsonObject(toMap());
}

QColor EnteteRecuSpan::displayColor() const
{
    return parseEnteteHexColor(color).value_or(QColor::fromRgba(0xFF000000));
}

QList<EnteteRecuSpan> EnteteRecuSpan::mottoSpans()
{
    // The fields are set by position, so the two flags are bold, then italic. The hyphens belong
    // to the first two runs, and joining the three texts gives the motto without further
    // separators.
    return {
        {QStringLiteral("Travail-"), QStringLiteral("#C62828"), false, true},
        {QStringLiteral("Justice-"), QStringLiteral("#F9A825"), false, true},
        {QStringLiteral("Solidarité"), QStringLiteral("#2E7D32"), false, true},
    };
}

} // namespace app
