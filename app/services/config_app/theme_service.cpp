/*
 * Keeps the shell's four colours and logo in line with the establishment's settings.
 * `loadThemeFromConfig` asks the settings service, applies the colours, then fetches the logo;
 * defaults take over when nobody is signed in or the settings cannot be had. After the first load,
 * the session's signals trigger further loads or a return to the defaults. Loads may overlap
 * across their waits: `m_generation` tells which one still decides, and `m_activeLoads` when the
 * last has ended.
 */
#include "app/services/config_app/theme_service.h"

#include "app/core/service_registry.h"
#include "app/data/models/parametre_app.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/services/session/jwt_api_service.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <exception>

namespace app {

namespace {

void themeLog(const QString &line)
{
    qDebug().noquote() << QStringLiteral("ThemeService: ") + line;
}

// None covers three cases: no session service, no user, and a user without an establishment.
std::optional<qint64> signedInInstanceOf(JwtApiService *session)
{
    if (!session)
        return std::nullopt;
    const std::optional<User> user = session->user();
    return user ? user->instanceId : std::nullopt;
}

} // namespace

ThemeService::ThemeService(QObject *parent)
    : ThemeService(Options{}, parent)
{
}

ThemeService::ThemeService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

ThemeService::~ThemeService()
{
    onClose();
}

ParametreAppApiService *ThemeService::settingsService() const
{
    return ServiceRegistry::seamOrRegistered<ParametreAppApiService>(m_options.settings);
}

JwtApiService *ThemeService::sessionService() const
{
    return ServiceRegistry::seamOrRegistered<JwtApiService>(m_options.session);
}

QCoro::Task<ThemeService *> ThemeService::onInit()
{
    if (m_initialized)
        co_return this;
    // Set before the wait, so a second call made during the first load returns at once instead of
    // loading and binding twice.
    m_initialized = true;
    QPointer<ThemeService> self(this);
    co_await loadThemeFromConfig();
    if (!self)
        co_return nullptr;
    bindAuthThemeReload();
    co_return this;
}

void ThemeService::onClose()
{
    for (const QMetaObject::Connection &watcher : std::as_const(m_watchers))
        disconnect(watcher);
    m_watchers.clear();
}

QColor ThemeService::parseColor(const QString &text)
{
    QString hex = text;
    const qsizetype hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        hex.remove(hash, 1);
    // Six digits carry no alpha, so full opacity is put in front: "#1E88E5" becomes "FF1E88E5".
    // Eight digits are read as alpha, red, green, blue.
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    // Sixteen hex digits are the most a quint64 holds; only the low 32 bits make the colour in the
    // end.
    bool ok = !hex.isEmpty() && hex.size() <= 16;
    quint64 value = 0;
    for (const QChar c : std::as_const(hex)) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0) {
            ok = false;
            break;
        }
        value = value * 16 + quint64(digit);
    }
    if (!ok) {
        themeLog(QStringLiteral("⚠️ couleur illisible: ") + text);
        return unreadableColor();
    }
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFu));
}

void ThemeService::setColor(QColor &slot, const QColor &value, bool &changed)
{
    // An invalid QColor reports the same rgba as opaque black, so validity is compared as well.
    // `changed` is only ever raised here, which lets several calls share it.
    if (slot.rgba() == value.rgba() && slot.isValid() == value.isValid())
        return;
    slot = value;
    changed = true;
}

void ThemeService::updateColors(std::optional<QColor> navbar, std::optional<QColor> navbarText,
                                std::optional<QColor> sidebar, std::optional<QColor> sidebarText)
{
    bool changed = false;
    if (navbar)
        setColor(m_navbar, *navbar, changed);
    if (navbarText)
        setColor(m_navbarText, *navbarText, changed);
    if (sidebar)
        setColor(m_sidebar, *sidebar, changed);
    if (sidebarText)
        setColor(m_sidebarText, *sidebarText, changed);
    // One signal after all four are stored, so listeners do not see a half-updated palette.
    if (changed)
        Q_EMIT colorsChanged();
}

void ThemeService::setColorsLoaded()
{
    if (m_colorsLoaded)
        return;
    m_colorsLoaded = true;
    Q_EMIT colorsLoadedChanged(true);
}

void ThemeService::setLogo(std::optional<QString> url, std::optional<QByteArray> bytes)
{
    if (m_logoUrl == url && m_logoBytes == bytes)
        return;
    m_logoUrl = std::move(url);
    m_logoBytes = std::move(bytes);
    Q_EMIT logoChanged();
}

// Marks the colours as loaded too, so whoever waits for that signal is released even when no
// settings could be read.
void ThemeService::setDefaultColors()
{
    updateColors(defaultNavbarColor(), defaultNavbarTextColor(), defaultSidebarColor(), defaultSidebarTextColor());
    setLogo(std::nullopt, std::nullopt);
    setColorsLoaded();
}

void ThemeService::applyRecordColors(const ParametreApp &record)
{
    // A colour the settings leave out keeps the one in force.
    auto parsed = [](const std::optional<QString> &text) -> std::optional<QColor> {
        if (!text)
            return std::nullopt;
        return parseColor(*text);
    };
    updateColors(parsed(record.colorNavbar), parsed(record.colorTextNavbar), parsed(record.colorSidebar),
                 parsed(record.colorTextSidebar));
}

// Must run exactly once for each load that was counted in, on each way out while the service
// lives; otherwise the loading state would never end.
void ThemeService::endLoad()
{
    --m_activeLoads;
    if (m_activeLoads == 0)
        Q_EMIT isLoadingChanged(false);
}

QCoro::Task<void> ThemeService::loadThemeFromConfig(bool force)
{
    if (m_activeLoads > 0 && !force)
        co_return;
    // Example: load 1 is waiting when a forced load 2 starts and moves `m_generation` to 2. Load 1
    // resumes, finds 1 against 2, and leaves without applying its result.
    const quint64 generation = ++m_generation;
    if (m_activeLoads++ == 0)
        Q_EMIT isLoadingChanged(true);
    QPointer<ThemeService> self(this);
    bool failed = false;
    try {
        JwtApiService *session = sessionService();
        ParametreAppApiService *settings = settingsService();
        if ((session && !session->isLoggedIn()) || !settings) {
            setDefaultColors();
            endLoad();
            co_return;
        }
        const ParametreAppApiService::ConfigResult result = co_await settings->getConfigApp();
        // After each wait, `self` is checked before any member is touched, since the service may
        // have been destroyed meanwhile.
        if (!self)
            co_return;
        if (generation != m_generation) {
            // A newer load (or a sign-out) decides.
            endLoad();
            co_return;
        }
        // Looked up again rather than reused, as the registered service may have changed during
        // the wait.
        session = sessionService();
        if (session)
            m_currentInstanceId = signedInInstanceOf(session);
        if (result.success && result.data) {
            applyRecordColors(*result.data);
            const ParametreApp &record = *result.data;
            QString reference = record.logoUrl ? record.logoUrl->trimmed() : QString();
            if (reference.isEmpty())
                reference = record.logo ? record.logo->trimmed() : QString();
            std::optional<QByteArray> bytes;
            if (!reference.isEmpty()) {
                settings = settingsService();
                if (settings) {
                    // Caught separately so that a failed logo does not undo the colours already
                    // applied; the reference is then kept without bytes.
                    try {
                        bytes = co_await settings->loadImage(reference);
                    } catch (const std::exception &e) {
                        themeLog(QStringLiteral("⚠️ logo non chargé - ") + QString::fromUtf8(e.what()));
                    }
                }
                if (!self)
                    co_return;
                if (generation != m_generation) {
                    endLoad();
                    co_return;
                }
            }
            setLogo(reference.isEmpty() ? std::nullopt : std::optional<QString>(reference),
                    reference.isEmpty() ? std::nullopt : bytes);
            setColorsLoaded();
        } else {
            setDefaultColors();
        }
    } catch (const std::exception &e) {
        themeLog(QStringLiteral("❌ chargement du thème - ") + QString::fromUtf8(e.what()));
        // Only locals are touched in this handler: the exception may follow a wait during which
        // the service was destroyed. The defaults wait until `self` has been checked.
        failed = true;
    }
    if (!self)
        co_return;
    // The failure of an outdated load must not put defaults over what a newer one applied.
    if (failed && generation == m_generation)
        setDefaultColors();
    endLoad();
}

void ThemeService::scheduleForcedLoad()
{
    QPointer<ThemeService> self(this);
    // The zero timer starts the load from the event loop, once the handlers of the current signal
    // are done.
    QTimer::singleShot(0, this, [self]() {
        if (self)
            self->loadThemeFromConfig(true);
    });
}

void ThemeService::bindAuthThemeReload()
{
    // Drops earlier connections first, so binding again does not make each signal fire twice.
    onClose();
    JwtApiService *session = sessionService();
    if (!session)
        return;
    m_watchers << connect(session, &JwtApiService::loggedInChanged, this, [this](bool loggedIn) {
        if (loggedIn) {
            scheduleForcedLoad();
            return;
        }
        // Nothing read for the session that ended applies any more.
        ++m_generation;
        m_currentInstanceId.reset();
        setDefaultColors();
    });
    m_watchers << connect(session, &JwtApiService::currentUserChanged, this, [this]() {
        const std::optional<qint64> instance = signedInInstanceOf(sessionService());
        // A change of user data within the same establishment loads nothing. A user without an
        // establishment is ignored here; signing out is handled by the other watcher.
        if (instance && instance != m_currentInstanceId)
            scheduleForcedLoad();
    });
}

QColor ThemeService::schoolColor()
{
    if (const ThemeService *theme = ServiceRegistry::instance().findOrNull<ThemeService>())
        return theme->navbarColor();
    return defaultNavbarColor();
}

} // namespace app
