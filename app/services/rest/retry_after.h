#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace app {

struct HttpResponse;

// How long a 429 answer asks the client to wait, from the "Retry-After"
// header (seconds or an HTTP date) or the body's "retry_after". Capped so
// that a wrong or hostile value never makes anything wait for hours.
struct RetryAfter {
    static constexpr int kMaxSeconds = 300;

    // Seconds in [0, kMaxSeconds]; none when the answer names no readable delay.
    static std::optional<int> seconds(const HttpResponse &response,
                                      const QDateTime &now = QDateTime::currentDateTimeUtc());
    // What a screen says to a 429: the delay in seconds when it is at least
    // one, else "a few moments".
    static QString waitMessage(std::optional<int> seconds);
};

} // namespace app
