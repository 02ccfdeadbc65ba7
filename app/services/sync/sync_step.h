#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace app {

class AppDatabase;
class SyncRestClient;
class SyncService;

// One step of a run.
struct SyncStep
{
    QString name; // "syncClasses"
    std::function<QCoro::Task<void>()> run;
};

// What the steps of a run share: the service (status, progress, failure
// log), the engine's REST client and the local database.
struct SyncStepContext
{
    SyncService &service;
    SyncRestClient &client;
    AppDatabase &database;
};

// A family of steps that owns the data-access objects it works on. The
// service puts every family's steps into the one run order.
class SyncStepGroup
{
public:
    virtual ~SyncStepGroup() = default;
    virtual QList<SyncStep> steps() = 0;
};

} // namespace app
