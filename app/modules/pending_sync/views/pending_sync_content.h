#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace app {

class PendingSyncService;
class SyncService;
struct PendingSyncGroup;
struct PendingSyncItem;

// The changes still waiting for the back end, grouped by kind, with the
// recent synchronisation failures, "push now" and "discard". Shown by the
// settings page in place of its body; `onBack` gives the body back.
class PendingSyncContent : public QWidget {
    Q_OBJECT
public:
    // None: the registered service, registered (permanent) when missing.
    explicit PendingSyncContent(std::function<void()> onBack, PendingSyncService *service = nullptr,
                                QWidget *parent = nullptr);
    ~PendingSyncContent() override;

    PendingSyncService *service() const;

    // The two header actions, as the buttons run them.
    QCoro::Task<void> syncNowPressed();
    QCoro::Task<void> discardPressed();

    // The errors a sync-now result carries: its "errors" when a list, each
    // as text, blanks dropped.
    static QStringList resultErrors(const QVariantMap &result);
    // Opens the errors dialog and completes when it closes.
    static QCoro::Task<void> showErrorsDialog(QStringList errors, QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateHeader();
    void rebuildBody();
    void connectSyncService();
    QWidget *buildErrorsCard(QWidget *parent);
    QWidget *buildOverviewCard(QWidget *parent);
    QWidget *buildGroupCard(const PendingSyncGroup &group, QWidget *parent);
    void openDetails(const QString &groupKey, const PendingSyncItem &item);

    std::function<void()> m_onBack;
    QPointer<PendingSyncService> m_service;
    QPointer<SyncService> m_sync;
    QColor m_accent;
    QLabel *m_count = nullptr;
    QToolButton *m_discard = nullptr;
    QPushButton *m_syncNow = nullptr;
    QStackedWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace app
