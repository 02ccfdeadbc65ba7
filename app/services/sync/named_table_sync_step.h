#pragma once

#include "app/services/sync/structure_sync_support.h"
#include "app/services/sync/sync_log_texts.h"

#include <QJsonObject>

#include <functional>

namespace app {

class SyncedTable;

// Groups and subjects: a table of named rows of the establishment. Pull
// first (online and signed in only; pulled rows pass the conflict rule),
// then deletions and changes; an update answered 404 becomes a create, and
// for groups a create refused because the name is taken links the local row
// to the back end's row of that name.
class NamedTableSyncStep
{
public:
    // Console lines of this family's own rows; "%1", "%2" as noted. The
    // lines every step prints come from SyncLogTexts.
    struct Texts
    {
        QString pullOffline, pullNoToken;
        QString parseError;                         // %1 error
        QString localDeleted, deleted, deleteError; // %1 id; %1 id; %1 error
        QString updated, waiting, absent;           // %1 nom %2 id; %1 nom; %1 nom %2 id
        QString updateFailed, rowError;             // %1 nom %2 message; %1 nom %2 error
        QString created, createWaiting, createFailed; // %1 nom %2 old id; %1 nom; %1 nom %2 message
        QString linking, linked;                    // %1 nom; %1 nom %2 server id
    };
    struct Config
    {
        QString key;      // "groupes": status values and failure-log category
        QString label;    // "matières": the console's plural
        QString resource; // "/groupes"
        const SyncedTable *table = nullptr;
        std::function<QCoro::Task<void>(QJsonObject json, bool fromServer)> store;
        // The synchronous write of the back end's answer to a push.
        StructureSyncSupport::WriteJson write;
        bool linkByName = false;
        Texts texts;
    };

    NamedTableSyncStep(StructureSyncSupport &support, Config config);

    const Config &config() const { return m_config; }
    // Stops the run on an escaping failure.
    QCoro::Task<void> run();
    QCoro::Task<void> pull();
    QCoro::Task<void> push();
    // The back end's row whose name, trimmed and in lower case, is `nom`
    // trimmed and in lower case; an empty object when none or on failure.
    QCoro::Task<QJsonObject> findServerRowByNom(QString nom);

private:
    QCoro::Task<void> pushDeletion(QVariantMap row);
    QCoro::Task<void> pushChange(QVariantMap row);
    QCoro::Task<void> createOrLink(QVariantMap row, qint64 localId);
    QCoro::Task<void> adopt(QVariantMap row, qint64 localId, QJsonObject server);
    QString logLine(SyncLogEvent event) const { return SyncLogTexts::line(event, m_config.key, m_config.label); }
    static bool nameTaken(const StructureSyncSupport::Answer &answer);

    StructureSyncSupport &m_support;
    Config m_config;
    // The run's fence, taken when the step starts.
    SyncFence m_fence;
};

} // namespace app
