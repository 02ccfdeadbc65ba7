#pragma once

#include "app/services/http/http_request.h"

#include <chrono>

namespace app {

// What one feature service chooses for its REST client.
struct RestPolicy {
    // What makes the service's online gate true.
    enum class OnlineGate {
        // A connectivity service is registered and says the back end can be used.
        RemoteApiUsable,
        // The same, but true when no connectivity service is registered.
        RemoteApiUsableOrUnknown,
        // Only the network flag.
        NetworkFlag,
    };
    // Which failures send an operation down its local path.
    enum class NetworkFailures {
        // Connection error and the three time-outs.
        ConnectionKinds,
        // Also the unclassified kind.
        ConnectionKindsAndUnknown,
        // Any error that carries no answer.
        AnyWithoutAnswer,
    };
    // What the client reports to the connectivity service.
    enum class Reachability {
        None,
        // Answers mark the back end reachable.
        AnswersOnly,
        // Answers mark it reachable, network failures unreachable.
        AnswersAndFailures,
    };

    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds receiveTimeout{30000};
    AcceptPolicy accept = AcceptPolicy::Only2xx;
    OnlineGate onlineGate = OnlineGate::RemoteApiUsable;
    NetworkFailures networkFailures = NetworkFailures::ConnectionKinds;
    Reachability reachability = Reachability::None;
    // A 401 answer refreshes the token once and sends the request again.
    bool refreshOn401 = true;
    // Refresh only when a token is stored at all.
    bool refreshOnlyWithStoredToken = false;
};

} // namespace app
