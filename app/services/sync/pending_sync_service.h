#pragma once

#include "app/services/sync/pending_sync_catalog.h"
#include "app/services/sync/pending_sync_group.h"
#include "app/services/sync/sync_outcome.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace app {

class AppDatabase;
class ConnectivityService;
class JwtApiService;
class SyncService;
struct PendingSyncDaos;

// What the local database still holds for the back end, for the signed-in
// user's establishment, grouped by table or queue; and the two actions on
// it: push everything now, or throw all unsent local work away. Every
// refresh rebuilds the whole list from the database.
class PendingSyncService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(bool isDiscarding READ isDiscarding NOTIFY isDiscardingChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY totalCountChanged)
public:
    // Neighbours, looked up at each use; each may be absent.
    struct Options {
        // None: the process-wide database.
        AppDatabase *database = nullptr;
        std::function<SyncService *()> syncService;
        std::function<ConnectivityService *()> connectivity;
        std::function<JwtApiService *()> session;
        // The groups shown and the tables the discard empties; by default
        // what start-up installed from the features' declarations.
        PendingSyncCatalog catalog = PendingSyncCatalog::installed();

        // All three from the service registry.
        static Options fromRegistry();
    };

    explicit PendingSyncService(QObject *parent = nullptr);
    explicit PendingSyncService(Options options, QObject *parent = nullptr);
    ~PendingSyncService() override;

    // Nothing to start: no refresh runs until the screen asks for one.
    void onInit() {}

    bool isLoading() const { return m_isLoading; }
    bool isSyncing() const { return m_isSyncing; }
    bool isDiscarding() const { return m_isDiscarding; }
    const QList<PendingSyncGroup> &groups() const { return m_groups; }
    int totalCount() const { return m_totalCount; }

    // Never fails: a read failure leaves an empty list.
    QCoro::Task<void> refresh();
    // success, message and tone ("success", "warning", "error"); on the
    // paths that reach the pushes also remaining, sent, refused, errorCount
    // and errors.
    QCoro::Task<QVariantMap> syncNow();
    // success, message; on success deleted, reloaded and, when reloaded, remaining.
    QCoro::Task<QVariantMap> discardLocalPendingAndReload();

    SyncService *syncService() const;

    // The rows of the last refresh still to send (refused rows left out).
    int waitingCount() const;
    // The rows still to send and the refused ones, read now (none when the
    // list cannot be read); nothing observable changes.
    QCoro::Task<SyncBacklog> readBacklog();
    static SyncBacklog backlogOf(const QList<PendingSyncGroup> &groups);

    // The keys of every group the view can read.
    static QStringList readableGroups();
    // The rows of the catalogue's tables the signed-in user still has to
    // send in their establishment (asked before a sign-out); 0 without one.
    static QCoro::Task<qint64> waitingForSignedInUser(AppDatabase &database,
                                                      PendingSyncCatalog catalog = PendingSyncCatalog::installed());

    // The subtitle of an expense description: cut to 40 characters and "…".
    static QString shortDescription(const QString &description);

Q_SIGNALS:
    void isLoadingChanged(bool loading);
    void isSyncingChanged(bool syncing);
    void isDiscardingChanged(bool discarding);
    void groupsChanged();
    void totalCountChanged(int count);

private:
    QCoro::Task<QList<PendingSyncGroup>> readGroups();
    // Why the rows still wait: offline, the last run's trouble, or the next run.
    QString waitingReason() const;
    void giveReasons(QList<PendingSyncGroup> &groups) const;
    // The items of a group whose table cannot recognise the back end's copy
    // of a creation, sent and unanswered, say that it may arrive twice.
    QCoro::Task<void> markMayArriveTwice(QString key, QList<PendingSyncItem> &items);
    void setLoading(bool on);
    void setSyncing(bool on);
    void setDiscarding(bool on);
    void setGroups(QList<PendingSyncGroup> groups);

    Options m_options;
    AppDatabase &m_database;
    std::unique_ptr<PendingSyncDaos> m_daos;
    bool m_isLoading = false;
    bool m_isSyncing = false;
    bool m_isDiscarding = false;
    QList<PendingSyncGroup> m_groups;
    int m_totalCount = 0;
};

} // namespace app
