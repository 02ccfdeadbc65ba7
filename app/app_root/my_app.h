#pragma once

#include "app_theme.h"

#include <QWidget>

#include <memory>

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

    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    Router *router() const { return m_router.get(); }
    const AppTheme &themeInEffect() const { return m_theme; }

    // Re-reads the theme mode, the language and the colours.
    void refresh();

private:
    QStackedWidget *m_stack = nullptr;
    std::unique_ptr<Router> m_router;
    AppTheme m_theme;
};

} // namespace app
