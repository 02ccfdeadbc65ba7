#pragma once

#include "engine/method_channel.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace app {

// Calls a method on a plug-in channel on behalf of an owner object. The
// caller is resumed only while the owner lives, so that a late answer never
// reaches a service that is gone. No value: no answer within the time-out.
class ChannelInvoker {
public:
    static QCoro::Task<std::optional<engine::MethodResponse>>
    invoke(QObject *owner, engine::Messenger *messenger, const QString &channel, const QString &method,
           const QVariant &arguments = {}, std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));
};

} // namespace app
