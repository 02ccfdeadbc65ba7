#pragma once

#include "app/services/sync/table_sync_config.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QStringList>

// Small builders shared by the step families: the requests of a pending row
// and the texts of the failure log.
namespace app::syncplans {

using Planner = std::function<std::optional<PushPlan>(const QVariantMap &row, PushKind kind)>;

// The push-then-refresh shape of a table: pending deletions and changes
// (rows in "pending" only), then its list in pages of 100, read to the end
// and reconciled. A failure ends the step; with a module it enters the
// failure log.
TableSyncConfig pushThenRefresh(const QString &key, const QString &resource, const QString &label,
                                const SyncedTable *table,
                                std::function<QCoro::Task<void>(QJsonObject, bool)> store, const QString &operation,
                                const QString &module, const QString &successLine);

// A plan hook from a plain function.
std::function<QCoro::Task<std::optional<PushPlan>>(QVariantMap, PushKind)> planned(Planner planner);

// DELETE <resource>/<id>, PUT <resource>/<id> with the body, or POST
// <resource> with the body, as the pass asks.
// A column of a row as text.
QString columnText(const QVariantMap &row, const char *column);

PushPlan jsonPlan(PushKind kind, const QString &resource, qint64 id, const QJsonObject &body, const QString &label);

// The named columns of a row (null ones as null).
QJsonObject columns(const QVariantMap &row, const QStringList &names);

// The back end's answer to a push, with the row's establishment when the
// answer leaves it out.
QJsonObject withRowInstance(const QVariantMap &row, QJsonObject data);

// "Suppression <name>", "Mise à jour <name>" or "Création <name>".
QString actionLabel(PushKind kind, const QString &name);

// An amount taken to the nearest whole franc, halves away from zero; none
// counts as 0.
QString amountText(const QVariant &amount);

// The row's id, 0 when absent or not a whole number.
qint64 rowId(const QVariantMap &row);

} // namespace app::syncplans
