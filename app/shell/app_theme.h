#pragma once

#include "app/core/constants/theme_tokens.h"

#include <QColor>
#include <QPalette>
#include <QString>

namespace app {

// The base light and dark themes of the application, and the establishment
// colours laid over them.
struct AppTheme {
    bool dark = false;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor tertiary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor background;
    QColor onBackground;
    QColor appBarBackground;
    QColor appBarForeground;
    QColor buttonBackground;
    QColor buttonForeground;
    QColor card;
    QColor inputFill;
    QColor inputBorder;
    QColor inputFocus;
    QColor fabBackground;

    static const AppTheme &lightTheme();
    static const AppTheme &darkTheme();

    // A copy coloured with the establishment's navigation-bar colour and the
    // colour of text on it: primary, app bar, raised buttons, focused inputs.
    AppTheme withEstablishmentColours(const QColor &navbar, const QColor &navbarText) const;

    // The base theme of the mode with the establishment's colours when the
    // establishment theme source (appColors) has them.
    static AppTheme inEffect(bool dark);

    // The tokens the screens draw with: this theme's colours over the base
    // tokens of its mode.
    ThemeTokens tokens() const;
    // Makes tokens() the process's tokens; themed widgets restyle themselves.
    void install() const;

    QPalette palette() const;
    QString styleSheet() const;
};

// Light or dark, from the theme mode: "light", "dark" or "system".
bool themeModeIsDark(const QString &mode, bool systemIsDark);

} // namespace app
