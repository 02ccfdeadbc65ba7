#pragma once

#include "app/shell/layouts/menu_rules.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

namespace app {

class AnimationController;

// One tab of the bottom bar.
struct BottomNavTab {
    QString id; // "home", "eleves", "scolarites", "notes", "more"
    QString icon;
    QString labelKey;
    QStringList routes;
    bool isMore = false;
};

// The bottom tab bar of narrow windows: five shortcuts, the selected one
// raised in a bubble that moves in 320 ms.
class BottomNavBar : public QWidget {
    Q_OBJECT
public:
    explicit BottomNavBar(const MenuAccess &access, const QString &currentRoute, const QColor &color,
                          QWidget *parent = nullptr);

    static QList<BottomNavTab> tabs(const MenuAccess &access);
    static int selectedIndex(const QList<BottomNavTab> &tabs, const QString &currentRoute);
    static QString identityKey(const QList<BottomNavTab> &tabs);

    const QList<BottomNavTab> &visibleTabs() const { return m_tabs; }
    int currentIndex() const { return m_selected; }
    void setCurrentRoute(const QString &route);
    void setKeyboardVisible(bool visible) { m_keyboardVisible = visible; }
    // A tap on tab i, as the pointer gives it.
    void tap(int index);
    QSize sizeHint() const override { return QSize(390, 68); }

Q_SIGNALS:
    void tabChosen(const QString &id);
    void moreRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<BottomNavTab> m_tabs;
    QColor m_color;
    int m_selected = 0;
    int m_previous = 0;
    bool m_keyboardVisible = false;
    AnimationController *m_move;
};

} // namespace app
