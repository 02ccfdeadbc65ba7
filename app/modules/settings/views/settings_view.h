#pragma once

#include <QWidget>

class QStackedWidget;

namespace app {

class PendingSyncService;
class SettingsController;

// "/settings": the pending-changes card; while the controller's flag is set
// the pending-changes view fills the page instead, and a back gesture
// (Escape, the Back key or mouse button) closes it rather than the page.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(SettingsController *controller = nullptr, PendingSyncService *service = nullptr,
                          QWidget *parent = nullptr);

    QWidget *pendingSyncContent() const { return m_pending; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showState();

    SettingsController *m_controller;
    PendingSyncService *m_service;
    QStackedWidget *m_stack;
    QWidget *m_pending = nullptr;
};

} // namespace app
