/*
 * Builds the root window and keeps its locale and theme in step with the services. The constructor
 * connects the change signals, creates the page stack and its router, applies locale and theme,
 * and only then opens the first route. Later signals go to refresh(), or to refreshTheme() when
 * only the look changes; neither touches the router, so the open pages stay.
 */
#include "app/shell/my_app.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/services/config_app/theme_mode_service.h"
#include "app/services/config_app/theme_service.h"
#include "app/services/language/language_service.h"
#include "app/services/permissions/permission_service.h"
#include "app/shell/error_page.h"
#include "app/translations/app_translations.h"
#include "app/widgets/snackbar_helper.h"

#include <QGuiApplication>
#include <QLocale>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// Lightness runs from 0 to 255, so a white window background (255) is light and one below the
// midpoint is dark.
bool systemIsDark()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

MyApp::MyApp(std::vector<RouteDefinition> routes, QWidget *parent)
    : QWidget(parent)
{
    // Start-up registers the language service before the root exists; without
    // it there is no root to build.
    auto *language = ServiceRegistry::instance().find<LanguageService>();
    connect(language, &LanguageService::currentLocaleChanged, this, [this]() { refresh(); });
    // The establishment's colours and the theme mode, when their services run.
    if (auto *theme = ServiceRegistry::instance().findOrNull<ThemeService>())
        connect(theme, &ThemeService::colorsChanged, this, [this]() { refreshTheme(); });
    if (auto *mode = ServiceRegistry::instance().findOrNull<ThemeModeService>())
        connect(mode, &ThemeModeService::themeModeChanged, this, [this]() { refreshTheme(); });

    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(title());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("pageStack"));
    layout->addWidget(m_stack);

    m_router = std::make_unique<Router>(m_stack, std::move(routes), unknownRoute(),
                                        []() { return new ErrorPage(); });
    // The router is made current and given its access rule before the first navigation, so the
    // first page is already opened under both.
    Router::setCurrent(m_router.get());
    installAccessRule(*m_router);
    refresh();
    m_router->offAllNamed(initialRoute());
}

// Routes of another access kind pass here. For a permission route one held key is enough; a route
// of that kind with no keys is refused.
void MyApp::installAccessRule(Router &router)
{
    router.setAccessCheck([](const RouteAccess &access) {
        if (access.kind != RouteAccess::Kind::Permission)
            return true;
        const PermissionService permissions;
        for (const QString &key : access.keys())
            if (permissions.has(key))
                return true;
        return false;
    });
    // The user stays where they are; the refusal is shown, nothing is built.
    QObject::connect(&router, &Router::accessRefused, &router, [](const QString &) {
        SnackbarHelper::show(t("common_access_denied"), QString(), SnackbarHelper::defaultColor());
    });
}

// Clears the global pointer before m_router is destroyed, or it would dangle. The comparison
// leaves alone a router that another root has made current since.
MyApp::~MyApp()
{
    if (Router::current() == m_router.get())
        Router::setCurrent(nullptr);
}

AppLocale MyApp::resolveLocale(const std::optional<AppLocale> &requested)
{
    if (!requested || requested->isEmpty())
        return AppLocale::frFR();
    const QString language = requested->languageCode().toLower();
    // Must come before the loop: N'Ko is among the supported locales and would otherwise match
    // itself.
    if (language == QLatin1String("nko"))
        return AppLocale::frFR();
    // Only the language is compared, so a request for a supported language in another region gets
    // the supported variant. An unsupported language ends in French.
    for (const AppLocale &supported : supportedLocales()) {
        if (supported.languageCode() == language)
            return supported;
    }
    return AppLocale::frFR();
}

void MyApp::refresh()
{
    std::optional<AppLocale> requested;
    if (auto *language = ServiceRegistry::instance().findOrNull<LanguageService>())
        requested = language->getCurrentLocale();
    m_resolvedLocale = resolveLocale(requested);
    const QLocale toolkitLocale(m_resolvedLocale.name());
    // The default serves QLocale objects created later without a name; setLocale() covers this
    // widget and the children that have no locale of their own.
    QLocale::setDefault(toolkitLocale);
    setLocale(toolkitLocale);

    refreshTheme();
}

void MyApp::refreshTheme()
{
    const auto *mode = ServiceRegistry::instance().findOrNull<ThemeModeService>();
    // Without a mode service the system's setting decides.
    const bool dark = themeModeIsDark(mode ? mode->themeModeName() : QStringLiteral("system"), systemIsDark());
    m_theme = AppTheme::inEffect(dark);
    m_theme.install();
    // A plain child widget does not paint its palette background unless told to, so the fill is
    // switched on with the palette.
    setAutoFillBackground(true);
    setPalette(m_theme.palette());
    setStyleSheet(m_theme.styleSheet());
}

} // namespace app
