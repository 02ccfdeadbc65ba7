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

class PendingSyncController;
class PendingSyncService;
struct PendingSyncGroup;
struct PendingSyncItem;

// The changes still waiting for the back end, grouped by kind, with the
// recent synchronisation failures, "push now" and "discard". Shown by the
// settings page in place of its body; `onBack` gives the body back. It draws
// what its `PendingSyncController` holds and forwards the presses to it.
class PendingSyncContent : public QWidget {
    Q_OBJECT
public:
    // None: the registered service, registered (permanent) when missing.
    explicit PendingSyncContent(std::function<void()> onBack, PendingSyncService *service = nullptr,
                                QWidget *parent = nullptr);
    ~PendingSyncContent() override;

    PendingSyncService *service() const;
    PendingSyncController *controller() const { return m_controller; }

    // The two header actions, as the buttons run them.
    QCoro::Task<void> syncNowPressed();
    QCoro::Task<void> discardPressed();

    // Opens the errors dialog and completes when it closes.
    static QCoro::Task<void> showErrorsDialog(QStringList errors, QWidget *window);
    // Opens the discard question; true when the user confirms.
    static QCoro::Task<QVariant> askDiscard(QWidget *window);
    // The two dialogs, under the controller's names, on the UI port.
    static void registerDialogs();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateHeader();
    void rebuildBody();
    QWidget *buildErrorsCard(QWidget *parent);
    QWidget *buildOverviewCard(QWidget *parent);
    QWidget *buildGroupCard(const PendingSyncGroup &group, QWidget *parent);
    void openDetails(const QString &groupKey, const PendingSyncItem &item);

    std::function<void()> m_onBack;
    PendingSyncController *m_controller = nullptr;
    QColor m_accent;
    QLabel *m_count = nullptr;
    QToolButton *m_discard = nullptr;
    QPushButton *m_syncNow = nullptr;
    QStackedWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace app
