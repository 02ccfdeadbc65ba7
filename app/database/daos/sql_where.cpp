/*
 * Collects SQL conditions and their bound values side by side, so that the marks in the joined
 * text meet the values in the same order.
 */
#include "app/database/daos/sql_where.h"

#include "app/database/daos/dao_values.h"

namespace app {

SqlWhere &SqlWhere::add(const QString &condition, const QVariantList &values)
{
    m_conditions << condition;
    m_values.append(values);
    return *this;
}

SqlWhere &SqlWhere::equals(const QString &column, const QVariant &value)
{
    return add(column + QStringLiteral(" = ?"), {value});
}

SqlWhere &SqlWhere::equalsIfSet(const QString &column, const std::optional<qint64> &value)
{
    // An absent filter adds nothing and the chain goes on.
    return value ? equals(column, *value) : *this;
}

SqlWhere &SqlWhere::equalsIfSet(const QString &column, const std::optional<QString> &value)
{
    // An empty string counts as no filter, so it never asks for rows whose column is empty.
    return value && !value->isEmpty() ? equals(column, *value) : *this;
}

SqlWhere &SqlWhere::in(const QString &column, const QList<qint64> &ids)
{
    QVariantList values;
    for (qint64 id : ids)
        values << id;
    return add(QStringLiteral("%1 IN (%2)").arg(column, daovalues::placeholders(ids.size())), values);
}

QString SqlWhere::text() const
{
    return m_conditions.join(QStringLiteral(" AND "));
}

} // namespace app
