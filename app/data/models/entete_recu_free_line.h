#pragma once

#include "app/data/models/entete_recu_line_style.h"
#include "app/data/models/entete_recu_span.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One free line of a receipt header, placed in a column.
struct EnteteRecuFreeLine
{
    QString id;
    QString text;
    EnteteRecuLineStyle style;
    QList<EnteteRecuSpan> spans; // drawn instead of `text` when one is not blank
    QString column = QStringLiteral("center"); // "left", "center", "right" or "full"

    // The style keys stand beside "id" and "text" in the line's own object.
    static EnteteRecuFreeLine fromMap(const QVariantMap &map, const QString &defaultColumn,
                                      const QString &fallbackId);
    static EnteteRecuFreeLine fromJson(const QJsonObject &json, const QString &defaultColumn,
                                       const QString &fallbackId);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    struct Changes
    {
        std::optional<QString> text;
        std::optional<EnteteRecuLineStyle> style;
        std::optional<QList<EnteteRecuSpan>> spans;
        std::optional<QString> column; // normalised, the current column as fallback
    };
    // The id never changes.
    EnteteRecuFreeLine copyWith(const Changes &changes) const;

    // A zone added in the header editor: the column's side as alignment
    // ("center" for center and full), 8 pt on the left, 10 full width, 11
    // otherwise, black, bold.
    static EnteteRecuFreeLine newZone(const QString &id, const QString &column, const QString &text);

    // At least one span has a text that is not blank.
    bool hasSpans() const;

    // The column name lower-cased and trimmed when it is one of the four,
    // else `fallback`.
    static QString normalizeColumn(const std::optional<QString> &column,
                                   const QString &fallback = QStringLiteral("center"));

    bool operator==(const EnteteRecuFreeLine &) const = default;
};

} // namespace app
