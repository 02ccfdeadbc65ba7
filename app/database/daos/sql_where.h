#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace app {

// The conditions of a WHERE clause, joined with AND, and the values they
// bind, in order. Conditions and column names come from code only; every
// value is bound.
class SqlWhere
{
public:
    SqlWhere() = default;

    // A condition with one "?" per value.
    SqlWhere &add(const QString &condition, const QVariantList &values = {});
    SqlWhere &equals(const QString &column, const QVariant &value);
    SqlWhere &equalsIfSet(const QString &column, const std::optional<qint64> &value);
    // Text filters apply only when not empty.
    SqlWhere &equalsIfSet(const QString &column, const std::optional<QString> &value);
    SqlWhere &in(const QString &column, const QList<qint64> &ids);

    bool isEmpty() const { return m_conditions.isEmpty(); }
    QString text() const;
    const QVariantList &values() const { return m_values; }

private:
    QStringList m_conditions;
    QVariantList m_values;
};

} // namespace app
