#pragma once

#include "app/services/sync/sync_session.h"

#include <QPointer>

#include <functional>

namespace app {

class JwtApiService;

// The session service as a run sees it, looked up at each use (start-up
// registers the sync service after it).
class JwtSyncSession : public SyncSession {
    Q_OBJECT
public:
    explicit JwtSyncSession(std::function<JwtApiService *()> find, QObject *parent = nullptr);

    bool signedIn() const override;
    quint64 sessionEpoch() const override;
    std::optional<qint64> instanceId() const override;
    std::optional<qint64> userId() const override;

private:
    JwtApiService *session() const;

    std::function<JwtApiService *()> m_find;
    mutable QPointer<JwtApiService> m_watched;
};

} // namespace app
