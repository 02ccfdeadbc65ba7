#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The head-count of one class, with its chart colour.
struct StudentsByClass
{
    QString className;
    qint64 count = 0;
    QColor color = defaultColor();

    // A colour that is not hexadecimal is logged and replaced by the
    // default one; it no longer makes the whole statistics unreadable.
    static StudentsByClass fromMap(const QVariantMap &map);
    static StudentsByClass fromJson(const QJsonObject &json);
    QVariantMap toMap() const; // the colour as "#RRGGBB"
    QJsonObject toJson() const;

    static QColor defaultColor(); // #3498DB
    // "#RRGGBB" or "#AARRGGBB"; 3 or 4 digits are read as ARGB without the
    // full-opacity prefix. None when not hexadecimal.
    static std::optional<QColor> parseColor(const QString &text);
    static QString colorText(const QColor &color);
};

} // namespace app
