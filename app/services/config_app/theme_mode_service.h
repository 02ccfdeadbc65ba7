#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSettings;

namespace app {

// The light, dark or system theme mode, read once from the preference
// "theme_mode" ("light" or "dark"; anything else is the system's).
class ThemeModeService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(app::ThemeModeService::Mode themeMode READ themeMode NOTIFY themeModeChanged)
public:
    enum class Mode { Light, Dark, System };
    Q_ENUM(Mode)

    static QString preferenceKey() { return QStringLiteral("theme_mode"); }

    struct Options
    {
        // Opens the preferences; null when they cannot be opened. Empty:
        // the application's QSettings.
        std::function<std::unique_ptr<QSettings>()> openSettings;
    };

    explicit ThemeModeService(QObject *parent = nullptr);
    explicit ThemeModeService(Options options, QObject *parent = nullptr);
    ~ThemeModeService() override;

    // Reads the preference; later calls do nothing.
    void onInit();

    Mode themeMode() const { return m_mode; }
    // "light", "dark" or "system", as the shell's theme reads it.
    QString themeModeName() const;
    static Mode fromString(const QString &text);

Q_SIGNALS:
    void themeModeChanged(app::ThemeModeService::Mode mode);

private:
    void setMode(Mode mode);

    Options m_options;
    Mode m_mode = Mode::System;
    bool m_initialized = false;
};

} // namespace app
