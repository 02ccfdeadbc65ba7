#pragma once

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace app {

class JwtApiService;
class ParametreAppApiService;
struct ParametreApp;

// The establishment's frame colours (navigation bar and its text, side bar
// and its text) and logo, read from its settings. Signing in or moving to
// another establishment loads them again; signing out puts the defaults
// back at once. Of loads that cross, the one started last decides.
class ThemeService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor navbarColor READ navbarColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor navbarTextColor READ navbarTextColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor sidebarColor READ sidebarColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor sidebarTextColor READ sidebarTextColor NOTIFY colorsChanged)
    Q_PROPERTY(bool colorsLoaded READ colorsLoaded NOTIFY colorsLoadedChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    static QColor defaultNavbarColor() { return QColor::fromRgba(0xFF1A5276); }
    // The registered theme's navigation colour (the school's), the default
    // one while no theme service is registered.
    static QColor schoolColor();
    static QColor defaultNavbarTextColor() { return QColor::fromRgba(0xFFFFFFFF); }
    static QColor defaultSidebarColor() { return QColor::fromRgba(0xFFF5F5F5); }
    static QColor defaultSidebarTextColor() { return QColor::fromRgba(0xFF000000); }
    // What a colour text that is no hexadecimal number gives.
    static QColor unreadableColor() { return QColor::fromRgba(0xFF9E9E9E); }

    struct Options
    {
        // Empty: the registered services (either may be absent).
        std::function<ParametreAppApiService *()> settings;
        std::function<JwtApiService *()> session;
    };

    explicit ThemeService(QObject *parent = nullptr);
    explicit ThemeService(Options options, QObject *parent = nullptr);
    ~ThemeService() override;

    // Loads the colours, then follows the session; later calls do nothing.
    QCoro::Task<ThemeService *> onInit();
    void onClose();

    // Without `force`, nothing happens while a load runs.
    QCoro::Task<void> loadThemeFromConfig(bool force = false);
    // Each colour given replaces its own at once.
    void updateColors(std::optional<QColor> navbar, std::optional<QColor> navbarText = std::nullopt,
                      std::optional<QColor> sidebar = std::nullopt, std::optional<QColor> sidebarText = std::nullopt);

    // "#RRGGBB" (opaque), eight digits with the alpha first, or any other
    // hexadecimal number as ARGB bits ("#ABC": 0x00000ABC); grey otherwise.
    static QColor parseColor(const QString &text);

    QColor navbarColor() const { return m_navbar; }
    QColor navbarTextColor() const { return m_navbarText; }
    QColor sidebarColor() const { return m_sidebar; }
    QColor sidebarTextColor() const { return m_sidebarText; }
    std::optional<QString> instanceLogoUrl() const { return m_logoUrl; }
    std::optional<QByteArray> instanceLogoBytes() const { return m_logoBytes; }
    bool colorsLoaded() const { return m_colorsLoaded; }
    bool isLoading() const { return m_activeLoads > 0; }
    std::optional<qint64> currentInstanceId() const { return m_currentInstanceId; }

Q_SIGNALS:
    void colorsChanged();
    void logoChanged();
    void colorsLoadedChanged(bool loaded);
    void isLoadingChanged(bool loading);

private:
    ParametreAppApiService *settingsService() const;
    JwtApiService *sessionService() const;
    void bindAuthThemeReload();
    void scheduleForcedLoad();
    void setDefaultColors();
    void applyRecordColors(const ParametreApp &record);
    void setLogo(std::optional<QString> url, std::optional<QByteArray> bytes);
    void setColorsLoaded();
    void setColor(QColor &slot, const QColor &value, bool &changed);
    void endLoad();

    Options m_options;
    QColor m_navbar = defaultNavbarColor();
    QColor m_navbarText = defaultNavbarTextColor();
    QColor m_sidebar = defaultSidebarColor();
    QColor m_sidebarText = defaultSidebarTextColor();
    std::optional<QString> m_logoUrl;
    std::optional<QByteArray> m_logoBytes;
    bool m_colorsLoaded = false;
    int m_activeLoads = 0;
    // Grows with every load started and every sign-out: only the newest
    // load applies what it read.
    quint64 m_generation = 0;
    std::optional<qint64> m_currentInstanceId;
    QList<QMetaObject::Connection> m_watchers;
    bool m_initialized = false;
};

} // namespace app
