#pragma once

// Waiting for events instead of for time. A loaded machine can take seconds
// where a quiet one takes milliseconds, so every wait here is on a condition
// with a generous limit; a test that resets a counter does it at a point
// where nothing started before is still on its way.
#include "app/services/http/http_transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <algorithm>
#include <functional>

namespace testsupport {

// Long enough for two busy cores; a condition that holds ends the wait at
// once.
inline constexpr int kSettleMs = 20000;

// How many requests of the process's one transport wait for their answer
// (an answer that came has been handed to its caller).
inline int runningRequests()
{
    const auto replies = app::HttpTransport::sharedManager()->findChildren<QNetworkReply *>();
    return int(std::count_if(replies.begin(), replies.end(), [](const QNetworkReply *reply) { return reply->isRunning(); }));
}

inline bool networkIdle()
{
    return runningRequests() == 0;
}

// Runs the event loop until `done` holds and no request is in flight.
inline bool settleUntil(const std::function<bool()> &done, int timeoutMs = kSettleMs)
{
    return QTest::qWaitFor([&done]() { return networkIdle() && (!done || done()); }, timeoutMs);
}

// Runs the event loop until no request is in flight.
inline bool settleNetwork(int timeoutMs = kSettleMs)
{
    return settleUntil({}, timeoutMs);
}

} // namespace testsupport
