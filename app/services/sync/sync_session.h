#pragma once

#include <QObject>

#include <optional>

namespace app {

// What a run needs of the session: whether someone is signed in, the
// session epoch and establishment a run is fenced by, and word when either
// ends. JwtSyncSession gives the session service's view; tests give theirs.
class SyncSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SyncSession() override = default;

    virtual bool signedIn() const = 0;
    virtual quint64 sessionEpoch() const = 0;
    virtual std::optional<qint64> instanceId() const = 0;
    // The signed-in user: a run sends only the waiting rows this user wrote
    // (and those of no known author). None: only the latter.
    virtual std::optional<qint64> userId() const { return std::nullopt; }

Q_SIGNALS:
    // Sign-out, or the establishment of the session changed.
    void fenceMoved();
    // Someone signed in, or the session moved to another establishment:
    // a run is due.
    void sessionStarted();
    // Someone signed in.
    void signedInNow();
};

} // namespace app
