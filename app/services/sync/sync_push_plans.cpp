/*
 * Shared building blocks for describing how local rows are sent to the back end. pushThenRefresh
 * fills a table's configuration, and planned adapts a synchronous planner to the asynchronous
 * signature. The other functions help a planner turn a row map into paths, JSON bodies and labels,
 * reading absent columns as null, empty or zero.
 */
#include "app/services/sync/sync_push_plans.h"

#include "app/database/daos/dao_values.h"

#include <cmath>

namespace app::syncplans {

namespace {

// Wraps a plan that is already computed in a task that finishes without waiting. The plan is taken
// by value so that the coroutine frame owns it.
QCoro::Task<std::optional<PushPlan>> ready(std::optional<PushPlan> plan)
{
    co_return plan;
}

} // namespace

TableSyncConfig pushThenRefresh(const QString &key, const QString &resource, const QString &label,
                                const SyncedTable *table,
                                std::function<QCoro::Task<void>(QJsonObject, bool)> store, const QString &operation,
                                const QString &module, const QString &successLine)
{
    TableSyncConfig c;
    c.key = key;
    c.resource = resource;
    c.label = label;
    c.table = table;
    c.store = std::move(store);
    c.refresh = {TableSyncConfig::Refresh{}};
    c.operation = operation;
    c.module = module;
    // Failures are recorded exactly when a module is named; an empty `module` turns this off.
    c.recordFailures = !module.isEmpty();
    c.successLine = successLine;
    return c;
}

std::function<QCoro::Task<std::optional<PushPlan>>(QVariantMap, PushKind)> planned(Planner planner)
{
    // The planner is copied into the lambda and runs during the call itself, so what it throws
    // comes out there and not at the co_await.
    return [planner](QVariantMap row, PushKind kind) { return ready(planner(row, kind)); };
}

QString columnText(const QVariantMap &row, const char *column)
{
    return row.value(QLatin1String(column)).toString();
}

// For id 42, an update or deletion goes to the resource followed by "/42". A creation goes to the
// bare resource and ignores the id; a deletion ignores the body.
PushPlan jsonPlan(PushKind kind, const QString &resource, qint64 id, const QJsonObject &body, const QString &label)
{
    PushPlan plan;
    plan.label = label;
    const QString path = resource + QLatin1Char('/') + QString::number(id);
    switch (kind) {
    case PushKind::Deletion:
        plan.request = HttpRequest::del(path);
        break;
    case PushKind::Update:
        plan.request = HttpRequest::put(path, body);
        break;
    case PushKind::Creation:
        plan.request = HttpRequest::post(resource, body);
        break;
    }
    return plan;
}

QJsonObject columns(const QVariantMap &row, const QStringList &names)
{
    QJsonObject out;
    for (const QString &key : names) {
        const QVariant value = row.value(key);
        // Each name asked for gets a key in the body, with an explicit JSON null for an absent or
        // null column.
        out.insert(key, value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(value));
    }
    return out;
}

QJsonObject withRowInstance(const QVariantMap &row, QJsonObject data)
{
    const QVariant instanceId = row.value(QStringLiteral("instance_id"));
    const QJsonValue held = data.value(QStringLiteral("instance_id"));
    // A value already in the body wins: with 7 in the row, a null becomes 7 but a 3 stays 3.
    if ((held.isUndefined() || held.isNull()) && !instanceId.isNull())
        data.insert(QStringLiteral("instance_id"), QJsonValue::fromVariant(instanceId));
    return data;
}

QString actionLabel(PushKind kind, const QString &name)
{
    switch (kind) {
    case PushKind::Deletion:
        return QStringLiteral("Suppression ") + name;
    case PushKind::Update:
        return QStringLiteral("Mise à jour ") + name;
    case PushKind::Creation:
        break;
    }
    return QStringLiteral("Création ") + name;
}

QString amountText(const QVariant &amount)
{
    bool ok = false;
    // A decimal comma is accepted: "1250,5" is read as 1250.5 and gives "1251", halves rounding
    // away from zero. A null leaves `ok` false and so ends as "0", like unreadable text.
    const double v = amount.isNull() ? 0.0 : amount.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return QStringLiteral("0");
    return QString::number(qint64(std::llround(v)));
}

// Gives 0 when the id is absent or not an integer.
qint64 rowId(const QVariantMap &row)
{
    return daovalues::integerOrNone(row.value(QStringLiteral("id"))).value_or(0);
}

} // namespace app::syncplans
