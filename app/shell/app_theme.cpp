/*
 * Builds the light and dark themes and turns whichever is in effect into the three forms the
 * interface uses: tokens, a palette and a style sheet. The two base themes are built once and
 * shared; inEffect() picks one by mode and, when appColors() has a theme source, returns a copy
 * with the establishment's colours laid over it. install() publishes the result of tokens(), and
 * styleSheet() resolves its placeholders from the same tokens, so both follow one mapping.
 */
#include "app/shell/app_theme.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"

namespace app {

namespace {

AppTheme makeLight()
{
    // t.primary and t.secondary must be set before the app bar, button, focus and floating button
    // fields, which copy them from t and not from base.
    const ThemeTokens base = ThemeTokens::lightDefaults();
    AppTheme t;
    t.dark = false;
    t.primary = base.primary;
    t.onPrimary = base.onPrimary;
    t.secondary = base.secondary;
    t.tertiary = base.accent;
    t.error = DynamicAppColors::error();
    t.onError = base.onError;
    t.surface = base.surface;
    t.onSurface = base.textPrimary;
    t.background = base.background;
    t.onBackground = base.textPrimary;
    t.appBarBackground = t.primary;
    t.appBarForeground = base.onPrimary;
    t.buttonBackground = t.primary;
    t.buttonForeground = base.onPrimary;
    t.card = base.card;
    t.inputFill = base.inputFill;
    t.inputBorder = base.border;
    t.inputFocus = t.primary;
    t.fabBackground = t.secondary;
    return t;
}

AppTheme makeDark()
{
    const ThemeTokens base = ThemeTokens::darkDefaults();
    // Starting from the light theme means that whatever is not overwritten below keeps its light
    // value: primary, secondary, tertiary, error, the input border and the button colours among
    // them.
    AppTheme t = makeLight();
    t.dark = true;
    t.onError = base.onError;
    t.surface = base.surface;
    t.onSurface = base.textPrimary;
    t.background = base.background;
    t.onBackground = base.textPrimary;
    // Only the bar's background turns to the dark surface; its foreground stays the light theme's
    // onPrimary.
    t.appBarBackground = base.surface;
    t.card = base.card;
    t.inputFill = base.inputFill;
    return t;
}

} // namespace

const AppTheme &AppTheme::lightTheme()
{
    // Built on the first call and kept for the life of the process, so the error colour read in
    // makeLight() is fixed from then on.
    static const AppTheme theme = makeLight();
    return theme;
}

const AppTheme &AppTheme::darkTheme()
{
    static const AppTheme theme = makeDark();
    return theme;
}

AppTheme AppTheme::withEstablishmentColours(const QColor &navbar, const QColor &navbarText) const
{
    // Works on a copy because the base themes are shared constants. Secondary, the floating button
    // and the surfaces keep the base colours.
    AppTheme t = *this;
    t.primary = navbar;
    t.onPrimary = navbarText;
    t.appBarBackground = navbar;
    t.appBarForeground = navbarText;
    t.buttonBackground = navbar;
    t.buttonForeground = navbarText;
    t.inputFocus = navbar;
    return t;
}

AppTheme AppTheme::inEffect(bool dark)
{
    const AppTheme &base = dark ? darkTheme() : lightTheme();
    const DynamicAppColors &colours = appColors();
    if (!colours.hasThemeSource())
        return base;
    // A source that knows no theme answers the base colours.
    return base.withEstablishmentColours(colours.primary(), colours.navbarText());
}

ThemeTokens AppTheme::tokens() const
{
    // Tokens without a field here, such as textPrimary, keep the mode's defaults; onSurface and
    // onBackground are not carried over.
    ThemeTokens t = dark ? ThemeTokens::darkDefaults() : ThemeTokens::lightDefaults();
    t.secondary = secondary;
    t.accent = tertiary;
    t.error = error;
    t.onError = onError;
    t.surface = surface;
    t.background = background;
    t.card = card;
    t.inputFill = inputFill;
    t.border = inputBorder;
    // Primary goes in last, through withPrimary(), together with the colour of text on it.
    return t.withPrimary(primary, onPrimary);
}

void AppTheme::install() const
{
    ThemeTokenSource::instance().setTokens(tokens());
}

QPalette AppTheme::palette() const
{
    QPalette p;
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, onBackground);
    p.setColor(QPalette::Base, dark ? inputFill : surface);
    // Input fields stay light in the dark theme, so their text stays dark.
    p.setColor(QPalette::Text, dark ? ThemeTokens::lightDefaults().textPrimary : onSurface);
    p.setColor(QPalette::Button, buttonBackground);
    p.setColor(QPalette::ButtonText, buttonForeground);
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, onPrimary);
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, onSurface);
    p.setColor(QPalette::PlaceholderText, ThemeTokens::lightDefaults().textDisabled);
    return p;
}

QString AppTheme::styleSheet() const
{
    // Each %1 and %2 is filled here from this theme's own fields, while names in braces are left
    // for the builder to resolve from tokens().
    return StyleSheetBuilder(tokens())
        .rule(QStringLiteral("QWidget#appBar"),
              QStringLiteral("background:%1;color:%2;")
                  .arg(StyleSheetBuilder::css(appBarBackground), StyleSheetBuilder::css(appBarForeground)))
        .rule(QStringLiteral("QPushButton[raised=\"true\"]"),
              QStringLiteral("background:%1;color:%2;padding:12px 24px;border-radius:{radius.md};border:none;")
                  .arg(StyleSheetBuilder::css(buttonBackground), StyleSheetBuilder::css(buttonForeground)))
        .rule(
            QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QComboBox"),
            QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};padding:16px;"))
        .rule(QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus"),
              QStringLiteral("border:2px solid %1;").arg(StyleSheetBuilder::css(inputFocus)))
        .rule(QStringLiteral("QFrame[card=\"true\"]"), QStringLiteral("background:{card};border-radius:{radius.lg};"))
        .build();
}

bool themeModeIsDark(const QString &mode, bool systemIsDark)
{
    if (mode == QLatin1String("dark"))
        return true;
    if (mode == QLatin1String("light"))
        return false;
    // "system" ends here, and so does an empty or unknown mode; the comparison is case-sensitive,
    // so "Dark" follows the system too.
    return systemIsDark;
}

} // namespace app
