#include "app/shell/app_theme.h"

namespace app {

namespace {

AppTheme makeLight()
{
    AppTheme t;
    t.dark = false;
    t.primary = QColor(0x1A, 0x52, 0x76);
    t.onPrimary = Qt::white;
    t.secondary = QColor(0x2E, 0xCC, 0x71);
    t.tertiary = QColor(0xF3, 0x9C, 0x12);
    t.error = QColor(0xE7, 0x4C, 0x3C);
    t.onError = Qt::white;
    t.surface = Qt::white;
    t.onSurface = QColor(0x2C, 0x3E, 0x50);
    t.background = QColor(0xF5, 0xF5, 0xF5);
    t.onBackground = QColor(0x2C, 0x3E, 0x50);
    t.appBarBackground = t.primary;
    t.appBarForeground = Qt::white;
    t.buttonBackground = t.primary;
    t.buttonForeground = Qt::white;
    t.card = Qt::white;
    t.inputFill = Qt::white;
    t.inputBorder = QColor(0xE0, 0xE0, 0xE0);
    t.inputFocus = t.primary;
    t.fabBackground = t.secondary;
    return t;
}

AppTheme makeDark()
{
    AppTheme t = makeLight();
    t.dark = true;
    t.onError = Qt::black;
    t.surface = QColor(0x1E, 0x1E, 0x1E);
    t.onSurface = Qt::white;
    t.background = QColor(0x12, 0x12, 0x12);
    t.onBackground = Qt::white;
    t.appBarBackground = QColor(0x1E, 0x1E, 0x1E);
    t.card = QColor(0x2C, 0x2C, 0x2C);
    t.inputFill = QColor(0xFA, 0xFA, 0xFA);
    return t;
}

} // namespace

const AppTheme &AppTheme::lightTheme()
{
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

QPalette AppTheme::palette() const
{
    QPalette p;
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, onBackground);
    p.setColor(QPalette::Base, dark ? inputFill : surface);
    // Input fields stay light in the dark theme, so their text stays dark.
    p.setColor(QPalette::Text, dark ? QColor(0x2C, 0x3E, 0x50) : onSurface);
    p.setColor(QPalette::Button, buttonBackground);
    p.setColor(QPalette::ButtonText, buttonForeground);
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, onPrimary);
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, onSurface);
    p.setColor(QPalette::PlaceholderText, QColor(0x9E, 0x9E, 0x9E));
    return p;
}

QString AppTheme::styleSheet() const
{
    return QStringLiteral(
               "QWidget#appBar { background: %1; color: %2; }"
               "QPushButton[raised=\"true\"] { background: %3; color: %4; padding: 12px 24px; border-radius: 10px; "
               "border: none; }"
               "QLineEdit, QTextEdit, QPlainTextEdit, QComboBox { background: %5; border: 1px solid %6; "
               "border-radius: 10px; padding: 16px; }"
               "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 2px solid %7; }"
               "QFrame[card=\"true\"] { background: %8; border-radius: 12px; }")
        .arg(appBarBackground.name(), appBarForeground.name(), buttonBackground.name(), buttonForeground.name(),
             inputFill.name(), inputBorder.name(), inputFocus.name(), card.name());
}

bool themeModeIsDark(const QString &mode, bool systemIsDark)
{
    if (mode == QLatin1String("dark"))
        return true;
    if (mode == QLatin1String("light"))
        return false;
    return systemIsDark;
}

} // namespace app
