#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>

#include <functional>
#include <optional>

namespace app {

class SyncedTable;

// How one table's step departs from the common push/pull pattern. Every
// text here is fixed in code.
struct TableSyncConfig
{
    // Step key: status values are "syncing_<key>", "pulling_<key>",
    // "pushing_<key>"; also the failure log's category.
    QString key;
    QString resource;  // "/classes"
    QString label;     // "classes", for diagnostics
    const SyncedTable *table = nullptr;
    // Writes one server row (synced) through the table's typed DAO; with
    // `fromServer` the conflict rule decides.
    std::function<QCoro::Task<void>(QJsonObject json, bool fromServer)> store;

    bool pullFirst = false;
    int pullPageSize = 50;
    // Extra query items of the pull ("sort_field" ...).
    QList<QPair<QString, QString>> pullQuery;
    bool reconcile = false;
    int reconcilePageSize = 200;
    // An update of a row that never reached the back end becomes a create.
    bool updateAsksLocalOnly = true;
    // Push failures enter the failure log.
    bool recordFailures = false;
    // A failure escaping the step ends the whole run.
    bool stopsRun = false;
    // Progress markers: start, first phase, second phase, end.
    std::optional<std::array<int, 4>> progress;
    // Columns of other tables that hold this table's id: rewritten when the
    // back end gives a row created here another id.
    QList<QPair<QString, QString>> references;
};

template<class Dao, class Record>
QCoro::Task<void> storeServerRecord(const Dao *dao, QJsonObject json, bool fromServer)
{
    co_await dao->insertOrUpdate(Record::fromJson(json), true, fromServer);
}

template<class Dao, class Record>
std::function<QCoro::Task<void>(QJsonObject, bool)> storeWith(const Dao *dao)
{
    return [dao](QJsonObject json, bool fromServer) {
        return storeServerRecord<Dao, Record>(dao, std::move(json), fromServer);
    };
}

} // namespace app
