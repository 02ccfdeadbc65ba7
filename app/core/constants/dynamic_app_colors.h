#pragma once

#include <QColor>

#include <functional>
#include <optional>

namespace app {

// The establishment's own colours, as the theme service holds them.
struct ThemeColors {
    QColor navbar;
    QColor navbarText;
    QColor sidebar;
};

// The application colours. The primary, navbar-text and sidebar colours
// follow the establishment's theme while a theme source is installed (the
// theme service installs one when it is registered); each getter asks the
// source again, nothing is cached.
class DynamicAppColors {
public:
    // The brand colours.
    static QColor defaultPrimary() { return QColor(0x1A, 0x52, 0x76); }
    static QColor defaultSecondary() { return QColor(0x2E, 0xCC, 0x71); }
    static QColor defaultAccent() { return QColor(0xF3, 0x9C, 0x12); }
    static QColor error() { return QColor(0xE7, 0x4C, 0x3C); }
    static QColor darkText() { return QColor(0x2C, 0x3E, 0x50); }
    static QColor lightBackground() { return QColor(0xF5, 0xF5, 0xF5); }

    using ThemeSource = std::function<std::optional<ThemeColors>()>;

    // Empty, or a source answering none: the defaults.
    void setThemeSource(ThemeSource source) { m_source = std::move(source); }
    bool hasThemeSource() const { return static_cast<bool>(m_source); }

    QColor primary() const;
    QColor secondary() const { return defaultSecondary(); }
    QColor accent() const { return defaultAccent(); }
    QColor navbarText() const;
    QColor sidebar() const;

    // Black on a background whose relative luminance (WCAG 2) is above 0.5,
    // white otherwise.
    static QColor getContrastColor(const QColor &background);
    static double relativeLuminance(const QColor &color);

private:
    std::optional<ThemeColors> themeColors() const;

    ThemeSource m_source;
};

// The one instance of the process, created on first use.
DynamicAppColors &appColors();

} // namespace app
