#pragma once

#include "app/core/navigation/router.h"
#include "app/shell/app_theme.h"

#include "app/translations/app_locale.h"

#include <QWidget>

#include <memory>
#include <vector>
#include <optional>

class QStackedWidget;

namespace app {

class Router;

// The root of the running application: the route table on a page stack,
// the theme in effect and the current language. It is rebuilt in place
// (routes kept) when the theme mode, the language or the establishment's
// colours change.
class MyApp : public QWidget {
    Q_OBJECT
public:
    static QString title() { return QStringLiteral("Tavelo"); }
    static QString initialRoute() { return QStringLiteral("/splash"); }
    static QString unknownRoute() { return QStringLiteral("/error"); }

    // `routes`: the route table of the whole application.
    explicit MyApp(std::vector<RouteDefinition> routes, QWidget *parent = nullptr);
    ~MyApp() override;

    // Routes behind a permission key open only for a user who holds it.
    static void installAccessRule(Router &router);

    Router *router() const { return m_router.get(); }
    const AppTheme &themeInEffect() const { return m_theme; }

    // Re-reads the theme mode, the language and the colours.
    void refresh();
    // Re-reads the theme mode and the establishment's colours and installs
    // the tokens: every themed widget restyles itself. The establishment
    // theme calls it when its colours change.
    void refreshTheme();

    static QList<AppLocale> supportedLocales() { return {AppLocale::frFR(), AppLocale::enUS(), AppLocale::nkoGN()}; }
    // The locale the toolkit's own texts (dialogs, pickers, number and date
    // formats) use: Qt has no N'Ko data, so N'Ko falls back to French.
    static AppLocale resolveLocale(const std::optional<AppLocale> &requested);
    AppLocale resolvedLocale() const { return m_resolvedLocale; }

private:
    QStackedWidget *m_stack = nullptr;
    std::unique_ptr<Router> m_router;
    AppTheme m_theme;
    AppLocale m_resolvedLocale = AppLocale::frFR();
};

} // namespace app
