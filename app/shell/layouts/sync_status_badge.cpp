/*
 * Shows the offline state and the number of waiting changes in one label. Two paths feed it:
 * connectivity signals go straight to refresh(), which redraws from the stored values, while
 * recount() reads the backlog asynchronously, stores the count and then calls refresh(). Database
 * writes reach recount() through a timer, the end of a sync run reaches it directly.
 */
#include "app/shell/layouts/sync_status_badge.h"

#include "app/core/service_registry.h"
#include "app/database/app_database.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/sync_service.h"
#include "app/translations/app_translations.h"

#include <QTimer>

namespace app {

namespace {

// A service that is missing or whose lookup throws gives null, so the badge can be built without
// it.
template<class T>
T *registered()
{
    try {
        return ServiceRegistry::instance().findOrNull<T>();
    } catch (...) {
        return nullptr;
    }
}

QString withCount(const char *key, int count)
{
    return AppTranslations::trParams(QString::fromLatin1(key), {{QStringLiteral("count"), QString::number(count)}});
}

} // namespace

SyncStatusBadge::SyncStatusBadge(const QColor &color, ConnectivityService *connectivity, SyncService *sync,
                                 AppDatabase *database, QWidget *parent)
    : QLabel(parent)
    , m_connectivity(connectivity ? connectivity : registered<ConnectivityService>())
    , m_sync(sync ? sync : registered<SyncService>())
    , m_recount(new QTimer(this))
{
    setObjectName(QStringLiteral("sync_status_badge"));
    setStyleSheet(QStringLiteral("#sync_status_badge{color:%1;border:1px solid %1;border-radius:10px;"
                                 "padding:1px 8px;font-size:12px;font-weight:600;}")
                      .arg(color.name()));
    // Writes come in bursts (a run commits table after table): one count
    // after they settle.
    m_recount->setSingleShot(true);
    // Each write restarts the timer: writes at 0, 300 and 600 ms lead to a single count at 1400
    // ms.
    m_recount->setInterval(800);
    connect(m_recount, &QTimer::timeout, this, &SyncStatusBadge::recount);
    if (m_connectivity) {
        connect(m_connectivity, &ConnectivityService::isServerReachableChanged, this, &SyncStatusBadge::refresh);
        connect(m_connectivity, &ConnectivityService::isConnectedChanged, this, &SyncStatusBadge::refresh);
    }
    if (m_sync)
        connect(m_sync, &SyncService::runFinished, this, &SyncStatusBadge::recount);
    AppDatabase *db = database;
    if (!db) {
        try {
            db = &AppDatabase::instance();
        } catch (...) {
            db = nullptr;
        }
    }
    if (db)
        connect(db, &AppDatabase::tablesChanged, this, [this]() {
            // Writes made during a run are ignored, because runFinished brings a count of its own.
            if (!m_sync || !m_sync->isRunning())
                m_recount->start();
        });
    // The connectivity state is shown at once with a count of 0; the real count follows when the
    // read ends.
    refresh();
    recount();
}

QString SyncStatusBadge::textFor(bool offline, int waiting)
{
    QStringList parts;
    if (offline)
        parts << AppTranslations::tr(QStringLiteral("sync_status_offline"));
    if (waiting > 0)
        parts << withCount("sync_status_waiting", waiting);
    return parts.join(QStringLiteral(" · "));
}

void SyncStatusBadge::recount()
{
    if (!m_sync)
        return;
    // Numbers each read. If read 2 ends before read 1, read 1 finds m_generation at 2 and drops
    // its result.
    const quint64 generation = ++m_generation;
    QPointer<SyncStatusBadge> self(this);
    // The values are passed as parameters, not captured: a coroutine keeps its parameters in its
    // frame, while captures would die with this local lambda. The guarded pointer shows after the
    // wait whether the badge still exists.
    auto read = [](QPointer<SyncStatusBadge> self, QPointer<SyncService> sync, quint64 generation) -> QCoro::Task<void> {
        const SyncBacklog backlog = co_await sync->readBacklog();
        // A later count may have finished first: the newest one wins.
        if (!self || generation != self->m_generation)
            co_return;
        self->m_waiting = int(backlog.waiting.size());
        self->refresh();
    };
    read(self, m_sync, generation);
}

void SyncStatusBadge::refresh()
{
    // Without a connectivity service the badge counts as online.
    m_offline = m_connectivity && !m_connectivity->canUseRemoteApi();
    const QString text = textFor(m_offline, m_waiting);
    setText(text);
    // Waiting changes take precedence in the tooltip, even when offline.
    setToolTip(m_waiting > 0 ? withCount("sync_status_waiting_hint", m_waiting)
                             : (m_offline ? AppTranslations::tr(QStringLiteral("sync_status_offline_hint")) : QString()));
    setVisible(!text.isEmpty());
}

} // namespace app
