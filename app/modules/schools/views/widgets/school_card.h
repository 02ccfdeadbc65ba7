#pragma once

#include "app/data/models/school.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace app {

class SchoolsController;

// One establishment of the establishments screen. On a wide window: logo,
// name, type, the current establishment's badge and the status button, the
// information rows, then the actions the rights allow (activate, change
// status, connect, details, edit, years, delete). On a narrow one: a tile
// with the status pill and a menu, and a footer with the e-mail and the one
// action that fits the status (activate or connect). Actions are signals;
// the screen opens the dialogs.
class SchoolCard : public QFrame
{
    Q_OBJECT
public:
    enum class Layout { Compact, Medium, Large };

    SchoolCard(SchoolsController &controller, const School &school, int position, Layout layout,
               QWidget *parent = nullptr);

    const School &school() const { return m_school; }
    Layout cardLayout() const { return m_layout; }
    // The card's layout for a window width.
    static Layout layoutFor(int windowWidth);
    // "school_logo_" and the id, else the uuid, else "index_" and the position.
    static QString logoTag(const School &school, int position);

    // The action buttons shown now, by name ("activate", "status", "connect",
    // "connected", "details", "edit", "years", "delete").
    QStringList actionNames() const;
    QPushButton *action(const QString &name) const;
    // The compact menu's entries now ("view", "edit", "years", "toggle",
    // "delete").
    QStringList menuEntries() const;
    QToolButton *menuButton() const { return m_menu; }
    // Runs a menu entry as if chosen.
    void chooseMenuEntry(const QString &entry);
    QLabel *statusLabel() const { return m_status; }

Q_SIGNALS:
    void detailsRequested(const School &school);
    void editRequested(const School &school);
    void yearsRequested(const School &school);
    void deleteRequested(const School &school);
    void statusRequested(const School &school);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void build();
    void buildWide(QVBoxLayout *column);
    void buildCompact(QVBoxLayout *column);
    void refreshActions();
    QPushButton *addAction(QLayout *layout, const QString &name, const QString &text, const QString &icon,
                           const QString &colorToken, bool outlined);
    QWidget *infoRow(const QString &icon, const QString &labelKey, const QString &value, const QString &colorToken);

    QPointer<SchoolsController> m_controller;
    School m_school;
    int m_position;
    Layout m_layout;
    QWidget *m_actions = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_badge = nullptr;
    QToolButton *m_menu = nullptr;
    QPushButton *m_footerAction = nullptr;
    QLabel *m_footerValue = nullptr;
    QHash<QString, QPushButton *> m_buttons;
};

} // namespace app
