/*
 * Rows are described through chained calls that fill an id key and a field list, then checked
 * without being changed. problemOfRows walks an array and hands its items to problemOf, which
 * checks the object form, the id, then the fields in declaration order. The first problem found
 * ends the check and comes back as a French text; an empty optional means the rows fit.
 */
#include "app/utils/row_shape.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace app {

namespace {

// 2^53: above it a JSON number no longer holds every whole number.
constexpr double kLargestWhole = 9007199254740992.0;

bool wholeText(const QString &text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

bool decimalText(const QString &text)
{
    // A comma counts as the decimal point, so "12,5" reads as 12.5, while "1,234.5" becomes
    // "1.234.5" and is refused.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

QJsonValue valueOf(const QJsonObject &row, const RowShape::Field &field)
{
    // An explicit null counts as absent, so the aliases are tried in order until one holds a
    // value; if none does, the last null or undefined value is returned.
    QJsonValue value = row.value(field.key);
    for (qsizetype i = 0; (value.isUndefined() || value.isNull()) && i < field.aliases.size(); ++i)
        value = row.value(field.aliases.at(i));
    return value;
}

} // namespace

RowShape &RowShape::id(QString key)
{
    m_idKey = std::move(key);
    return *this;
}

RowShape &RowShape::withoutId()
{
    m_idKey.clear();
    return *this;
}

RowShape &RowShape::field(QString key, Kind kind, bool required, QStringList aliases)
{
    m_fields.append(Field{std::move(key), std::move(aliases), kind, required});
    return *this;
}

bool RowShape::isServerId(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The upper bound keeps ids exact in a double; 12.5 fails because its floor is 12.
        return std::isfinite(d) && d == std::floor(d) && d > 0 && d <= kLargestWhole;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok && n > 0;
    }
    return false;
}

bool RowShape::fits(const QJsonValue &value, Kind kind)
{
    // Absence is not a type error here; problemOf has tested required fields before calling.
    if (value.isNull() || value.isUndefined())
        return true;
    switch (kind) {
    case Kind::Any:
        return true;
    case Kind::Text:
        // A number where a text is due is how swapped fields show.
        return value.isString();
    case Kind::Integer:
        if (value.isDouble()) {
            const double d = value.toDouble();
            return std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= kLargestWhole;
        }
        return value.isString() && wholeText(value.toString());
    case Kind::Decimal:
        if (value.isDouble())
            return std::isfinite(value.toDouble());
        return value.isString() && decimalText(value.toString());
    case Kind::Flag:
        if (value.isBool())
            return true;
        if (value.isDouble())
            return value.toDouble() == 0 || value.toDouble() == 1;
        if (value.isString()) {
            const QString t = value.toString().trimmed().toLower();
            return t == QLatin1String("0") || t == QLatin1String("1") || t == QLatin1String("true") ||
                   t == QLatin1String("false");
        }
        return false;
    case Kind::Date:
        // The readers take many written forms of a date; a date is text.
        return value.isString();
    }
    return false;
}

std::optional<QString> RowShape::problemOf(const QJsonValue &row, int index) const
{
    const QString where = QStringLiteral("ligne %1").arg(index);
    if (!row.isObject())
        return where + QStringLiteral(" : pas un objet");
    const QJsonObject object = row.toObject();
    if (needsId() && !isServerId(object.value(m_idKey)))
        return where + QStringLiteral(" : %1 absent ou invalide").arg(m_idKey);
    for (const Field &field : m_fields) {
        const QJsonValue value = valueOf(object, field);
        // A blank text counts as absent for a required field. An optional Integer holding "" gets
        // past this test but fails in fits, since an empty text has no number.
        if (field.required && (value.isUndefined() || value.isNull() ||
                               (value.isString() && value.toString().trimmed().isEmpty())))
            return where + QStringLiteral(" : %1 absent").arg(field.key);
        if (!fits(value, field.kind))
            return where + QStringLiteral(" : %1 d'un type inattendu").arg(field.key);
    }
    return std::nullopt;
}

std::optional<QString> RowShape::problemOfRows(const QJsonValue &rows) const
{
    if (!rows.isArray())
        return QStringLiteral("data n'est pas une liste");
    const QJsonArray items = rows.toArray();
    // An empty array has no problem; item 0 is reported as "ligne 1".
    for (qsizetype i = 0; i < items.size(); ++i)
        if (auto problem = problemOf(items.at(i), int(i) + 1))
            return problem;
    return std::nullopt;
}

} // namespace app
