#pragma once

#include "app/database/daos/waiting_author.h"

#include <QtGlobal>

#include <memory>
#include <optional>

namespace app {

// Thrown where a wait ends under a fallen fence; deliberately not a
// std::exception, so the per-row handlers of the steps let it through to
// the run.
struct SyncCancelled
{
};

// What a run is bound to, taken when it starts: the establishment, the
// signed-in user (whose waiting rows it sends) and the session epoch. The service cancels it on sign-out or a change of
// establishment; a step checks it after each wait on the network, before it
// stores anything, so nothing fetched for an ended session lands locally.
class SyncFence
{
public:
    SyncFence() = default;
    SyncFence(std::optional<qint64> instanceId, quint64 sessionEpoch, std::optional<qint64> userId = std::nullopt)
        : m_instanceId(instanceId)
        , m_userId(userId)
        , m_sessionEpoch(sessionEpoch)
        , m_cancelled(std::make_shared<bool>(false))
    {
    }

    std::optional<qint64> instanceId() const { return m_instanceId; }
    // The run's user: the push lists hold only the rows this user may send
    // (WaitingAuthor::sendableBy).
    std::optional<qint64> userId() const { return m_userId; }
    WaitingAuthor sendable() const { return WaitingAuthor::sendableBy(m_userId); }
    quint64 sessionEpoch() const { return m_sessionEpoch; }
    // A default fence belongs to no run and is never valid.
    bool stillValid() const { return m_cancelled && !*m_cancelled; }
    void ensureValid() const
    {
        if (!stillValid())
            throw SyncCancelled{};
    }
    // Shared by every copy, so steps holding one see it.
    void cancel() const
    {
        if (m_cancelled)
            *m_cancelled = true;
    }

private:
    std::optional<qint64> m_instanceId;
    std::optional<qint64> m_userId;
    quint64 m_sessionEpoch = 0;
    std::shared_ptr<bool> m_cancelled;
};

} // namespace app
