/*
 * Reads, writes and edits one receipt header line whose style keys lie flat in the same object as
 * its id and text. fromJson and toJson only convert and pass on to fromMap and toMap. Columns read
 * from a map, changed by copyWith or given to newZone go through normalizeColumn, which lets later
 * code compare them by exact text.
 */
#include "app/data/models/entete_recu_free_line.h"

#include "app/utils/json_reader.h"

#include <QVariantList>

namespace app {

using namespace app::json;

// The fallback is returned unchecked, so callers must pass one of the four names themselves. "
// Right " gives "right", while "top" gives the fallback.
QString EnteteRecuFreeLine::normalizeColumn(const std::optional<QString> &column, const QString &fallback)
{
    if (!column)
        return fallback;
    const QString c = column->trimmed().toLower();
    if (c == QLatin1String("left") || c == QLatin1String("center") || c == QLatin1String("right")
        || c == QLatin1String("full"))
        return c;
    return fallback;
}

EnteteRecuFreeLine EnteteRecuFreeLine::fromMap(const QVariantMap &map, const QString &defaultColumn,
                                               const QString &fallbackId)
{
    EnteteRecuFreeLine line;
    line.id = textOr(at(map, QStringLiteral("id")), fallbackId);
    // Elements that are not objects are skipped, and the order of the remaining runs is kept.
    if (const auto items = list(at(map, QStringLiteral("spans")))) {
        for (const QVariant &item : *items)
            if (const auto span = object(item))
                line.spans.append(EnteteRecuSpan::fromMap(*span));
    }
    line.text = textOr(at(map, QStringLiteral("text")));
    // The whole line map is passed because the style has no nested object of its own.
    line.style = EnteteRecuLineStyle::fromVariant(map);
    const QVariant column = firstOf(map, {"column", "zone"});
    // A missing column and an unknown name both end as defaultColumn.
    line.column = normalizeColumn(isNone(column) ? defaultColumn : textForm(column), defaultColumn);
    return line;
}

EnteteRecuFreeLine EnteteRecuFreeLine::fromJson(const QJsonObject &json, const QString &defaultColumn,
                                                const QString &fallbackId)
{
    return fromMap(toVariantMap(json), defaultColumn, fallbackId);
}

QVariantMap EnteteRecuFreeLine::toMap() const
{
    // The style map is the base, and the line's own keys are added to it; "spans" is written only
    // when there are runs.
    QVariantMap m = style.toMap();
    m.insert(QStringLiteral("id"), id);
    m.insert(QStringLiteral("text"), text);
    m.insert(QStringLiteral("column"), column);
    if (!spans.isEmpty()) {
        QVariantList items;
        for (const EnteteRecuSpan &span : spans)
            items.append(span.toMap());
        m.insert(QStringLiteral("spans"), items);
    }
    return m;
}

QJsonObject EnteteRecuFreeLine::toJson() const
{
    return toJsonObject(toMap());
}

EnteteRecuFreeLine EnteteRecuFreeLine::copyWith(const Changes &c) const
{
    EnteteRecuFreeLine line = *this;
    if (c.text)
        line.text = *c.text;
    if (c.style)
        line.style = *c.style;
    if (c.spans)
        line.spans = *c.spans;
    // An unknown name leaves the line in its present column instead of moving it to the center.
    if (c.column)
        line.column = normalizeColumn(c.column, column);
    return line;
}

bool EnteteRecuFreeLine::hasSpans() const
{
    for (const EnteteRecuSpan &span : spans)
        if (!span.text.trimmed().isEmpty())
            return true;
    return false;
}

EnteteRecuFreeLine EnteteRecuFreeLine::newZone(const QString &id, const QString &column, const QString &text)
{
    EnteteRecuFreeLine zone;
    zone.id = id;
    zone.text = text;
    // Normalised first, because the alignment and font size below are chosen from the result: "
    // FULL " becomes "full", centered at 10 pt.
    zone.column = normalizeColumn(column);
    const bool left = zone.column == QLatin1String("left");
    zone.style.align = left ? QStringLiteral("left")
                            : (zone.column == QLatin1String("right") ? QStringLiteral("right") : QStringLiteral("center"));
    zone.style.fontSize = left ? 8 : (zone.column == QLatin1String("full") ? 10 : 11);
    zone.style.color = QStringLiteral("#000000");
    zone.style.bold = true;
    return zone;
}

} // namespace app
