/*
 * Reads the stored theme preference once and announces the mode when it differs from the current
 * one. `onInit` opens the preferences through the options' opener, maps the text to a mode and
 * passes it to `setMode`, which emits the signal. Nothing here writes the preference back.
 */
#include "app/services/config_app/theme_mode_service.h"

#include <QDebug>
#include <QSettings>

#include <exception>
#include <stdexcept>

namespace app {

ThemeModeService::ThemeModeService(QObject *parent)
    : ThemeModeService(Options{}, parent)
{
}

ThemeModeService::ThemeModeService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Both constructors pass through here, so `onInit` can call the opener without checking it.
    if (!m_options.openSettings)
        m_options.openSettings = [] { return std::make_unique<QSettings>(); };
}

ThemeModeService::~ThemeModeService() = default;

ThemeModeService::Mode ThemeModeService::fromString(const QString &text)
{
    if (text == QLatin1String("light"))
        return Mode::Light;
    if (text == QLatin1String("dark"))
        return Mode::Dark;
    return Mode::System;
}

QString ThemeModeService::themeModeName() const
{
    switch (m_mode) {
    case Mode::Light: return QStringLiteral("light");
    case Mode::Dark: return QStringLiteral("dark");
    case Mode::System: break;
    }
    return QStringLiteral("system");
}

void ThemeModeService::onInit()
{
    if (m_initialized)
        return;
    // Set before reading, so a failed read is not tried again.
    m_initialized = true;
    try {
        const std::unique_ptr<QSettings> settings = m_options.openSettings();
        if (!settings)
            throw std::runtime_error("préférences indisponibles");
        setMode(fromString(settings->value(preferenceKey()).toString()));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("⚠️ ThemeModeService: ") + QString::fromUtf8(e.what());
        setMode(Mode::System);
    }
}

void ThemeModeService::setMode(Mode mode)
{
    // The mode starts as System, so a missing preference emits nothing.
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT themeModeChanged(m_mode);
}

} // namespace app
