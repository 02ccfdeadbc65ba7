#pragma once

#include <QDateTime>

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
};

} // namespace app
