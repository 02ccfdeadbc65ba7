#pragma once

#include "app/modules/settings/data/legal_document_type.h"
#include "app/shell/kit/controller_base.h"
#include "app/translations/app_locale.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace app {

class AppUpdateChecker;
class LanguageService;

// The settings page's state: the notifications preference, the installed
// version and the manual update check, and which view fills the page in
// place of the cards (the pending changes, or a legal document).
class SettingsController : public ControllerBase {
    Q_OBJECT
    Q_PROPERTY(bool showPendingSync READ showPendingSync NOTIFY showPendingSyncChanged)
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled NOTIFY notificationsEnabledChanged)
    Q_PROPERTY(bool isCheckingUpdate READ isCheckingUpdate NOTIFY isCheckingUpdateChanged)
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY appVersionChanged)
public:
    static QString notificationsKey() { return QStringLiteral("notifications_enabled"); }

    struct Options {
        // Opens the preferences; null when they cannot be opened. Empty: the
        // application's QSettings.
        std::function<std::unique_ptr<QSettings>()> openSettings;
    };

    explicit SettingsController(QObject *parent = nullptr);
    explicit SettingsController(Options options, QObject *parent = nullptr);
    ~SettingsController() override;

    // Looks up the language service, reads the preference and the version.
    void onInit();

    bool showPendingSync() const { return m_showPendingSync; }
    void openPendingSync();
    void closePendingSync();

    std::optional<LegalDocumentType> activeLegalDocument() const { return m_activeLegalDocument; }
    void openLegalDocument(LegalDocumentType type);
    void closeLegalDocument();

    bool notificationsEnabled() const { return m_notificationsEnabled; }
    // The switch takes the new position at once; a failed write is let go.
    void toggleNotifications(bool enabled);

    // False without a language service, else the service's answer.
    QCoro::Task<bool> changeLanguage(AppLocale locale);
    // A language option was chosen (the current one too): the change, then
    // "language_changed" or "error_try_again".
    QCoro::Task<> selectLanguage(AppLocale locale);

    QString appVersion() const { return m_appVersion; }
    // The version a reader shows: the one read, else the build's own.
    QString shownVersion() const;
    // The version text of the build (what precedes "+build").
    static QString buildVersionText();

    bool canCheckDesktopUpdate() const;
    bool isCheckingUpdate() const { return m_isCheckingUpdate; }
    QCoro::Task<> checkForAppUpdate();

Q_SIGNALS:
    void showPendingSyncChanged(bool shown);
    void activeLegalDocumentChanged();
    void notificationsEnabledChanged(bool enabled);
    void isCheckingUpdateChanged(bool checking);
    void appVersionChanged(const QString &version);

private:
    void loadSettings();
    void loadAppVersion();
    std::unique_ptr<QSettings> openPreferences() const;
    void setNotificationsEnabled(bool enabled);
    void setCheckingUpdate(bool checking);
    void setAppVersion(const QString &version);

    Options m_options;
    LanguageService *m_languageService = nullptr;
    std::unique_ptr<QSettings> m_prefs;
    bool m_showPendingSync = false;
    std::optional<LegalDocumentType> m_activeLegalDocument;
    bool m_notificationsEnabled = true;
    bool m_isCheckingUpdate = false;
    QString m_appVersion;
};

} // namespace app
