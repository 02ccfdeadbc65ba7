#pragma once

#include "app/utils/json_reader.h"
#include "app/utils/precise_date_time.h"
#include "app/utils/row_shape.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace app {

// How one record travels: a table of its fields (JSON key and the older
// keys it may come under, the local column, the value type, the lenient
// reading rule) from which reading and writing the JSON map and the local
// row are driven, so a record states each field once.
template<class R>
class RecordFields
{
public:
    template<class V>
    using Rule = V (*)(const QVariant &);

    struct Options
    {
        // Older keys the back end may send instead; read when the key is absent.
        QStringList aliases;
        // The local column; empty: the JSON key. "-": not stored in a row.
        QString column;
        // Left out of the JSON map (kept in the row).
        bool rowOnly = false;
        // Left out of the row (kept in the JSON map).
        bool jsonOnly = false;
        // A back-end row without it (or with it blank) is refused whole.
        bool required = false;
        // The kind of value the back end sends when the member's type does
        // not say it (an establishment id kept as text, sent as a number).
        std::optional<RowShape::Kind> sentAs;
    };

    // A field whose value type has a default rule (see `defaultRule`).
    template<class V>
    RecordFields &field(const char *key, V R::*member, Options options = {})
    {
        return field(key, member, defaultRule<V>(), std::move(options));
    }
    // A field with its own reading rule.
    template<class V>
    RecordFields &field(const char *key, V R::*member, Rule<V> rule, Options options = {})
    {
        Field f;
        f.key = QString::fromLatin1(key);
        f.aliases = options.aliases;
        f.column = options.column.isEmpty() ? f.key : options.column;
        f.inJson = !options.rowOnly;
        f.inRow = !options.jsonOnly && f.column != QLatin1String("-");
        f.kind = options.sentAs.value_or(kindOf<V>());
        f.required = options.required;
        f.read = [member, rule](R &record, const QVariant &value) { record.*member = rule(value); };
        f.writeMap = [member](const R &record) { return mapValue(record.*member); };
        f.writeRow = [member](const R &record) { return rowValue(record.*member); };
        m_fields.append(std::move(f));
        return *this;
    }

    R fromMap(const QVariantMap &map) const
    {
        R record{};
        for (const Field &f : m_fields) {
            if (!f.inJson)
                continue;
            QVariant value = json::at(map, f.key);
            for (qsizetype i = 0; json::isNone(value) && i < f.aliases.size(); ++i)
                value = json::at(map, f.aliases.at(i));
            f.read(record, value);
        }
        return record;
    }
    R fromJson(const QJsonObject &object) const { return fromMap(json::toVariantMap(object)); }
    R fromRow(const QVariantMap &row) const
    {
        R record{};
        for (const Field &f : m_fields)
            if (f.inRow)
                f.read(record, row.value(f.column));
        return record;
    }
    QVariantMap toMap(const R &record) const
    {
        QVariantMap map;
        for (const Field &f : m_fields)
            if (f.inJson)
                map.insert(f.key, f.writeMap(record));
        return map;
    }
    QJsonObject toJson(const R &record) const { return json::toJsonObject(toMap(record)); }
    QVariantMap toRow(const R &record) const
    {
        QVariantMap row;
        for (const Field &f : m_fields)
            if (f.inRow)
                row.insert(f.column, f.writeRow(record));
        return row;
    }
    // What a back-end row of this record must look like (see RowShape):
    // every JSON field of its declared type, the required ones present.
    RowShape shape() const
    {
        RowShape out;
        for (const Field &f : m_fields)
            if (f.inJson && f.key != QLatin1String("id"))
                out.field(f.key, f.kind, f.required, f.aliases);
        return out;
    }
    QStringList columns() const
    {
        QStringList names;
        for (const Field &f : m_fields)
            if (f.inRow)
                names << f.column;
        return names;
    }

    // The rule a value type reads with unless the field names another:
    // texts as text (none for an optional), whole numbers and decimals
    // leniently, flags as 1/true/"1"/"true", dates as ISO text (now, with a
    // logged message, when a required one does not read).
    template<class V>
    static Rule<V> defaultRule()
    {
        if constexpr (std::is_same_v<V, QString>)
            return [](const QVariant &v) { return json::textOr(v); };
        else if constexpr (std::is_same_v<V, std::optional<QString>>)
            return [](const QVariant &v) { return json::text(v); };
        else if constexpr (std::is_same_v<V, std::optional<qint64>>)
            return [](const QVariant &v) { return json::integerOrText(v); };
        else if constexpr (std::is_same_v<V, qint64>)
            return [](const QVariant &v) { return json::integerOrText(v).value_or(0); };
        else if constexpr (std::is_same_v<V, int>)
            return [](const QVariant &v) { return int(json::integerOrText(v).value_or(0)); };
        else if constexpr (std::is_same_v<V, std::optional<double>>)
            return [](const QVariant &v) { return json::decimal(v); };
        else if constexpr (std::is_same_v<V, double>)
            return [](const QVariant &v) { return json::decimalOr(v, 0.0); };
        else if constexpr (std::is_same_v<V, bool>)
            return [](const QVariant &v) { return json::flagOneOrText(v); };
        else if constexpr (std::is_same_v<V, std::optional<bool>>)
            return [](const QVariant &v) { return json::triState(v); };
        else if constexpr (std::is_same_v<V, PreciseDateTime>)
            return [](const QVariant &v) { return json::dateOrNowLogged(v); };
        else if constexpr (std::is_same_v<V, std::optional<PreciseDateTime>>)
            return [](const QVariant &v) { return json::date(v); };
        else
            static_assert(sizeof(V) == 0, "no default reading rule for this type: name one");
    }

private:
    struct Field
    {
        QString key;
        QStringList aliases;
        QString column;
        bool inJson = true;
        bool inRow = true;
        RowShape::Kind kind = RowShape::Kind::Any;
        bool required = false;
        std::function<void(R &, const QVariant &)> read;
        std::function<QVariant(const R &)> writeMap;
        std::function<QVariant(const R &)> writeRow;
    };

    template<class V>
    static RowShape::Kind kindOf()
    {
        if constexpr (std::is_same_v<V, QString> || std::is_same_v<V, std::optional<QString>>)
            return RowShape::Kind::Text;
        else if constexpr (std::is_same_v<V, qint64> || std::is_same_v<V, int> || std::is_same_v<V, std::optional<qint64>>)
            return RowShape::Kind::Integer;
        else if constexpr (std::is_same_v<V, double> || std::is_same_v<V, std::optional<double>>)
            return RowShape::Kind::Decimal;
        else if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, std::optional<bool>>)
            return RowShape::Kind::Flag;
        else if constexpr (std::is_same_v<V, PreciseDateTime> || std::is_same_v<V, std::optional<PreciseDateTime>>)
            return RowShape::Kind::Date;
        else
            return RowShape::Kind::Any;
    }

    template<class V>
    static QVariant mapValue(const V &value)
    {
        if constexpr (std::is_same_v<V, PreciseDateTime>)
            return value.toIso();
        else if constexpr (std::is_same_v<V, std::optional<PreciseDateTime>>)
            return json::isoOrNull(value);
        else if constexpr (std::is_same_v<V, std::optional<QString>> || std::is_same_v<V, std::optional<qint64>> ||
                           std::is_same_v<V, std::optional<double>> || std::is_same_v<V, std::optional<bool>>)
            return json::orNull(value);
        else
            return QVariant::fromValue(value);
    }
    // Flags are stored as 0 or 1.
    template<class V>
    static QVariant rowValue(const V &value)
    {
        if constexpr (std::is_same_v<V, bool>)
            return value ? 1 : 0;
        else if constexpr (std::is_same_v<V, std::optional<bool>>)
            return value ? QVariant(*value ? 1 : 0) : QVariant();
        else
            return mapValue(value);
    }

    QList<Field> m_fields;
};

} // namespace app
