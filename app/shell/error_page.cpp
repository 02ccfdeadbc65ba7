/*
 * Shows a fixed "page not found" screen: a title bar, then a centred icon, title, text and a
 * button back home. The constructor builds it all, and the button asks the current router for
 * homeRoute() when clicked.
 */
#include "app/shell/error_page.h"

#include "app/core/navigation/router.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace app {

QString ErrorPage::homeRoute()
{
    // "/" names no page; the splash decides where the user belongs.
    return QStringLiteral("/splash");
}

ErrorPage::ErrorPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("errorPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QLabel(QStringLiteral("Page non trouvée"), this);
    // This name matches the QWidget#appBar rule of AppTheme::styleSheet(), which gives the bar its
    // theme colours.
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAlignment(Qt::AlignCenter);
    bar->setMinimumHeight(56);
    bar->setAutoFillBackground(true);
    outer->addWidget(bar);

    // Has no parent until outer takes it through addLayout() below.
    auto *body = new QVBoxLayout();
    body->setAlignment(Qt::AlignCenter);
    body->setSpacing(16);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(80, 80));
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(QStringLiteral("Page non trouvée"), this);
    title->setObjectName(QStringLiteral("errorPageTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 24pt; font-weight: bold;"));
    auto *text = new QLabel(QStringLiteral("La page que vous recherchez n'existe pas."), this);
    text->setAlignment(Qt::AlignCenter);
    auto *home = new QPushButton(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Retour à l'accueil"),
                                 this);
    home->setObjectName(QStringLiteral("errorPageHomeButton"));
    // Matches the raised="true" selector of the theme's style sheet; without it the button loses
    // its coloured look.
    home->setProperty("raised", true);
    // The router is looked up at the click, not at construction, and without one the click does
    // nothing.
    connect(home, &QPushButton::clicked, this, []() {
        if (auto *router = Router::current())
            router->offAllNamed(homeRoute());
    });
    body->addWidget(icon);
    body->addWidget(title);
    body->addWidget(text);
    body->addWidget(home, 0, Qt::AlignHCenter);
    // The stretch of 1 gives the body the height left under the bar, so its content is centred
    // there.
    outer->addLayout(body, 1);
}

} // namespace app
