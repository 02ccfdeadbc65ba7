/*
 * Reads the head-count and chart colour of a class from a map or JSON and writes them back.
 * Reading sends the colour text through parseColor and falls back on defaultColor with a warning;
 * writing formats it with colorText. The JSON methods convert and leave the work to the map ones.
 */
#include "app/data/models/students_by_class.h"

#include "app/utils/json_reader.h"

#include <QDebug>
#include <QRegularExpression>

namespace app {

using namespace app::json;

QColor StudentsByClass::defaultColor()
{
    return QColor(0x34, 0x98, 0xDB);
}

std::optional<QColor> StudentsByClass::parseColor(const QString &text)
{
    QString hex;
    // Six digits, or seven characters with the '#', carry no alpha, so full opacity goes in front:
    // "#3498DB" becomes "ff3498DB".
    if (text.size() == 6 || text.size() == 7)
        hex = QStringLiteral("ff");
    const int hash = text.indexOf(QLatin1Char('#'));
    hex += hash < 0 ? text : QString(text).remove(hash, 1);
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]+$"));
    // A quint64 holds at most 16 hexadecimal digits. The pattern wants at least one, so an empty
    // text or a lone "#" gives none.
    if (!hexDigits.match(hex).hasMatch() || hex.size() > 16)
        return std::nullopt;
    bool ok = false;
    const quint64 value = hex.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(QRgb(quint32(value & 0xFFFFFFFFULL)));
}

QString StudentsByClass::colorText(const QColor &color)
{
    // Alpha is dropped, and padding restores leading zeros: pure blue prints as "ff", then becomes
    // "0000FF".
    return QLatin1Char('#') + QString::number(color.rgb() & 0xFFFFFF, 16).rightJustified(6, QLatin1Char('0')).toUpper();
}

StudentsByClass StudentsByClass::fromMap(const QVariantMap &map)
{
    StudentsByClass s;
    s.className = textOr(firstOf(map, {"class_name", "classe"}));
    // The json:: prefix is needed because the member count hides the function of that name.
    s.count = json::count(firstOf(map, {"count", "total"}));
    const QString colorText = textOr(at(map, QStringLiteral("color")), QStringLiteral("#3498DB"));
    if (const auto c = parseColor(colorText)) {
        s.color = *c;
    } else {
        qWarning().noquote() << QStringLiteral("Couleur invalide pour la classe %1 : %2").arg(s.className, colorText);
        s.color = defaultColor();
    }
    return s;
}

StudentsByClass StudentsByClass::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap StudentsByClass::toMap() const
{
    return {{QStringLiteral("class_name"), className},
            {QStringLiteral("count"), qlonglong(count)},
            {QStringLiteral("color"), colorText(color)}};
}

QJsonObject StudentsByClass::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
