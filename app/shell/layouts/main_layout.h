/*
 * Declares the widget that holds one page inside the application's frame. It is built around a
 * child widget and keeps the labels, the current route and the side bar flag next to weak pointers
 * to the session and the router. Optional parts come in through a static accessor instead of the
 * constructor, so a subsystem can plug them in without holding a layout. The parts of the frame
 * are plain pointers that start null and are handed out by the inline accessors.
 */
#pragma once

#include "app/shell/layouts/menu_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QToolButton;

namespace app {

class BottomNavBar;
class JwtApiService;
class NavbarAlertsButton;
class NavbarUserMenu;
class NavigationMenu;
class SyncStatusBadge;
class Router;
struct User;

// The frame of every signed-in screen: application bar, side bar from 1000
// pixels, drawer and bottom bar below, floating buttons; labels from the
// session.
class MainLayout : public QWidget {
    Q_OBJECT
public:
    struct Labels {
        // These texts stand until a real value is assigned, so a label is readable even with
        // nobody signed in.
        QString userName = QStringLiteral("Utilisateur");
        std::optional<QString> userPhoto;
        QString instanceName = QStringLiteral("Instance");
        QString anneeScolaire = QStringLiteral("Année scolaire");
    };
    // The frame's optional neighbours, set by the subsystems that own them.
    struct Hooks {
        // An unset std::function throws when called, so test each hook before use.
        std::function<QWidget *()> assistantButton;
        std::function<void()> startupPrompts;
        // Whether a route has a page; unset: the running router, else the route table.
        MenuModel::RouteExists routeExists;
    };
    // Gives a mutable reference without needing an instance: writing to it is how a hook is set.
    static Hooks &hooks();

    explicit MainLayout(QWidget *child, QWidget *floatingActionButton = nullptr, QWidget *parent = nullptr);
    ~MainLayout() override;

    // Static and fed with both users as arguments, so it depends on no layout instance; either
    // pointer type admits null.
    static Labels computeLabels(const User *signedInUser, const User *legacyUser);

    const Labels &labels() const { return m_labels; }
    QString currentRoute() const { return m_currentRoute; }
    bool isDesktop() const;
    // Reports the flag alone, without asking isDesktop(); it starts true whatever the width.
    bool sidebarShown() const { return m_sidebarFlag; }
    void toggleSidebar();
    void openDrawer();
    void closeDrawer();
    bool isDrawerOpen() const;
    NavigationMenu *desktopMenu() const { return m_desktopMenu; }
    NavigationMenu *drawerMenu() const { return m_drawerMenu; }
    BottomNavBar *bottomBar() const { return m_bottomBar; }
    QLabel *titleLabel() const { return m_title; }
    NavbarUserMenu *userMenu() const { return m_userMenu; }
    SyncStatusBadge *syncBadge() const { return m_syncBadge; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Qt calls this only for objects the filter was installed on; returning true keeps the event
    // from reaching them.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initServices();
    void refreshLabels();
    void rebuildMenus();
    void rebuildBottomBar();
    void applyWidth();
    void placeFloating();
    void onRouteChanged(const QString &route);
    void chooseEntry(const MenuItem &item);
    void chooseTab(const QString &id);
    MenuAccess access() const;
    bool routeExists(const QString &route) const;

    // QPointer owns nothing and turns null when its object is destroyed, so test both before each
    // use.
    QPointer<JwtApiService> m_session;
    QPointer<Router> m_router;
    QString m_currentRoute;
    bool m_sidebarFlag = true;
    bool m_shownOnce = false;
    Labels m_labels;

    // Has no default value, unlike the pointers below, so the constructor must set it.
    QWidget *m_child;
    QFrame *m_appBar = nullptr;
    QToolButton *m_leading = nullptr;
    QWidget *m_logo = nullptr;
    QToolButton *m_sidebarToggle = nullptr;
    QLabel *m_title = nullptr;
    NavbarAlertsButton *m_bell = nullptr;
    SyncStatusBadge *m_syncBadge = nullptr;
    NavbarUserMenu *m_userMenu = nullptr;
    QFrame *m_sidebar = nullptr;
    NavigationMenu *m_desktopMenu = nullptr;
    QFrame *m_drawer = nullptr;
    QWidget *m_scrim = nullptr;
    NavigationMenu *m_drawerMenu = nullptr;
    BottomNavBar *m_bottomBar = nullptr;
    QWidget *m_bottomHolder = nullptr;
    QWidget *m_floating = nullptr;
};

} // namespace app
