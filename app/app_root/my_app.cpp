/*
 * Builds the root widget around a page stack and a router that shows routes in it. The constructor
 * registers the router as the current one, applies the theme, and only then opens the initial
 * route; destruction withdraws the registration.
 */
#include "my_app.h"

#include "error_page.h"

#include "app/core/navigation/router.h"
#include "app/routes/app_pages.h"

#include <QGuiApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {

bool systemIsDark()
{
    // Lightness runs from 0 to 255, so 128 splits the range in half.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

MyApp::MyApp(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(title());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("pageStack"));
    layout->addWidget(m_stack);

    m_router = std::make_unique<Router>(m_stack, AppPages::routes(), unknownRoute(),
                                        []() { return new ErrorPage(); });
    Router::setCurrent(m_router.get());
    refresh();
    m_router->offAllNamed(initialRoute());
}

MyApp::~MyApp()
{
    // Another router may have been registered since; clearing only our own entry leaves that one
    // in place.
    if (Router::current() == m_router.get())
        Router::setCurrent(nullptr);
}

void MyApp::refresh()
{
    const bool dark = themeModeIsDark(QStringLiteral("system"), systemIsDark());
    m_theme = dark ? AppTheme::darkTheme() : AppTheme::lightTheme();
    setAutoFillBackground(true);
    setPalette(m_theme.palette());
    setStyleSheet(m_theme.styleSheet());
}

} // namespace app
