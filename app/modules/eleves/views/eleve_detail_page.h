#pragma once

#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace app {

class EleveDetailController;
class EleveDetailHeaderCard;
class EleveDetailProgressOverlay;
class EleveDetailQuickActions;
class StateView;

// "/eleve-detail": the loading panel, the not-found and error panels, or
// the student's file: the header card, the quick actions (not for a
// parent), and the personal, academic and parent tabs. The photo sheet and
// viewer open from the header; the controller's blocking waits show over
// the window.
class EleveDetailPage : public QWidget
{
    Q_OBJECT
public:
    enum class Panel { Loading, NotFound, Failed, Details };

    explicit EleveDetailPage(EleveDetailController &controller, QWidget *parent = nullptr);
    ~EleveDetailPage() override;

    EleveDetailController &controller() const { return m_controller; }
    Panel panel() const;
    EleveDetailHeaderCard *headerCard() const { return m_header; }
    // Null for a parent.
    EleveDetailQuickActions *quickActions() const { return m_actions; }
    QTabBar *tabBar() const { return m_tabBar; }
    QWidget *currentTab() const;
    StateView *notFoundPanel() const { return m_notFound; }
    StateView *errorPanel() const { return m_error; }
    bool showsProgress() const;

    // The sheet of photo actions (nothing for a parent).
    void showPhotoOptions();
    // The viewer over the window, once the photo's headers are known.
    void viewPhoto();

private:
    void refresh();
    void buildDetails();
    void setBlocking(bool blocking);

    EleveDetailController &m_controller;
    // The registry drops the controller with the route, a moment before the
    // page goes: late timers test this first.
    QPointer<EleveDetailController> m_alive;
    QStackedWidget *m_body = nullptr;
    StateView *m_notFound = nullptr;
    StateView *m_error = nullptr;
    QWidget *m_details = nullptr;
    EleveDetailHeaderCard *m_header = nullptr;
    EleveDetailQuickActions *m_actions = nullptr;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_tabs = nullptr;
    int m_tabIndex = 0;
    QPointer<EleveDetailProgressOverlay> m_progress;
};

} // namespace app
