/*
 * Holds the state of the settings page: the notification switch, the pending-sync and
 * legal-document panels, the language and the shown version. Its setters share one pattern: they
 * return when nothing changes, otherwise they store the value and then signal it, so a listener
 * that reads back sees the new state. The slow work, changing language and checking for an update,
 * runs in coroutines that check the controller is still alive before touching it again.
 */
#include "app/modules/settings/controllers/settings_controller.h"

#include "app/services/app_update/app_update_checker.h"
#include "app/services/language/language_service.h"
#include "app/translations/app_translations.h"
#include "app/utils/app_info.h"

#include <QSettings>

namespace app {

SettingsController::SettingsController(QObject *parent) : SettingsController(Options{}, parent) {}

SettingsController::SettingsController(Options options, QObject *parent)
    : ControllerBase(parent)
    , m_options(std::move(options))
{
}

SettingsController::~SettingsController() = default;

void SettingsController::onInit()
{
    // Looked up once and possibly null; changeLanguage checks it before use.
    m_languageService = service<LanguageService>();
    loadSettings();
    loadAppVersion();
}

std::unique_ptr<QSettings> SettingsController::openPreferences() const
{
    // A caller's factory replaces the default store and may return null, so users of the result
    // have to check it.
    if (m_options.openSettings)
        return m_options.openSettings();
    return std::make_unique<QSettings>();
}

void SettingsController::loadSettings()
{
    m_prefs = openPreferences();
    // No store, or an unreadable one: the switch stays on.
    bool enabled = true;
    if (m_prefs && m_prefs->status() == QSettings::NoError) {
        const QVariant stored = m_prefs->value(notificationsKey());
        // A key that was not stored gives an invalid variant, whose toBool is false. Without this
        // test the switch would start off for a new user.
        if (stored.isValid())
            enabled = stored.toBool();
    }
    setNotificationsEnabled(enabled);
}

void SettingsController::toggleNotifications(bool enabled)
{
    // The switch moves before the write, so it answers at once and keeps its position for this
    // controller's lifetime even if the store fails.
    setNotificationsEnabled(enabled);
    if (!m_prefs)
        m_prefs = openPreferences();
    if (!m_prefs)
        return;
    m_prefs->setValue(notificationsKey(), enabled);
    // QSettings delays its writes, so the status reflects this one only after a sync.
    m_prefs->sync();
    // A store that failed is opened afresh for the next write.
    if (m_prefs->status() != QSettings::NoError)
        m_prefs.reset();
}

void SettingsController::setNotificationsEnabled(bool enabled)
{
    if (m_notificationsEnabled == enabled)
        return;
    m_notificationsEnabled = enabled;
    Q_EMIT notificationsEnabledChanged(enabled);
}

void SettingsController::openPendingSync()
{
    if (m_showPendingSync)
        return;
    m_showPendingSync = true;
    Q_EMIT showPendingSyncChanged(true);
}

void SettingsController::closePendingSync()
{
    if (!m_showPendingSync)
        return;
    m_showPendingSync = false;
    Q_EMIT showPendingSyncChanged(false);
}

void SettingsController::openLegalDocument(LegalDocumentType type)
{
    // While no document is open the optional is empty and equals no type, so the first opening
    // passes. Opening another type replaces the current one without a close in between.
    if (m_activeLegalDocument == type)
        return;
    m_activeLegalDocument = type;
    Q_EMIT activeLegalDocumentChanged();
}

void SettingsController::closeLegalDocument()
{
    if (!m_activeLegalDocument)
        return;
    m_activeLegalDocument.reset();
    Q_EMIT activeLegalDocumentChanged();
}

QCoro::Task<bool> SettingsController::changeLanguage(AppLocale locale)
{
    if (!m_languageService)
        co_return false;
    QPointer<LanguageService> language(m_languageService);
    const bool changed = co_await language->changeLanguage(locale);
    co_return changed;
}

QCoro::Task<> SettingsController::selectLanguage(AppLocale locale)
{
    // Taken before the wait, since the page and its controller can go while the language is
    // changing.
    const Guard alive = guard();
    const bool changed = co_await changeLanguage(locale);
    if (!alive)
        co_return;
    // Said in the language now in force.
    if (changed)
        ui().notify(t("language_changed"), QString(), WriteOutcome::Tone::Success);
    else
        ui().notify(t("error_try_again"), QString(), WriteOutcome::Tone::Error);
}

QString SettingsController::buildVersionText()
{
    // Keeps what precedes the first plus sign: "1.4.2+37" becomes "1.4.2", and a version without
    // one is kept whole.
    const QString version = AppInfo::version().section(QLatin1Char('+'), 0, 0).trimmed();
    return version;
}

QString SettingsController::shownVersion() const
{
    return m_appVersion.isEmpty() ? buildVersionText() : m_appVersion;
}

void SettingsController::loadAppVersion()
{
    // The update service's version is preferred where that service exists; elsewhere the build's
    // own text is used.
    if (AppUpdateChecker *checker = service<AppUpdateChecker>()) {
        setAppVersion(checker->installedVersion());
        return;
    }
    setAppVersion(buildVersionText());
}

void SettingsController::setAppVersion(const QString &version)
{
    if (m_appVersion == version)
        return;
    m_appVersion = version;
    Q_EMIT appVersionChanged(version);
}

bool SettingsController::canCheckDesktopUpdate() const
{
    return ServiceRegistry::instance().isRegistered<AppUpdateChecker>();
}

void SettingsController::setCheckingUpdate(bool checking)
{
    if (m_isCheckingUpdate == checking)
        return;
    m_isCheckingUpdate = checking;
    Q_EMIT isCheckingUpdateChanged(checking);
}

QCoro::Task<> SettingsController::checkForAppUpdate()
{
    AppUpdateChecker *checker = service<AppUpdateChecker>();
    // The flag lets one check run at a time; a second request ends here without a message.
    if (!checker || m_isCheckingUpdate)
        co_return;
    const Guard alive = guard();
    setCheckingUpdate(true);
    const AppUpdateCheckResult result = co_await checker->checkForUpdate(true);
    if (!alive)
        co_return;
    if (!result.installedVersion.isEmpty())
        setAppVersion(result.installedVersion);
    // Looked up again: the service may have gone while the check ran.
    if (AppUpdateChecker *shown = service<AppUpdateChecker>())
        co_await shown->showResult(result, true);
    // Cleared after the result has been shown, so a new check cannot start meanwhile. The guard is
    // read again because showing the result is another wait.
    if (alive)
        setCheckingUpdate(false);
}

} // namespace app
