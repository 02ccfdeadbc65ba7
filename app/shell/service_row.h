#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace app {

// One row of the start-up's service phase: constructs, starts and registers
// one long-lived service. A row whose type is registered already is skipped.
struct ServiceRow {
    QString typeName;
    // Empty: the row has no is-registered test and always runs.
    std::function<bool()> isRegistered;
    // A skipped silent row writes no line.
    bool silent = false;
    std::function<QCoro::Task<>()> run;
    // Runs after the row failed and its line was written.
    std::function<void()> afterFailure;
    // The row of another feature this one runs right after ("JwtApiService");
    // empty: in feature order.
    QString after;
};

} // namespace app
