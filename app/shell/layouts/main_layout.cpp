/*
 * Frames a screen with the application bar, the side menu, the bottom tabs, the drawer and the
 * floating buttons. The constructor builds all of these once, and applyWidth() then shows or hides
 * them as the window's width changes. Session signals refresh the labels and menus, and router
 * signals move the highlighted entry. Choices made in a menu or on a tab go through a
 * MenuNavigator. The current route, the labels and the session pointer are shared by these paths,
 * so they must be set before the parts that read them.
 */
#include "app/shell/layouts/main_layout.h"

#include "app/core/constants/app_logo.h"
#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/responsive_layout.h"
#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/data/models/user.h"
#include "app/services/auth_service.h"
#include "app/services/language/language_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/shell/layouts/bottom_nav_bar.h"
#include "app/shell/layouts/menu_navigator.h"
#include "app/shell/layouts/navbar_alerts_button.h"
#include "app/shell/layouts/navbar_user_menu.h"
#include "app/shell/layouts/navigation_menu.h"
#include "app/shell/layouts/sync_status_badge.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/language_selector.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {
constexpr int kAppBarHeight = 60;
constexpr int kSidebarWidth = 250;

struct FrameColors {
    QColor bar;
    QColor barText;
    QColor sidebar;
    QColor menuText;
};

// Read again on each call, so menus rebuilt later take the theme of that moment. Without a theme
// source a fixed palette stands in, with white for both the bar's text and the side bar.
FrameColors frameColors()
{
    DynamicAppColors &c = appColors();
    if (c.hasThemeSource())
        return {c.primary(), c.navbarText(), c.sidebar(), Qt::black};
    return {QColor(0x1A, 0x52, 0x76), Qt::white, Qt::white, QColor(0x42, 0x42, 0x42)};
}
} // namespace

// One set of hooks shared by every frame. The assistant button is read while a frame is being
// built, so its hook must be set before that; the other two are looked up when they are needed.
MainLayout::Hooks &MainLayout::hooks()
{
    static Hooks h;
    return h;
}

// Fills each label from `u` first and from `legacy` second; either may be null. Photo, instance
// and school year fall back one by one, so a user with a name but no photo gets the photo of
// `legacy`. The name does not: once `u` exists, `legacy` is not asked for it.
MainLayout::Labels MainLayout::computeLabels(const User *u, const User *legacy)
{
    Labels l;
    const auto nonEmpty = [](const std::optional<QString> &v) { return v && !v->trimmed().isEmpty(); };
    const auto nameOf = [](const User *user) {
        // A blank full name gives way to the email, so the user menu has something to show.
        const QString full = user->fullName().trimmed();
        return full.isEmpty() ? user->email : full;
    };
    if (u)
        l.userName = nameOf(u);
    else if (legacy)
        l.userName = nameOf(legacy);
    if (u && u->photo && !u->photo->trimmed().isEmpty())
        l.userPhoto = u->photo->trimmed();
    else if (legacy && legacy->photo && !legacy->photo->trimmed().isEmpty())
        l.userPhoto = legacy->photo->trimmed();
    if (u && nonEmpty(u->instanceName))
        l.instanceName = *u->instanceName;
    else if (legacy && nonEmpty(legacy->instanceName))
        l.instanceName = *legacy->instanceName;
    if (u && nonEmpty(u->anneeScolaire))
        l.anneeScolaire = *u->anneeScolaire;
    else if (legacy && nonEmpty(legacy->anneeScolaire))
        l.anneeScolaire = *legacy->anneeScolaire;
    return l;
}

// A null `child` is replaced by an empty widget, so the layout has something to stretch. Both
// widgets passed in become children of the frame through its layouts and are deleted with it.
MainLayout::MainLayout(QWidget *child, QWidget *floatingActionButton, QWidget *parent)
    : QWidget(parent)
    , m_router(Router::current())
    , m_child(child ? child : new QWidget())
{
    setObjectName(QStringLiteral("main_layout"));
    m_currentRoute = m_router ? m_router->currentRoute() : QString();
    // Must come before the bell and the user menu are created, since both receive m_session.
    initServices();
    const FrameColors colors = frameColors();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Application bar.
    m_appBar = new QFrame();
    m_appBar->setObjectName(QStringLiteral("app_bar"));
    m_appBar->setFixedHeight(kAppBarHeight);
    m_appBar->setStyleSheet(QStringLiteral("#app_bar{background:%1;} #app_bar QLabel{color:%2;background:transparent;}")
                                .arg(colors.bar.name(), colors.barText.name()));
    auto *bar = new QHBoxLayout(m_appBar);
    bar->setContentsMargins(8, 0, 16, 0);
    bar->setSpacing(0);
    m_leading = new QToolButton();
    m_leading->setObjectName(QStringLiteral("drawer_button"));
    m_leading->setIcon(AppIcons::icon(QStringLiteral("menu"), colors.barText, 22));
    m_leading->setIconSize(QSize(22, 22));
    m_leading->setAutoRaise(true);
    m_leading->setStyleSheet(QStringLiteral("color:%1;font-size:20px;").arg(colors.barText.name()));
    connect(m_leading, &QToolButton::clicked, this, &MainLayout::openDrawer);
    bar->addWidget(m_leading);
    m_logo = new AppLogo(40);
    m_logo->setObjectName(QStringLiteral("navbar_logo"));
    bar->addWidget(m_logo);
    bar->addSpacing(12);
    m_sidebarToggle = new QToolButton();
    m_sidebarToggle->setObjectName(QStringLiteral("sidebar_toggle"));
    m_sidebarToggle->setAutoRaise(true);
    m_sidebarToggle->setStyleSheet(QStringLiteral("color:%1;font-size:20px;").arg(colors.barText.name()));
    connect(m_sidebarToggle, &QToolButton::clicked, this, &MainLayout::toggleSidebar);
    bar->addWidget(m_sidebarToggle);
    m_title = new QLabel();
    m_title->setObjectName(QStringLiteral("navbar_title"));
    m_title->setAlignment(Qt::AlignCenter);
    // Ignored lets the title shrink below its text's width; otherwise a long school name would set
    // the minimum width of the whole window.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_title, 1);
    m_syncBadge = new SyncStatusBadge(colors.barText);
    bar->addWidget(m_syncBadge);
    bar->addSpacing(8);
    bar->addWidget(new LanguageSelector(colors.barText));
    bar->addSpacing(8);
    m_bell = new NavbarAlertsButton(colors.barText, m_session);
    bar->addWidget(m_bell);
    m_userMenu = new NavbarUserMenu(colors.barText, m_session);
    bar->addWidget(m_userMenu);
    column->addWidget(m_appBar);

    // Body: side bar and the screen.
    auto *body = new QWidget();
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new QFrame();
    m_sidebar->setObjectName(QStringLiteral("desktop_sidebar"));
    m_sidebar->setFixedWidth(kSidebarWidth);
    m_sidebar->setStyleSheet(QStringLiteral("#desktop_sidebar{background:%1;}").arg(colors.sidebar.name()));
    auto *sidebarColumn = new QVBoxLayout(m_sidebar);
    sidebarColumn->setContentsMargins(0, 0, 0, 0);
    m_desktopMenu = new NavigationMenu(NavigationMenu::Form::Desktop);
    sidebarColumn->addWidget(m_desktopMenu);
    row->addWidget(m_sidebar);
    row->addWidget(m_child, 1);
    column->addWidget(body, 1);

    m_bottomHolder = new QWidget();
    auto *bottomColumn = new QVBoxLayout(m_bottomHolder);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bottomHolder);

    // Floating buttons at the bottom right.
    m_floating = new QWidget(this);
    m_floating->setObjectName(QStringLiteral("floating_buttons"));
    auto *floatColumn = new QVBoxLayout(m_floating);
    floatColumn->setContentsMargins(0, 0, 0, 0);
    floatColumn->setSpacing(8);
    if (hooks().assistantButton) {
        // The hook may return null, in which case no button is added.
        if (QWidget *assistant = hooks().assistantButton())
            floatColumn->addWidget(assistant);
    }
    if (floatingActionButton)
        floatColumn->addWidget(floatingActionButton);
    // With no button the holder stays hidden, and placeFloating() then has nothing to do.
    m_floating->setVisible(floatColumn->count() > 0);
    m_floating->installEventFilter(this);

    // Drawer over the page.
    m_scrim = new QWidget(this);
    m_scrim->setObjectName(QStringLiteral("drawer_scrim"));
    m_scrim->setStyleSheet(QStringLiteral("background:rgba(0,0,0,0.4);"));
    m_scrim->hide();
    m_drawer = new QFrame(this);
    m_drawer->setObjectName(QStringLiteral("mobile_drawer"));
    m_drawer->setStyleSheet(QStringLiteral("#mobile_drawer{background:%1;}").arg(colors.sidebar.name()));
    auto *drawerColumn = new QVBoxLayout(m_drawer);
    drawerColumn->setContentsMargins(0, 0, 0, 0);
    m_drawerMenu = new NavigationMenu(NavigationMenu::Form::Mobile);
    drawerColumn->addWidget(m_drawerMenu);
    m_drawer->hide();
    // The transparent button fills the scrim, so a click anywhere beside the drawer closes it.
    auto *scrimButton = new QToolButton(m_scrim);
    scrimButton->setObjectName(QStringLiteral("drawer_close"));
    scrimButton->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    connect(scrimButton, &QToolButton::clicked, this, &MainLayout::closeDrawer);
    connect(m_scrim, &QObject::destroyed, scrimButton, [] {});

    connect(m_desktopMenu, &NavigationMenu::entryChosen, this, &MainLayout::chooseEntry);
    connect(m_drawerMenu, &NavigationMenu::entryChosen, this, &MainLayout::chooseEntry);

    // Subscriptions end with the frame: `this` is the context of each.
    if (m_session) {
        // Another user can change both the names shown and the entries allowed, so both are
        // refreshed; the two permission signals below concern the menus alone.
        connect(m_session, &JwtApiService::currentUserChanged, this, [this]() {
            refreshLabels();
            rebuildMenus();
        });
        connect(m_session, &JwtApiService::myPermissionKeysChanged, this, &MainLayout::rebuildMenus);
        connect(m_session, &JwtApiService::myFullAccessChanged, this, &MainLayout::rebuildMenus);
    }
    if (AuthService *legacy = ServiceRegistry::instance().findOrNull<AuthService>())
        connect(legacy, &AuthService::currentUserChanged, this, &MainLayout::refreshLabels);
    if (m_router)
        connect(m_router, &Router::routeChanged, this, &MainLayout::onRouteChanged);

    // These calls need the widgets created above. The labels come first because applyWidth()
    // shortens the title from m_labels.
    refreshLabels();
    rebuildMenus();
    rebuildBottomBar();
    applyWidth();
}

MainLayout::~MainLayout() = default;

// An exception from the lookup is logged and the frame is built without the session, whose signals
// are then not connected.
void MainLayout::initServices()
{
    try {
        m_session = ServiceRegistry::instance().findOrNull<JwtApiService>();
    } catch (const std::exception &e) {
        qWarning().noquote() << "JwtApiService non trouvé: " << e.what();
    }
}

MenuAccess MainLayout::access() const
{
    return MenuAccess::fromSession(m_session);
}

// The hook, when set, decides alone and the router is not asked. With neither hook nor router, no
// route exists.
bool MainLayout::routeExists(const QString &route) const
{
    if (hooks().routeExists)
        return hooks().routeExists(route);
    return m_router && m_router->hasRoute(route);
}

// The optionals hold the users in this scope while computeLabels() reads them through plain
// pointers. The session's user counts only when logged in; otherwise the labels come from the
// older service.
void MainLayout::refreshLabels()
{
    std::optional<User> user;
    if (m_session && m_session->isLoggedIn())
        user = m_session->user();
    // The older session's user fills what the signed-in one leaves empty.
    std::optional<User> legacy;
    if (AuthService *auth = ServiceRegistry::instance().findOrNull<AuthService>())
        legacy = auth->currentUser();
    m_labels = computeLabels(user ? &*user : nullptr, legacy ? &*legacy : nullptr);
    m_title->setText(m_labels.instanceName + QStringLiteral(" | ") + m_labels.anneeScolaire);
    m_userMenu->setUser(m_labels.userName, m_labels.userPhoto);
}

// Both menus get the same list, built once from the current rights, so the side bar and the drawer
// offer the same entries.
void MainLayout::rebuildMenus()
{
    const FrameColors colors = frameColors();
    NavigationMenu::Colors menuColors{colors.bar, colors.menuText, colors.sidebar};
    const QList<MenuItem> items = MenuModel::build(access(), [this](const QString &r) { return routeExists(r); });
    m_desktopMenu->setItems(items, m_currentRoute, menuColors);
    m_drawerMenu->setItems(items, m_currentRoute, menuColors);
}

void MainLayout::rebuildBottomBar()
{
    // deleteLater() puts the deletion off to the event loop, so a bar that is still handling an
    // event is not destroyed under it.
    if (m_bottomBar)
        m_bottomBar->deleteLater();
    m_bottomBar = new BottomNavBar(access(), m_currentRoute, frameColors().bar);
    m_bottomHolder->layout()->addWidget(m_bottomBar);
    connect(m_bottomBar, &BottomNavBar::moreRequested, this, &MainLayout::openDrawer);
    connect(m_bottomBar, &BottomNavBar::tabChosen, this, &MainLayout::chooseTab);
}

bool MainLayout::isDesktop() const
{
    // Measured on the whole window, not on this widget, so the answer holds even when the frame is
    // only a part of it.
    return ResponsiveLayout::isDesktop(window()->width());
}

// Only the flag changes here; applyWidth() combines it with the window's width, so the choice is
// remembered while a small window hides the side bar.
void MainLayout::toggleSidebar()
{
    m_sidebarFlag = !m_sidebarFlag;
    applyWidth();
}

// Also called on a resize to fit an open drawer to the new size, so it must stay harmless when
// repeated.
void MainLayout::openDrawer()
{
    if (isDesktop())
        return;
    m_scrim->setGeometry(rect());
    m_scrim->findChild<QToolButton *>()->setGeometry(m_scrim->rect());
    // At least 56 px of scrim stays free for the closing click: a frame of 390 px gives the full
    // 304, one of 340 px gives 284.
    m_drawer->setGeometry(0, 0, std::min(304, width() - 56), height());
    m_scrim->show();
    // The drawer is raised after the scrim; in the other order the scrim would cover it and take
    // its clicks.
    m_scrim->raise();
    m_drawer->show();
    m_drawer->raise();
}

void MainLayout::closeDrawer()
{
    m_drawer->hide();
    m_scrim->hide();
}

bool MainLayout::isDrawerOpen() const
{
    return m_drawer->isVisible();
}

// The one place that decides what is visible at a given width. It can run at any time, since it
// works everything out again from the window, m_sidebarFlag and m_labels.
void MainLayout::applyWidth()
{
    const int w = window()->width();
    const bool desktop = ResponsiveLayout::isDesktop(w);
    const bool narrow = w < 400;
    const bool mobile = ResponsiveLayout::isMobile(w);
    m_leading->setVisible(!desktop);
    m_logo->setVisible(!mobile);
    m_sidebarToggle->setVisible(desktop && !narrow);
    m_sidebarToggle->setIcon(AppIcons::icon(m_sidebarFlag ? QStringLiteral("sidebar-collapse") : QStringLiteral("menu"),
                                            frameColors().barText, 22));
    m_sidebarToggle->setIconSize(QSize(22, 22));
    m_sidebarToggle->setToolTip(m_sidebarFlag ? QStringLiteral("Masquer le menu") : QStringLiteral("Afficher le menu"));
    m_sidebar->setVisible(desktop && m_sidebarFlag);
    m_bottomHolder->setVisible(!desktop);
    m_userMenu->setShowName(!mobile);
    QFont f = m_title->font();
    f.setBold(true);
    f.setPixelSize(narrow ? 14 : 18);
    m_title->setFont(f);
    // Shortened from the full text in m_labels, not from what the label shows, so the title grows
    // back when the window widens.
    const QString text = m_labels.instanceName + QStringLiteral(" | ") + m_labels.anneeScolaire;
    m_title->setText(m_title->fontMetrics().elidedText(text, Qt::ElideRight, std::max(40, m_title->width())));
    // A drawer left open while the window grows to desktop size would cover the page beside the
    // side bar.
    if (desktop && isDrawerOpen())
        closeDrawer();
    placeFloating();
}

void MainLayout::placeFloating()
{
    if (!m_floating->isVisible())
        return;
    const bool desktop = ResponsiveLayout::isDesktop(window()->width());
    const QSize s = m_floating->sizeHint();
    // The 68 is the fixed height of BottomNavBar, which lies under the buttons on smaller windows;
    // change both together.
    const int bottom = desktop ? 16 : 16 + 68;
    // For a 56 px button in a 390 by 800 frame with the bottom bar: x = 390 - 56 - 16 = 318, y =
    // 800 - 56 - 84 = 660.
    m_floating->setGeometry(width() - s.width() - 16, height() - s.height() - bottom, s.width(), s.height());
    m_floating->raise();
}

bool MainLayout::eventFilter(QObject *watched, QEvent *event)
{
    // A floating button shown, hidden or resized by its screen: placed again.
    if (watched == m_floating && event->type() == QEvent::LayoutRequest)
        placeFloating();
    return QWidget::eventFilter(watched, event);
}

void MainLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
    // applyWidth() has already closed the drawer if the window became desktop size, so this only
    // resizes one that is still open.
    if (isDrawerOpen())
        openDrawer();
}

void MainLayout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Run again here because the constructor ran before the frame was shown, when placeFloating()
    // had no visible holder to place.
    applyWidth();
    if (m_shownOnce)
        return;
    // Set before the timer is started, so hiding and showing the frame again does not repeat the
    // prompts.
    m_shownOnce = true;
    // The start-up prompts, after the first frame, not awaited.
    QTimer::singleShot(0, this, []() {
        if (hooks().startupPrompts)
            hooks().startupPrompts();
    });
}

void MainLayout::onRouteChanged(const QString &route)
{
    // After the frame: the route is settled by then.
    QTimer::singleShot(0, this, [this, route]() {
        if (route == m_currentRoute)
            return;
        m_currentRoute = route;
        refreshLabels();
        m_desktopMenu->setCurrentRoute(route);
        m_drawerMenu->setCurrentRoute(route);
        if (m_bottomBar)
            m_bottomBar->setCurrentRoute(route);
    });
}

void MainLayout::chooseEntry(const MenuItem &item)
{
    // An entry without a route leaves the highlight where it is, and only the navigator acts on
    // it.
    if (!item.route.isEmpty()) {
        m_currentRoute = item.route;
        m_desktopMenu->setCurrentRoute(item.route);
        m_drawerMenu->setCurrentRoute(item.route);
    }
    // Closed before navigating, so the drawer is not left open over the page.
    if (!isDesktop() && isDrawerOpen())
        closeDrawer();
    MenuNavigator(m_router).run(item);
}

// The ids must match those set in BottomNavBar::tabs(); an unknown one does nothing. "more" has no
// branch because the bar sends moreRequested for it instead.
void MainLayout::chooseTab(const QString &id)
{
    if (isDrawerOpen())
        closeDrawer();
    MenuNavigator nav(m_router);
    // The home route is read from the rights at the time of the tap, while the other tabs have
    // fixed routes.
    if (id == QLatin1String("home"))
        nav.push(access().homeRoute);
    else if (id == QLatin1String("eleves"))
        nav.routine(QStringLiteral("/eleves"));
    else if (id == QLatin1String("scolarites"))
        nav.routine(QStringLiteral("/scolarites"));
    else if (id == QLatin1String("notes"))
        nav.routine(QStringLiteral("/notes"));
}

} // namespace app
