#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace app {

class LanguageService;
class PendingSyncService;
class SettingsController;

// "/settings": four cards (language, notifications, offline data, about).
// The pending-changes view or a legal document fills the page in place of
// the cards while the controller says so (the pending view first), and a
// back gesture (Escape, the Back key or mouse button) closes it rather than
// the page.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(SettingsController *controller = nullptr, PendingSyncService *service = nullptr,
                          QWidget *parent = nullptr);

    QWidget *pendingSyncContent() const { return m_pending; }
    QWidget *legalDocumentContent() const { return m_legal; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *buildLanguageCard(QWidget *parent);
    QWidget *buildNotificationsCard(QWidget *parent);
    QWidget *buildPendingSyncCard(QWidget *parent);
    QWidget *buildAboutCard(QWidget *parent);
    void refreshLanguageOptions();
    void refreshUpdateRow();
    void showState();
    // Closes what fills the page, the pending view first; false when the
    // cards are shown.
    bool closeOverlaidView();

    SettingsController *m_controller;
    PendingSyncService *m_service;
    QPointer<LanguageService> m_language;
    QStackedWidget *m_stack;
    QWidget *m_pending = nullptr;
    QWidget *m_legal = nullptr;
    int m_legalType = -1;
    QList<QPushButton *> m_languageOptions;
    QCheckBox *m_notificationsSwitch = nullptr;
    QLabel *m_versionValue = nullptr;
    QPushButton *m_updateRow = nullptr;
    QLabel *m_updateLabel = nullptr;
};

} // namespace app
