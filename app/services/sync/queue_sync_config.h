#pragma once

#include "app/services/http/http_request.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace app {

class PendingQueueTable;

// How one queue of pending operations goes to the back end: each in the
// order it was queued, judged by the one refusal rule (classifyPush).
struct QueueSyncConfig
{
    // Step key: status "pushing_<key>", the console lines' key and the
    // failure log's category.
    QString key;
    QString label; // "notes", for the console lines
    const PendingQueueTable *queue = nullptr;
    // Where an operation goes when `plan` is absent: POST of its payload
    // with its client_uuid.
    QString resource;
    // The request of one queued row ("payload" holds its payload decoded);
    // none leaves it queued for a later run.
    std::function<QCoro::Task<std::optional<HttpRequest>>(QVariantMap row)> plan;
    // After the back end took an operation (its answer's data): the local
    // copies follow.
    std::function<QCoro::Task<void>(QVariantMap row, QJsonValue data)> accepted;
    // After a refusal for good: what the screens showed is undone.
    std::function<QCoro::Task<void>(QVariantMap row)> refused;
};

} // namespace app
