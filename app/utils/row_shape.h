#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// What a row of a back-end list must look like before any of it is stored:
// an object, with its id (a whole number above 0), its required fields, and
// every declared field that is present holding a value of its type. The
// records' lenient readers turn a wrong value into something plausible (a
// number into a name, a missing id into 0); this check keeps such a row out.
class RowShape
{
public:
    enum class Kind { Text, Integer, Decimal, Flag, Date, Any };
    struct Field
    {
        QString key;
        QStringList aliases;
        Kind kind = Kind::Any;
        bool required = false;
    };

    // The id column ("id"); rows without one are refused unless `withoutId`.
    RowShape &id(QString key);
    RowShape &withoutId();
    RowShape &field(QString key, Kind kind, bool required = false, QStringList aliases = {});
    RowShape &text(QString key, bool required = false, QStringList aliases = {})
    {
        return field(std::move(key), Kind::Text, required, std::move(aliases));
    }
    RowShape &integer(QString key, bool required = false, QStringList aliases = {})
    {
        return field(std::move(key), Kind::Integer, required, std::move(aliases));
    }

    const QList<Field> &fields() const { return m_fields; }
    bool needsId() const { return !m_idKey.isEmpty(); }

    // What is wrong with one row, in words ("ligne 3 : id absent"); none
    // when it fits. `index` counts from 1.
    std::optional<QString> problemOf(const QJsonValue &row, int index) const;
    // The first row of `rows` that does not fit; none when every one fits.
    std::optional<QString> problemOfRows(const QJsonValue &rows) const;

    // Whether one value is of `kind` (null is; a required field checks
    // presence apart).
    static bool fits(const QJsonValue &value, Kind kind);
    // A whole number above 0, as a number or its text.
    static bool isServerId(const QJsonValue &value);

private:
    QString m_idKey = QStringLiteral("id");
    QList<Field> m_fields;
};

} // namespace app
