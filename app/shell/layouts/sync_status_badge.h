#pragma once

#include <QColor>
#include <QLabel>
#include <QPointer>

class QTimer;

namespace app {

class AppDatabase;
class ConnectivityService;
class SyncService;

// The chip of the application bar that says the program works offline and
// how many changes still wait for the back end; hidden when online with
// nothing waiting. The count is read again after each run and, a moment
// after, each local write.
class SyncStatusBadge : public QLabel {
    Q_OBJECT
public:
    // None: the registered services and the process-wide database.
    SyncStatusBadge(const QColor &color, ConnectivityService *connectivity = nullptr, SyncService *sync = nullptr,
                    AppDatabase *database = nullptr, QWidget *parent = nullptr);

    bool offline() const { return m_offline; }
    int waiting() const { return m_waiting; }
    // "" when there is nothing to say.
    static QString textFor(bool offline, int waiting);

    // Reads the waiting rows again now.
    void recount();

private:
    void refresh();

    QPointer<ConnectivityService> m_connectivity;
    QPointer<SyncService> m_sync;
    QTimer *m_recount;
    bool m_offline = false;
    int m_waiting = 0;
    quint64 m_generation = 0;
};

} // namespace app
