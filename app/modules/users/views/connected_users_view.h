#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace app {

class ConnectedUserRow;
class ConnectedUsersController;

// Who is connected: the count, the activity window (5, 10 or 15 min), the
// refresh, the establishment filter for the platform's staff, an error
// banner, then one row per user (or "nobody"), read again every 20 s by
// its controller. A press on a row opens the user's sessions.
class ConnectedUsersView : public QWidget
{
    Q_OBJECT
public:
    explicit ConnectedUsersView(QWidget *parent = nullptr);

    ConnectedUsersController *controller() const { return m_controller; }
    QLabel *countLabel() const { return m_count; }
    QComboBox *windowChoice() const { return m_window; }
    QComboBox *schoolChoice() const { return m_school; }
    QLabel *errorBanner() const { return m_error; }
    const QList<ConnectedUserRow *> &rows() const { return m_rows; }
    // "locked", "loading", "list", "empty".
    QString shown() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void applyStyle();

    QPointer<ConnectedUsersController> m_controller;
    bool m_started = false;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_locked = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_count = nullptr;
    QComboBox *m_window = nullptr;
    QToolButton *m_refresh = nullptr;
    QComboBox *m_school = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_empty = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<ConnectedUserRow *> m_rows;
};

} // namespace app
