#pragma once

#include "app/data/models/parametre_app.h"
#include "app/services/config_app/picked_file.h"
#include "app/shell/kit/controller_base.h"
#include "app/shell/kit/request_generation.h"
#include "app/widgets/text_controller.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace app {

class HttpClient;
class JwtApiService;
class ParametreAppApiService;

// How the coordinates of the establishment are entered: looked up from the
// chosen locality, or typed. Screen state only, never saved.
enum class ConfigCoordinatesMode { Automatic, Manual };

// The establishment configuration form of "/config-app", registered under
// the tag "config_app": the settings record spread over text fields, flags
// and choices, its checks and save, the theme and assistant told after a
// save, the region > prefecture > commune cascade with its cached lists, and
// the coordinates looked up from the chosen locality. Saving needs
// "modifier_configuration".
class ConfigAppController : public ControllerBase
{
    Q_OBJECT
public:
    static inline const QString kTag = QStringLiteral("config_app");
    static inline const QString kViewKey = QStringLiteral("afficher_configuration");
    static inline const QString kEditKey = QStringLiteral("modifier_configuration");

    struct Options
    {
        // Empty: the registered service.
        std::function<ParametreAppApiService *()> service;
        // Empty: the registered session (may be absent).
        std::function<JwtApiService *()> session;
        // Empty: the build's place-search address.
        QString placeSearchBaseUrl;
        // Empty: the application's preferences.
        std::function<std::unique_ptr<QSettings>()> openSettings;
        // A picked image, none when cancelled; empty: a file chosen through
        // the UI port (gallery), none from a camera (this build has none).
        std::function<QCoro::Task<std::optional<PickedFile>>(bool camera)> pickImage;
    };

    explicit ConfigAppController(Options options = {}, QObject *parent = nullptr);
    ~ConfigAppController() override;

    // Sets the children field, follows the session's establishment and
    // starts the settings and regions loads.
    void onInit();
    void onClose();

    QCoro::Task<void> loadConfigApp();
    // The rights read again, then the settings and regions.
    QCoro::Task<void> refreshOnScreenEnter();
    // The checks, then the save; the outcome in a notice and the banner.
    QCoro::Task<void> saveConfigApp();
    QCoro::Task<void> pickLogo();
    QCoro::Task<void> takePhoto();

    // ---- state ----
    const std::optional<ParametreApp> &config() const { return m_config; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    QString errorMessage() const { return m_errorMessage; }
    QString successMessage() const { return m_successMessage; }
    bool canSave() const { return canEdit(); }
    const std::optional<PickedFile> &logoFile() const { return m_logoFile; }

    TextController nom, sigle, devise, ire, dce, adresse, telephone, telephone2, telephone3, email;
    TextController heureDebut, heureFin, matriculePattern, recuNumeroPattern;
    TextController remiseAnnuelle, remiseFamille, remiseSimple, remiseFamilleNbEnfants;
    TextController latitude, longitude;

    QString matriculeMode() const { return m_matriculeMode; }
    void setMatriculeMode(const QString &mode);
    QString regleCalculMoyenne() const { return m_regle; }
    void setRegleCalculMoyenne(const QString &rule);

    enum class Remise { Annuelle, Famille, Simple };
    bool remiseActive(Remise kind) const;
    // Unticking also empties the percentage.
    void setRemiseActive(Remise kind, bool active);

    // "navbar", "navbar_text", "sidebar", "sidebar_text".
    QString colorText(const QString &which) const;
    void setColorText(const QString &which, const QString &text);

    bool twoFaEnabled() const { return m_twoFaEnabled; }
    // Turning it off clears the four methods.
    void setTwoFaEnabled(bool enabled);
    bool twoFaOtpSms() const { return m_otpSms; }
    bool twoFaOtpEmail() const { return m_otpEmail; }
    bool twoFaFingerprint() const { return m_fingerprint; }
    bool twoFaFace() const { return m_face; }
    std::optional<QString> selectedOtpMethod() const;
    void selectOtpMethod(const QString &method);
    void toggleOtpMethod(const QString &method);
    std::optional<QString> selectedBiometricMethod() const;
    void selectBiometricMethod(const QString &method);
    void toggleBiometricMethod(const QString &method);

    bool aiEnabled() const { return m_aiEnabled; }
    void setAiEnabled(bool enabled);
    QString aiProvider() const { return m_aiProvider; }
    void setAiProvider(const QString &provider);
    QString aiModel() const { return m_aiModel; }
    // Kept trimmed.
    void setAiModel(const QString &model);

    // ---- localities and coordinates ----
    const QVariantList &regions() const { return m_regions; }
    const QVariantList &prefectures() const { return m_prefectures; }
    const QVariantList &communes() const { return m_communes; }
    std::optional<qint64> selectedRegionId() const { return m_regionId; }
    std::optional<qint64> selectedPrefectureId() const { return m_prefectureId; }
    std::optional<qint64> selectedCommuneId() const { return m_communeId; }
    QCoro::Task<void> loadRegions();
    QCoro::Task<void> loadPrefectures(qint64 regionId, std::optional<qint64> selectPrefectureId = std::nullopt,
                                      std::optional<qint64> selectCommuneId = std::nullopt);
    QCoro::Task<void> loadCommunes(qint64 prefectureId, std::optional<qint64> selectCommuneId = std::nullopt);
    void onRegionChanged(std::optional<qint64> id);
    void onPrefectureChanged(std::optional<qint64> id);
    void onCommuneChanged(std::optional<qint64> id);
    ConfigCoordinatesMode coordinatesMode() const { return m_coordinatesMode; }
    void setCoordinatesMode(ConfigCoordinatesMode mode);
    bool isFetchingCoordinates() const { return m_fetchingCoordinates; }
    bool canFetchCoordinates() const;
    QCoro::Task<void> fetchCoordinatesFromLocality();
    QString localitySummaryLabel() const;

    // "#RRGGBB" opaque, eight digits with the alpha first, other
    // hexadecimal numbers as ARGB bits; grey when it is no number.
    static QColor parseColorFromHex(const QString &text);
    // The decimal text of a coordinate: the shortest that reads back the
    // same, a whole number keeping ".0".
    static QString coordinateText(double value);

Q_SIGNALS:
    void configChanged();
    void loadingChanged(bool loading);
    void savingChanged(bool saving);
    void messagesChanged();
    // A flag or choice of the form changed.
    void formChanged();
    void logoFileChanged();
    void localitiesChanged();
    void coordinatesChanged();

private:
    ParametreAppApiService *service() const;
    JwtApiService *session() const;
    std::optional<qint64> currentInstanceId() const;
    void bindInstanceReload();
    QCoro::Task<void> reloadConfigAndRegions();
    void populateForm();
    QCoro::Task<void> restoreLocaliteFromConfig();
    QCoro::Task<void> pickInto(bool camera);
    std::optional<QString> checkBeforeSave() const;
    ParametreApp::Changes formChanges() const;
    void updateAppTheme();
    void tellAssistant(bool enabled);
    void setLoading(bool loading);
    void setSaving(bool saving);
    // A success sets the success text and clears the error; else the reverse.
    void showFeedback(const QString &message, WriteOutcome::Tone tone, bool isSuccess);

    // GET of a locality list: the answer's list, or none on any failure.
    QCoro::Task<std::optional<QVariantList>> fetchLocalites(QString path, QString parameter, qint64 id);
    void cacheLocalites(const QString &suffix, const QVariantList &list) const;
    QVariantList cachedLocalites(const QString &suffix) const;
    std::unique_ptr<QSettings> settings() const;

    Options m_options;
    std::optional<ParametreApp> m_config;
    bool m_loading = false;
    bool m_saving = false;
    QString m_errorMessage;
    QString m_successMessage;
    std::optional<PickedFile> m_logoFile;

    QString m_matriculeMode;
    QString m_regle;
    bool m_remiseAnnuelleActive = false;
    bool m_remiseFamilleActive = false;
    bool m_remiseSimpleActive = false;
    bool m_primeResponsabilite = false;
    bool m_primeLogement = false;
    bool m_primeTransport = false;
    bool m_primeAnciennete = false;
    bool m_primeCherteVie = false;
    QString m_colorNavbar;
    QString m_colorTextNavbar;
    QString m_colorSidebar;
    QString m_colorTextSidebar;
    bool m_twoFaEnabled = false;
    bool m_otpSms = false;
    bool m_otpEmail = false;
    bool m_fingerprint = false;
    bool m_face = false;
    bool m_aiEnabled = false;
    QString m_aiProvider;
    QString m_aiModel;

    QVariantList m_regions;
    QVariantList m_prefectures;
    QVariantList m_communes;
    std::optional<qint64> m_regionId;
    std::optional<qint64> m_prefectureId;
    std::optional<qint64> m_communeId;
    ConfigCoordinatesMode m_coordinatesMode = ConfigCoordinatesMode::Automatic;
    bool m_fetchingCoordinates = false;

    // The newest load of each decides.
    RequestGeneration m_configLoads;
    RequestGeneration m_regionLoads;
    RequestGeneration m_prefectureLoads;
    RequestGeneration m_communeLoads;

    QMetaObject::Connection m_instanceWatcher;
    std::optional<qint64> m_lastInstanceId;
};

} // namespace app
