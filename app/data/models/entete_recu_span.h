#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace app {

// One coloured run of text inside a free line of a receipt header.
struct EnteteRecuSpan
{
    QString text;
    QString color = QStringLiteral("#000000");
    bool bold = false;
    bool italic = false;

    static EnteteRecuSpan fromMap(const QVariantMap &map);
    static EnteteRecuSpan fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // The motto "Travail-Justice-Solidarité" in three italic runs, red,
    // yellow and green.
    static QList<EnteteRecuSpan> mottoSpans();

    // The colour read from `color`, opaque black when it cannot be read.
    QColor displayColor() const;

    bool operator==(const EnteteRecuSpan &) const = default;
};

} // namespace app
