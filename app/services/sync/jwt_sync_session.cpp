#include "app/services/sync/jwt_sync_session.h"

#include "app/services/session/jwt_api_service.h"

namespace app {

JwtSyncSession::JwtSyncSession(std::function<JwtApiService *()> find, QObject *parent)
    : SyncSession(parent)
    , m_find(std::move(find))
{
}

JwtApiService *JwtSyncSession::session() const
{
    JwtApiService *found = m_find ? m_find() : nullptr;
    // Watched from the first look, which a run start always is.
    if (found && found != m_watched) {
        if (m_watched)
            QObject::disconnect(m_watched, nullptr, this, nullptr);
        m_watched = found;
        auto *self = const_cast<JwtSyncSession *>(this);
        connect(found, &JwtApiService::sessionEnded, self, &SyncSession::fenceMoved);
        connect(found, &JwtApiService::establishmentChanged, self, &SyncSession::fenceMoved);
        connect(found, &JwtApiService::loggedInChanged, self, [self](bool loggedIn) {
            if (loggedIn)
                Q_EMIT self->sessionStarted();
        });
        connect(found, &JwtApiService::establishmentChanged, self, [self]() {
            if (self->signedIn() && self->instanceId())
                Q_EMIT self->sessionStarted();
        });
        connect(found, &JwtApiService::signedIn, self, &SyncSession::signedInNow);
    }
    return found;
}

bool JwtSyncSession::signedIn() const
{
    const JwtApiService *s = session();
    return s && s->isLoggedIn();
}

quint64 JwtSyncSession::sessionEpoch() const
{
    const JwtApiService *s = session();
    return s ? s->sessionEpoch() : 0;
}

std::optional<qint64> JwtSyncSession::instanceId() const
{
    const JwtApiService *s = session();
    return s ? s->signedInUserInstanceId() : std::nullopt;
}

std::optional<qint64> JwtSyncSession::userId() const
{
    const JwtApiService *s = session();
    return s ? s->signedInUserId() : std::nullopt;
}

} // namespace app
