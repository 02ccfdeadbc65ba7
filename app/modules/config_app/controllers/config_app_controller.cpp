/*
 * Drives the school settings screen: it loads the stored configuration into editable fields,
 * checks and saves them, and fills the region, prefecture and commune lists and the map
 * coordinates. A load puts the record in m_config, copies it to the form, then restores the
 * locality choice from it; a save builds a change set from the form and takes back the returned
 * record. Network work runs in coroutines, which check a guard after an await before touching
 * members, and numbered tickets drop answers overtaken by a newer request. Locality lists are
 * cached in QSettings and read back when the server gives none.
 */
#include "app/modules/config_app/controllers/config_app_controller.h"

#include "app/core/constants/config_screen_palette.h"
#include "app/core/service_registry.h"
#include "app/modules/config_app/config_app_hooks.h"
#include "app/modules/config_app/controllers/config_app_checks.h"
#include "app/modules/config_app/controllers/config_localites.h"
#include "app/modules/config_app/controllers/place_search_address.h"
#include "app/services/config_app/logo_background_remover.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/services/config_app/theme_service.h"
#include "app/services/http/http_client.h"
#include "app/services/session/jwt_api_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QLocale>
#include <QSettings>
#include <QTimer>
#include <QUrlQuery>

#include <array>
#include <stdexcept>

namespace app {

namespace {

void configControllerLog(const QString &line)
{
    qDebug().noquote() << QStringLiteral("ConfigAppController:") << line;
}

QString configTextOf(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// A picked file the screen may use as it is when processing gives nothing.
bool configLogoExtensionAccepted(const PickedFile &file)
{
    // Judged by the end of the name alone, ignoring case: "Logo.PNG" passes and "scan.heic" does
    // not. The path stands in when the picker gave no name.
    const QString name = (file.name.isEmpty() ? file.path : file.name).toLower();
    for (const char *suffix : {".png", ".jpg", ".jpeg", ".webp", ".gif"})
        if (name.endsWith(QLatin1String(suffix)))
            return true;
    return false;
}

std::optional<double> configCoordinateOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Accepts a coordinate sent either as a JSON number or as a string such as "9.509". An absent key
// or another JSON type turns into an empty string, fails the conversion and gives nothing. The 17
// digits let a double pass through text without losing precision.
std::optional<double> configPlaceNumber(const QJsonValue &value)
{
    bool ok = false;
    const QString text = value.isDouble() ? QString::number(value.toDouble(), 'g', 17) : value.toString();
    const double number = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

// Sets the bearer token of the session on the locality requests (no
// refresh, no replay).
class LocaliteTokenInterceptor : public HttpInterceptor
{
public:
    // Held through a QPointer because the session object belongs to someone else and may be
    // destroyed before the request goes out; the pointer then reads as null.
    explicit LocaliteTokenInterceptor(QPointer<JwtApiService> session) : m_session(std::move(session)) {}

    QCoro::Task<void> onRequest(HttpRequest &request) override
    {
        if (!m_session)
            co_return;
        // With no session or an empty token the request still goes out, only without the
        // Authorization header.
        const QString token = co_await m_session->getToken();
        if (!token.isEmpty())
            request.setHeader("Authorization", "Bearer " + token.toUtf8());
    }

private:
    QPointer<JwtApiService> m_session;
};

} // namespace

// These starting values are what the screen shows until a configuration arrives. They match the
// fallbacks in populateForm, so keep the two in step when a default changes.
ConfigAppController::ConfigAppController(Options options, QObject *parent)
    : ControllerBase(parent)
    , m_options(std::move(options))
    , m_matriculeMode(QStringLiteral("defaut"))
    , m_regle(QStringLiteral("total_classe"))
    , m_colorNavbar(ConfigScreenPalette::defaultNavbarText())
    , m_colorTextNavbar(ConfigScreenPalette::defaultTextNavbarText())
    , m_colorSidebar(ConfigScreenPalette::defaultSidebarText())
    , m_colorTextSidebar(ConfigScreenPalette::defaultTextSidebarText())
    , m_aiProvider(QStringLiteral("openai"))
{
}

ConfigAppController::~ConfigAppController()
{
    // The session may outlive this controller, so the watcher is cut here too. Running onClose
    // twice does no harm, since it empties the connection handle after disconnecting.
    onClose();
}

// Looked up on each call, not kept, so a service registered later is found. When the option is set
// its answer is final: a null from it does not fall back to the registry. Callers must handle
// null.
ParametreAppApiService *ConfigAppController::service() const
{
    if (m_options.service)
        return m_options.service();
    return ServiceRegistry::instance().findOrNull<ParametreAppApiService>();
}

JwtApiService *ConfigAppController::session() const
{
    if (m_options.session)
        return m_options.session();
    return ServiceRegistry::instance().findOrNull<JwtApiService>();
}

// No session, no signed-in user and a user without an instance all give the same empty result, so
// callers cannot tell them apart.
std::optional<qint64> ConfigAppController::currentInstanceId() const
{
    const JwtApiService *s = session();
    if (!s)
        return std::nullopt;
    const std::optional<User> user = s->user();
    return user ? user->instanceId : std::nullopt;
}

void ConfigAppController::onInit()
{
    remiseFamilleNbEnfants.setText(QStringLiteral("2"));
    readPermissionsOf(QStringLiteral("configuration"));
    // Noted before the watcher is connected, so that a later user change within the same instance
    // is not taken for a switch and does not reload the form.
    if (session())
        m_lastInstanceId = currentInstanceId();
    bindInstanceReload();
    // Both loads start without waiting for each other. If the configuration arrives while the
    // regions are still empty, restoreLocaliteFromConfig asks for them again, and the region
    // ticket makes the later request the one that counts.
    whenDone(loadConfigApp(), []() {});
    whenDone(loadRegions(), []() {});
}

void ConfigAppController::onClose()
{
    if (m_instanceWatcher)
        disconnect(m_instanceWatcher);
    m_instanceWatcher = {};
}

// Reloads the screen when the signed-in user moves to another instance. An earlier connection is
// dropped first, so calling this again does not make one change trigger two reloads.
void ConfigAppController::bindInstanceReload()
{
    JwtApiService *s = session();
    if (!s)
        return;
    if (m_instanceWatcher)
        disconnect(m_instanceWatcher);
    m_instanceWatcher = connect(s, &JwtApiService::currentUserChanged, this, [this]() {
        const std::optional<qint64> instance = currentInstanceId();
        // A change that leaves no instance, such as a sign-out, is ignored and the last id is
        // kept. Going from 3 to none and back to 3 therefore reloads nothing, while going from 3
        // to 5 does.
        if (!instance || instance == m_lastInstanceId)
            return;
        m_lastInstanceId = instance;
        // Put off to the next turn of the event loop so the reload starts after the signal's other
        // receivers have run. With this as context the call is dropped if the controller dies
        // first.
        QTimer::singleShot(0, this, [this]() { whenDone(reloadConfigAndRegions(), []() {}); });
    });
}

// Runs one after the other, so the configuration's own locality restore is over before the region
// list is fetched afresh.
QCoro::Task<void> ConfigAppController::reloadConfigAndRegions()
{
    const Guard alive = guard();
    co_await loadConfigApp();
    if (!alive)
        co_return;
    co_await loadRegions();
}

// Permissions are refreshed from the server first and read into the controller afterwards; reading
// them earlier would show the old rights. The local session pointer is not used after the await,
// as the instance id goes through session() again.
QCoro::Task<void> ConfigAppController::refreshOnScreenEnter()
{
    const Guard alive = guard();
    if (JwtApiService *s = session()) {
        co_await s->refreshMyPermissionsFromApi();
        if (!alive)
            co_return;
        // Brings the watcher's reference up to date, because the reload below already covers the
        // instance found by this refresh.
        m_lastInstanceId = currentInstanceId();
    }
    readPermissionsOf(QStringLiteral("configuration"));
    co_await reloadConfigAndRegions();
}

// ---- load ----

void ConfigAppController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged(loading);
}

void ConfigAppController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged(saving);
}

// Fetches the configuration and rebuilds the form from it. Each call takes a ticket, and a call
// that finds itself overtaken leaves without touching the form or the loading flag. On failure the
// previous m_config and the form stay as they were and only the error message changes.
QCoro::Task<void> ConfigAppController::loadConfigApp()
{
    const Guard alive = guard();
    const quint64 ticket = m_configLoads.next();
    setLoading(true);
    if (!m_errorMessage.isEmpty()) {
        m_errorMessage.clear();
        Q_EMIT messagesChanged();
    }
    ParametreAppApiService *svc = service();
    if (!svc) {
        m_errorMessage = AppTranslations::tr(QStringLiteral("config_error_load"));
        Q_EMIT messagesChanged();
        setLoading(false);
        co_return;
    }
    const ParametreAppApiService::ConfigResult result = co_await svc->getConfigApp();
    // A newer load answers for both.
    if (!alive || !m_configLoads.isCurrent(ticket))
        co_return;
    if (result.success) {
        m_config = result.data;
        populateForm();
        Q_EMIT configChanged();
        // Awaited before the loading flag drops, so the screen counts as loading until the
        // locality lists are in place too.
        co_await restoreLocaliteFromConfig();
        if (!alive)
            co_return;
    } else {
        m_errorMessage =
            result.message.isEmpty() ? AppTranslations::tr(QStringLiteral("config_error_load")) : result.message;
        Q_EMIT messagesChanged();
    }
    // The ticket is tested again because a new load may have started during the locality restore.
    // If load 2 began while load 1 waited here, load 1 leaves the flag raised and load 2 lowers
    // it.
    if (m_configLoads.isCurrent(ticket))
        setLoading(false);
}

// Writes the shortest text that reads back as the same double and keeps a decimal point on whole
// numbers: 9 gives "9.0" and 9.51 gives "9.51". Exponent forms such as "1e+20", and "nan" or
// "inf", which both contain an n, get no suffix.
QString ConfigAppController::coordinateText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

// Overwrites the form fields from m_config, unsaved edits included. It sets the members directly
// rather than through the setters, so listeners get one formChanged at the end instead of one per
// field. The region, prefecture and commune are left to restoreLocaliteFromConfig.
void ConfigAppController::populateForm()
{
    if (!m_config)
        return;
    const ParametreApp &c = *m_config;
    nom.setText(configTextOf(c.nom));
    sigle.setText(configTextOf(c.sigle));
    devise.setText(configTextOf(c.devise));
    ire.setText(configTextOf(c.ire));
    dce.setText(configTextOf(c.dce));
    adresse.setText(configTextOf(c.adresse));
    telephone.setText(configTextOf(c.telephone));
    telephone2.setText(configTextOf(c.telephone2));
    telephone3.setText(configTextOf(c.telephone3));
    email.setText(configTextOf(c.email));
    heureDebut.setText(configTextOf(c.heureDebut));
    heureFin.setText(configTextOf(c.heureFin));
    // A blank stored mode counts as absent. A mode with content is kept exactly as stored,
    // surrounding spaces included.
    m_matriculeMode = c.matriculeMode && !c.matriculeMode->trimmed().isEmpty() ? *c.matriculeMode
                                                                               : QStringLiteral("defaut");
    matriculePattern.setText(configTextOf(c.matriculePattern));
    recuNumeroPattern.setText(configTextOf(c.recuNumeroPattern));
    // Only "matieres_composees", after trimming, selects that rule; an absent or unknown value
    // falls back to "total_classe", so the form holds one of these two after a load.
    m_regle = c.regleCalculMoyenne && c.regleCalculMoyenne->trimmed() == QLatin1String("matieres_composees")
                  ? QStringLiteral("matieres_composees")
                  : QStringLiteral("total_classe");
    m_remiseAnnuelleActive = c.remiseAnnuelleActive.value_or(false);
    m_remiseFamilleActive = c.remiseFamilleActive.value_or(false);
    m_remiseSimpleActive = c.remiseSimpleActive.value_or(false);
    // The percent of an inactive discount is hidden even if the record holds one, in line with
    // setRemiseActive, which clears the text when a discount is switched off.
    remiseAnnuelle.setText(m_remiseAnnuelleActive ? configTextOf(c.remiseAnnuelle) : QString());
    remiseFamille.setText(m_remiseFamilleActive ? configTextOf(c.remiseFamille) : QString());
    remiseSimple.setText(m_remiseSimpleActive ? configTextOf(c.remiseSimple) : QString());
    const qint64 children = c.remiseFamilleNbEnfants.value_or(2);
    // Two children is the lowest count shown: a stored 1, 0 or negative number appears as "2",
    // while 4 appears as "4".
    remiseFamilleNbEnfants.setText(children >= 2 ? QString::number(children) : QStringLiteral("2"));
    latitude.setText(c.latitude ? coordinateText(*c.latitude) : QString());
    longitude.setText(c.longitude ? coordinateText(*c.longitude) : QString());
    m_primeResponsabilite = c.primeResponsabilite.value_or(false);
    m_primeLogement = c.primeLogement.value_or(false);
    m_primeTransport = c.primeTransport.value_or(false);
    m_primeAnciennete = c.primeAnciennete.value_or(false);
    m_primeCherteVie = c.primeCherteVie.value_or(false);
    m_colorNavbar = c.colorNavbar.value_or(ConfigScreenPalette::defaultNavbarText());
    m_colorTextNavbar = c.colorTextNavbar.value_or(ConfigScreenPalette::defaultTextNavbarText());
    m_colorSidebar = c.colorSidebar.value_or(ConfigScreenPalette::defaultSidebarText());
    m_colorTextSidebar = c.colorTextSidebar.value_or(ConfigScreenPalette::defaultTextSidebarText());
    m_twoFaEnabled = c.twoFaEnabled.value_or(false);
    // SMS wins over e-mail, the fingerprint over the face.
    m_otpSms = c.twoFaOtpSms.value_or(false);
    // Reads the flag set just before it, so the order of these lines matters. A record with both
    // methods on ends with SMS true and e-mail false, which keeps at most one method selected.
    m_otpEmail = c.twoFaOtpEmail.value_or(false) && !m_otpSms;
    m_fingerprint = c.twoFaBiometricFingerprint.value_or(false);
    m_face = c.twoFaBiometricFace.value_or(false) && !m_fingerprint;
    m_aiProvider = c.aiProvider.value_or(QStringLiteral("openai"));
    m_aiModel = configTextOf(c.aiModel);
    m_aiEnabled = c.aiEnabled.value_or(false);
    tellAssistant(m_aiEnabled);
    Q_EMIT formChanged();
    Q_EMIT coordinatesChanged();
}

// The hook is optional and nothing happens when none is set. It is called with the value of a
// loaded configuration and again after an accepted save, not while the user is still editing.
void ConfigAppController::tellAssistant(bool enabled)
{
    if (const auto &hook = ConfigAppHooks::assistantEnabled())
        hook(enabled);
}

// ---- form values ----

void ConfigAppController::setMatriculeMode(const QString &mode)
{
    // An unchanged value sends no signal, so a view that writes back what it has just received
    // does not set off a loop of updates.
    if (m_matriculeMode == mode)
        return;
    m_matriculeMode = mode;
    Q_EMIT formChanged();
}

void ConfigAppController::setRegleCalculMoyenne(const QString &rule)
{
    if (m_regle == rule)
        return;
    m_regle = rule;
    Q_EMIT formChanged();
}

bool ConfigAppController::remiseActive(Remise kind) const
{
    switch (kind) {
    case Remise::Annuelle:
        return m_remiseAnnuelleActive;
    case Remise::Famille:
        return m_remiseFamilleActive;
    case Remise::Simple:
        return m_remiseSimpleActive;
    }
    // Reached only by a value outside the three cases above.
    return false;
}

void ConfigAppController::setRemiseActive(Remise kind, bool active)
{
    bool *flag = kind == Remise::Annuelle ? &m_remiseAnnuelleActive
                 : kind == Remise::Famille ? &m_remiseFamilleActive
                                           : &m_remiseSimpleActive;
    TextController &percent = kind == Remise::Annuelle ? remiseAnnuelle
                               : kind == Remise::Famille ? remiseFamille
                                                         : remiseSimple;
    // Done before the unchanged test, so switching off a discount that is already off still
    // empties its percent. Switching one on leaves the text alone, and checkBeforeSave then
    // examines it.
    if (!active)
        percent.clear();
    if (*flag == active)
        return;
    *flag = active;
    Q_EMIT formChanged();
}

QString ConfigAppController::colorText(const QString &which) const
{
    if (which == QLatin1String("navbar"))
        return m_colorNavbar;
    if (which == QLatin1String("navbar_text"))
        return m_colorTextNavbar;
    if (which == QLatin1String("sidebar"))
        return m_colorSidebar;
    // Any other key, a misspelt one included, means the sidebar text colour. setColorText uses the
    // same mapping, so a new key must be added to both.
    return m_colorTextSidebar;
}

void ConfigAppController::setColorText(const QString &which, const QString &text)
{
    QString *slot = which == QLatin1String("navbar")        ? &m_colorNavbar
                    : which == QLatin1String("navbar_text") ? &m_colorTextNavbar
                    : which == QLatin1String("sidebar")     ? &m_colorSidebar
                                                            : &m_colorTextSidebar;
    if (*slot == text)
        return;
    *slot = text;
    Q_EMIT formChanged();
}

void ConfigAppController::setTwoFaEnabled(bool enabled)
{
    m_twoFaEnabled = enabled;
    // Switching two-factor off forgets the chosen code and biometric methods. Switching it back on
    // restores neither, so the user has to choose again.
    if (!enabled) {
        m_otpSms = false;
        m_otpEmail = false;
        m_fingerprint = false;
        m_face = false;
    }
    Q_EMIT formChanged();
}

std::optional<QString> ConfigAppController::selectedOtpMethod() const
{
    if (m_otpSms)
        return QStringLiteral("sms");
    if (m_otpEmail)
        return QStringLiteral("email");
    return std::nullopt;
}

// Sets both flags from one name, which keeps the two methods exclusive. Any other text, the empty
// one included, clears both.
void ConfigAppController::selectOtpMethod(const QString &method)
{
    m_otpSms = method == QLatin1String("sms");
    m_otpEmail = method == QLatin1String("email");
    Q_EMIT formChanged();
}

void ConfigAppController::toggleOtpMethod(const QString &method)
{
    // An empty optional never equals a text, so with nothing selected the method is switched on.
    // With "sms" selected, "sms" again clears the choice and "email" moves it over.
    if (selectedOtpMethod() == method)
        selectOtpMethod(QString());
    else
        selectOtpMethod(method);
}

std::optional<QString> ConfigAppController::selectedBiometricMethod() const
{
    if (m_fingerprint)
        return QStringLiteral("fingerprint");
    if (m_face)
        return QStringLiteral("face");
    return std::nullopt;
}

// Same pattern as the code methods: at most one of the two flags is true after the call, and an
// empty or unknown name leaves none.
void ConfigAppController::selectBiometricMethod(const QString &method)
{
    m_fingerprint = method == QLatin1String("fingerprint");
    m_face = method == QLatin1String("face");
    Q_EMIT formChanged();
}

void ConfigAppController::toggleBiometricMethod(const QString &method)
{
    if (selectedBiometricMethod() == method)
        selectBiometricMethod(QString());
    else
        selectBiometricMethod(method);
}

// Changes the form only; the assistant hook hears of it once a save has been accepted.
void ConfigAppController::setAiEnabled(bool enabled)
{
    if (m_aiEnabled == enabled)
        return;
    m_aiEnabled = enabled;
    Q_EMIT formChanged();
}

void ConfigAppController::setAiProvider(const QString &provider)
{
    if (m_aiProvider == provider)
        return;
    m_aiProvider = provider;
    Q_EMIT formChanged();
}

void ConfigAppController::setAiModel(const QString &model)
{
    // Trimmed before comparing, so typing a space after the model name neither changes the value
    // nor sends a signal.
    const QString trimmed = model.trimmed();
    if (m_aiModel == trimmed)
        return;
    m_aiModel = trimmed;
    Q_EMIT formChanged();
}

// ---- logo ----

QCoro::Task<void> ConfigAppController::pickLogo()
{
    co_await pickInto(false);
}

QCoro::Task<void> ConfigAppController::takePhoto()
{
    co_await pickInto(true);
}

// Gets an image from the camera or a file, tries to remove its background and keeps the result for
// the next save. Nothing is uploaded here. A cancelled, failed or unsupported pick leaves an
// earlier chosen logo in place.
QCoro::Task<void> ConfigAppController::pickInto(bool camera)
{
    const Guard alive = guard();
    std::optional<PickedFile> picked;
    QString failure;
    try {
        // An injected picker handles both sources. Without one there is only the file dialog, so a
        // camera request throws and goes through the same error path as a picker that failed.
        if (m_options.pickImage) {
            picked = co_await m_options.pickImage(camera);
        } else if (camera) {
            throw std::runtime_error(AppTranslations::tr(QStringLiteral("config_camera_unavailable")).toStdString());
        } else {
            const QStringList filters{QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif)")};
            const std::optional<QString> path =
                co_await ui().pickFile(AppTranslations::tr(QStringLiteral("config_logo_select")), filters);
            if (path)
                picked = PickedFile::fromPath(*path);
        }
    } catch (const std::exception &e) {
        // Only the text is kept here. Reporting waits until the guard has been checked, because
        // the controller may have gone while the picker was open.
        failure = QString::fromStdString(e.what());
    }
    if (!alive)
        co_return;
    if (!failure.isEmpty()) {
        const QString key = camera ? QStringLiteral("config_error_camera") : QStringLiteral("config_error_image_pick");
        showFeedback(AppTranslations::tr(key) + QStringLiteral(": ") + failure, WriteOutcome::Tone::Error, false);
        co_return;
    }
    // No file and no failure means the user cancelled, which needs no message.
    if (!picked)
        co_return;
    const std::optional<PickedFile> processed =
        co_await LogoBackgroundRemover::process(*picked, false, QStringLiteral("logo"));
    if (!alive)
        co_return;
    if (processed) {
        // The processed image is preferred. When processing gives nothing, the original is kept if
        // its extension is accepted, so a ".jpg" goes in unchanged while a ".heic" brings a
        // warning.
        m_logoFile = processed;
    } else if (configLogoExtensionAccepted(*picked)) {
        m_logoFile = picked;
    } else {
        showFeedback(AppTranslations::tr(QStringLiteral("config_logo_format_unsupported")),
                     WriteOutcome::Tone::Warning, false);
        co_return;
    }
    Q_EMIT logoFileChanged();
}

// ---- save ----

std::optional<QString> ConfigAppController::checkBeforeSave() const
{
    if (auto key = ConfigAppChecks::matriculePatternError(m_matriculeMode, matriculePattern.text()))
        return key;
    if (auto key = ConfigAppChecks::recuNumeroPatternError(recuNumeroPattern.text()))
        return key;
    // Pairs each flag with a pointer to its field, so the loop reads the live text without copying
    // the controllers. An inactive discount is skipped, whatever its field holds.
    const std::array<std::pair<bool, const TextController *>, 3> remises{
        std::pair{m_remiseAnnuelleActive, &remiseAnnuelle}, std::pair{m_remiseFamilleActive, &remiseFamille},
        std::pair{m_remiseSimpleActive, &remiseSimple}};
    for (const auto &[active, text] : remises) {
        if (!active)
            continue;
        if (auto key = ConfigAppChecks::remisePercentError(text->text()))
            return key;
    }
    // The number of children matters only to the family discount, so a bad count does not block a
    // save while that discount is off.
    if (m_remiseFamilleActive)
        if (auto key = ConfigAppChecks::nbEnfantsError(remiseFamilleNbEnfants.text()))
            return key;
    return std::nullopt;
}

// Takes a snapshot of the whole form, changed or not. Because it is built before the request is
// sent, edits made during the save do not alter what is sent.
ParametreApp::Changes ConfigAppController::formChanges() const
{
    ParametreApp::Changes c;
    // A cleared optional text goes as "": it replaces the stored value.
    c.nom = nom.text().trimmed();
    c.sigle = sigle.text().trimmed();
    c.devise = devise.text().trimmed();
    c.ire = ire.text().trimmed();
    c.dce = dce.text().trimmed();
    c.adresse = adresse.text().trimmed();
    c.telephone = telephone.text().trimmed();
    c.telephone2 = telephone2.text().trimmed();
    c.telephone3 = telephone3.text().trimmed();
    c.email = email.text().trimmed();
    c.heureDebut = heureDebut.text().trimmed();
    c.heureFin = heureFin.text().trimmed();
    c.matriculeMode = m_matriculeMode;
    c.matriculePattern = matriculePattern.text().trimmed();
    c.recuNumeroPattern = recuNumeroPattern.text().trimmed();
    c.regleCalculMoyenne = m_regle;
    c.remiseAnnuelleActive = m_remiseAnnuelleActive;
    c.remiseFamilleActive = m_remiseFamilleActive;
    c.remiseSimpleActive = m_remiseSimpleActive;
    c.remiseAnnuelle = remiseAnnuelle.text().trimmed();
    c.remiseFamille = remiseFamille.text().trimmed();
    c.remiseSimple = remiseSimple.text().trimmed();
    c.remiseFamilleNbEnfants = ConfigAppChecks::nbEnfantsValue(remiseFamilleNbEnfants.text());
    // A blank or unreadable coordinate goes as no value at all, unlike the text fields, and
    // checkBeforeSave does not examine it.
    c.latitude = configCoordinateOf(latitude.text());
    c.longitude = configCoordinateOf(longitude.text());
    c.primeResponsabilite = m_primeResponsabilite;
    c.primeLogement = m_primeLogement;
    c.primeTransport = m_primeTransport;
    c.primeAnciennete = m_primeAnciennete;
    c.primeCherteVie = m_primeCherteVie;
    c.colorNavbar = m_colorNavbar;
    c.colorTextNavbar = m_colorTextNavbar;
    c.colorSidebar = m_colorSidebar;
    c.colorTextSidebar = m_colorTextSidebar;
    c.twoFaEnabled = m_twoFaEnabled;
    c.twoFaOtpSms = m_otpSms;
    c.twoFaOtpEmail = m_otpEmail;
    c.twoFaBiometricFingerprint = m_fingerprint;
    c.twoFaBiometricFace = m_face;
    c.aiEnabled = m_aiEnabled;
    // An empty provider is replaced by the default that the constructor and populateForm also use.
    c.aiProvider = m_aiProvider.isEmpty() ? QStringLiteral("openai") : m_aiProvider;
    c.aiModel = m_aiModel;
    c.regionId = m_regionId;
    c.prefectureId = m_prefectureId;
    c.communeId = m_communeId;
    const std::optional<ParametreApp> &stored = m_config;
    // Names travel beside the ids. They are resolved from the lists now on screen, with the stored
    // name handed in as well for an id that the list may not hold.
    c.regionNom = ConfigLocalites::resolveNom(m_regions, m_regionId, stored ? stored->regionNom : std::nullopt);
    c.prefectureNom =
        ConfigLocalites::resolveNom(m_prefectures, m_prefectureId, stored ? stored->prefectureNom : std::nullopt);
    c.communeNom = ConfigLocalites::resolveNom(m_communes, m_communeId, stored ? stored->communeNom : std::nullopt);
    return c;
}

// Checks rights, then the form, then the service, and stops at the first failure without raising
// the saving flag. Past that point each path lowers the flag again, except when the controller
// itself has gone.
QCoro::Task<void> ConfigAppController::saveConfigApp()
{
    if (!canEdit()) {
        WriteNotices::noPermission(ui());
        co_return;
    }
    if (const std::optional<QString> key = checkBeforeSave()) {
        showFeedback(AppTranslations::tr(*key), WriteOutcome::Tone::Warning, false);
        co_return;
    }
    ParametreAppApiService *svc = service();
    if (!svc) {
        showFeedback(AppTranslations::tr(QStringLiteral("config_save_error")), WriteOutcome::Tone::Error, false);
        co_return;
    }
    const Guard alive = guard();
    setSaving(true);
    m_errorMessage.clear();
    m_successMessage.clear();
    Q_EMIT messagesChanged();
    ParametreAppApiService::ConfigImages images;
    images.logo = m_logoFile;
    const ParametreApp::Changes changes = formChanges();
    const WriteResult<ParametreApp> result = co_await svc->saveConfigApp(changes, images);
    if (!alive)
        co_return;
    // Anything not refused is treated as accepted, including a pending write, which counts as a
    // success but is announced in the warning tone.
    if (!result.outcome.refused()) {
        // An accepted write may come back without a record; the earlier configuration then stays
        // in m_config.
        if (result.record)
            m_config = result.record;
        // Dropped only once the write is accepted, so that a refused save keeps the picked logo
        // for another attempt and a later save does not send it again.
        m_logoFile.reset();
        Q_EMIT logoFileChanged();
        Q_EMIT configChanged();
        tellAssistant(m_aiEnabled);
        co_await restoreLocaliteFromConfig();
        if (!alive)
            co_return;
        // Left to the next turn of the event loop, so the theme change runs after this step of the
        // save and is cancelled if the controller is destroyed first.
        QTimer::singleShot(0, this, [this]() { updateAppTheme(); });
        const QString message = result.outcome.message.isEmpty()
                                    ? AppTranslations::tr(QStringLiteral("config_save_success"))
                                    : result.outcome.message;
        showFeedback(message, result.outcome.pending() ? WriteOutcome::Tone::Warning : WriteOutcome::Tone::Success,
                     true);
    } else {
        QString message = result.outcome.message.isEmpty() ? AppTranslations::tr(QStringLiteral("config_save_error"))
                                                           : result.outcome.message;
        // One line per field, using only its first error. When at least one such line exists, the
        // list replaces the general message instead of being added to it.
        QStringList lines;
        for (auto it = result.outcome.fieldErrors.cbegin(); it != result.outcome.fieldErrors.cend(); ++it)
            if (!it.value().isEmpty())
                lines << QStringLiteral("• ") + ConfigAppChecks::formatFieldName(it.key()) + QStringLiteral(": ")
                             + it.value().first();
        if (!lines.isEmpty())
            message = AppTranslations::tr(QStringLiteral("config_validation_errors")) + QStringLiteral(":\n")
                      + lines.join(QLatin1Char('\n'));
        showFeedback(message, WriteOutcome::Tone::Error, false);
    }
    setSaving(false);
}

QColor ConfigAppController::parseColorFromHex(const QString &text)
{
    return ThemeService::parseColor(text);
}

// Applies the colours of the stored configuration, not those being edited, then has the theme
// service load its own copy. A colour absent from the record is passed on as no value instead of a
// made-up default.
void ConfigAppController::updateAppTheme()
{
    ThemeService *theme = ServiceRegistry::instance().findOrNull<ThemeService>();
    if (!theme || !m_config)
        return;
    auto colourOf = [](const std::optional<QString> &text) -> std::optional<QColor> {
        if (!text)
            return std::nullopt;
        return parseColorFromHex(*text);
    };
    theme->updateColors(colourOf(m_config->colorNavbar), colourOf(m_config->colorTextNavbar),
                        colourOf(m_config->colorSidebar), colourOf(m_config->colorTextSidebar));
    whenDone(theme->loadThemeFromConfig(true), []() {});
}

// Keeps at most one of the two messages filled and also raises a notice. Tone and success are
// separate because a pending save is a success shown as a warning.
void ConfigAppController::showFeedback(const QString &message, WriteOutcome::Tone tone, bool isSuccess)
{
    if (isSuccess) {
        m_successMessage = message;
        m_errorMessage.clear();
    } else {
        m_errorMessage = message;
        m_successMessage.clear();
    }
    Q_EMIT messagesChanged();
    const char *titleKey = tone == WriteOutcome::Tone::Error     ? "common_error"
                           : tone == WriteOutcome::Tone::Warning ? "common_warning"
                                                                 : "common_success";
    ui().notify(message, AppTranslations::tr(QString::fromLatin1(titleKey)), tone);
}

// ---- localities ----

std::unique_ptr<QSettings> ConfigAppController::settings() const
{
    if (m_options.openSettings)
        return m_options.openSettings();
    return std::make_unique<QSettings>();
}

// Stores the list as compact JSON text under a key built from the suffix. Prefectures and communes
// carry their parent's id in it, as in "prefectures_7", so the lists of two regions do not
// overwrite each other.
void ConfigAppController::cacheLocalites(const QString &suffix, const QVariantList &list) const
{
    const QByteArray text = QJsonDocument(QJsonArray::fromVariantList(list)).toJson(QJsonDocument::Compact);
    settings()->setValue(ConfigLocalites::cacheKey(suffix), QString::fromUtf8(text));
}

// An absent entry, damaged JSON and a document that is not an array all give an empty list. Good
// data goes through the same parseList as a server answer, so both sources have the same shape.
QVariantList ConfigAppController::cachedLocalites(const QString &suffix) const
{
    const QString text = settings()->value(ConfigLocalites::cacheKey(suffix)).toString();
    if (text.isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return {};
    return ConfigLocalites::parseList(document.array());
}

// Gives nothing when the request failed, but an empty list when the server answered with no
// entries; callers use the cache only in the first case. The texts are taken by value so the
// coroutine owns them while suspended. No member is touched after the await, so the guard check is
// left to the callers.
QCoro::Task<std::optional<QVariantList>> ConfigAppController::fetchLocalites(QString path, QString parameter,
                                                                              qint64 id)
{
    ParametreAppApiService *svc = service();
    QString base = svc ? svc->context().baseUrl : QString();
    if (base.isEmpty())
        base = defaultApiBaseUrl();
    HttpClientOptions options = HttpClientOptions::json(base);
    options.accept = AcceptPolicy::Below600;
    auto client = std::make_unique<HttpClient>(options);
    client->addInterceptor(std::make_unique<LocaliteTokenInterceptor>(QPointer<JwtApiService>(session())));
    QUrlQuery query;
    // The id is used only with a parameter name, which is why loadRegions can pass 0.
    if (!parameter.isEmpty())
        query.addQueryItem(parameter, QString::number(id));
    HttpRequest request = HttpRequest::get(path, query);
    request.refreshOn401 = false;
    const HttpResult result = co_await client->send(request);
    // A completed exchange is not enough: any status other than 200 counts as unavailable, so an
    // error body is never parsed as a list.
    if (!result.ok() || result.response().status != 200) {
        configControllerLog(QStringLiteral("⚠️ localités indisponibles: ") + path);
        co_return std::nullopt;
    }
    co_return ConfigLocalites::parseList(result.response().data);
}

QCoro::Task<void> ConfigAppController::loadRegions()
{
    const Guard alive = guard();
    const quint64 ticket = m_regionLoads.next();
    const QString suffix = QStringLiteral("regions");
    const QString noParameter;
    const std::optional<QVariantList> fetched =
        co_await fetchLocalites(QStringLiteral("/localites/regions"), noParameter, 0);
    if (!alive || !m_regionLoads.isCurrent(ticket))
        co_return;
    if (fetched) {
        m_regions = *fetched;
        cacheLocalites(suffix, m_regions);
    } else {
        const QVariantList cached = cachedLocalites(suffix);
        // An empty cache does not wipe the regions already shown.
        if (!cached.isEmpty())
            m_regions = cached;
    }
    Q_EMIT localitiesChanged();
}

// Loads the prefectures of one region and, if asked, reselects a prefecture and commune. The
// restore passes stored ids here; a choice made by the user passes none and starts with nothing
// selected.
QCoro::Task<void> ConfigAppController::loadPrefectures(qint64 regionId, std::optional<qint64> selectPrefectureId,
                                                       std::optional<qint64> selectCommuneId)
{
    const Guard alive = guard();
    const quint64 ticket = m_prefectureLoads.next();
    const QString suffix = QStringLiteral("prefectures_%1").arg(regionId);
    const std::optional<QVariantList> fetched =
        co_await fetchLocalites(QStringLiteral("/localites/prefectures"), QStringLiteral("region_id"), regionId);
    // Only the lists of the latest choice are shown.
    if (!alive || !m_prefectureLoads.isCurrent(ticket))
        co_return;
    if (fetched) {
        // The new list may not contain the old selection, so the selection and the communes below
        // it go before the list is replaced. When the request failed they are left as they are.
        m_prefectureId.reset();
        m_communeId.reset();
        m_communes.clear();
        m_prefectures = *fetched;
        cacheLocalites(suffix, m_prefectures);
    } else {
        const QVariantList cached = cachedLocalites(suffix);
        if (!cached.isEmpty())
            m_prefectures = cached;
    }
    // The commune list depends on the prefecture, so loadCommunes takes over and applies the
    // commune choice. The signal before it lets the screen show the prefectures without waiting
    // for that second request.
    if (selectPrefectureId) {
        m_prefectureId = selectPrefectureId;
        Q_EMIT localitiesChanged();
        co_await loadCommunes(*selectPrefectureId, selectCommuneId);
        co_return;
    }
    // With no answer from the server and no prefecture to load from, the requested commune id is
    // still kept.
    if (!fetched && selectCommuneId)
        m_communeId = selectCommuneId;
    Q_EMIT localitiesChanged();
}

QCoro::Task<void> ConfigAppController::loadCommunes(qint64 prefectureId, std::optional<qint64> selectCommuneId)
{
    const Guard alive = guard();
    const quint64 ticket = m_communeLoads.next();
    const QString suffix = QStringLiteral("communes_%1").arg(prefectureId);
    const std::optional<QVariantList> fetched = co_await fetchLocalites(
        QStringLiteral("/localites/communes"), QStringLiteral("prefecture_id"), prefectureId);
    if (!alive || !m_communeLoads.isCurrent(ticket))
        co_return;
    if (fetched) {
        m_communeId.reset();
        m_communes = *fetched;
        cacheLocalites(suffix, m_communes);
    } else {
        const QVariantList cached = cachedLocalites(suffix);
        if (!cached.isEmpty())
            m_communes = cached;
    }
    // Applied after the reset above, otherwise a fresh list would clear the commune being
    // restored.
    if (selectCommuneId)
        m_communeId = selectCommuneId;
    Q_EMIT localitiesChanged();
}

// Everything below the region is emptied at once, so the screen does not show the old region's
// prefectures while the new ones are on their way. Choosing no region stops there.
void ConfigAppController::onRegionChanged(std::optional<qint64> id)
{
    m_regionId = id;
    m_prefectureId.reset();
    m_communeId.reset();
    m_prefectures.clear();
    m_communes.clear();
    // Lists still coming for the previous choice are dropped.
    m_prefectureLoads.invalidate();
    // Needed because loadPrefectures without a selection starts no commune request. A late answer
    // for the old prefecture would still hold a current ticket and fill the communes again.
    m_communeLoads.invalidate();
    Q_EMIT localitiesChanged();
    if (id)
        whenDone(loadPrefectures(*id), []() {});
}

void ConfigAppController::onPrefectureChanged(std::optional<qint64> id)
{
    m_prefectureId = id;
    m_communeId.reset();
    m_communes.clear();
    // Also covers the case where no prefecture is chosen: no new request takes a ticket then, so
    // the pending one has to be cancelled here.
    m_communeLoads.invalidate();
    Q_EMIT localitiesChanged();
    if (id)
        whenDone(loadCommunes(*id), []() {});
}

void ConfigAppController::onCommuneChanged(std::optional<qint64> id)
{
    m_communeId = id;
    Q_EMIT localitiesChanged();
}

// Rebuilds the three lists and selections from m_config, going down from region to commune. It
// follows both a load and an accepted save, so the ids on screen return to those of the stored
// record.
QCoro::Task<void> ConfigAppController::restoreLocaliteFromConfig()
{
    if (!m_config)
        co_return;
    const Guard alive = guard();
    if (m_regions.isEmpty()) {
        co_await loadRegions();
        if (!alive || !m_config)
            co_return;
    }
    // A copy, because m_config can be replaced by another load or save during the awaits below
    // while this restore must work from one consistent record.
    const ParametreApp stored = *m_config;
    // Without a region the lower levels have no list to come from, so all three are cleared and
    // pending answers cancelled.
    if (!stored.regionId) {
        m_regionId.reset();
        m_prefectureId.reset();
        m_communeId.reset();
        m_prefectures.clear();
        m_communes.clear();
        m_prefectureLoads.invalidate();
        m_communeLoads.invalidate();
        Q_EMIT localitiesChanged();
        co_return;
    }
    // Makes sure the stored region can be shown as selected even when the fetched or cached list
    // does not include it.
    m_regions = ConfigLocalites::ensureOption(m_regions, *stored.regionId, stored.regionNom);
    m_regionId = stored.regionId;
    Q_EMIT localitiesChanged();
    co_await loadPrefectures(*stored.regionId, stored.prefectureId, stored.communeId);
    if (!alive)
        co_return;
    // Has to follow loadPrefectures, which replaces the lists and resets the selections. Adding
    // the stored entries earlier would lose them.
    if (stored.prefectureId) {
        m_prefectures = ConfigLocalites::ensureOption(m_prefectures, *stored.prefectureId, stored.prefectureNom);
        m_prefectureId = stored.prefectureId;
    }
    if (stored.communeId) {
        m_communes = ConfigLocalites::ensureOption(m_communes, *stored.communeId, stored.communeNom);
        m_communeId = stored.communeId;
    }
    Q_EMIT localitiesChanged();
}

// ---- coordinates ----

void ConfigAppController::setCoordinatesMode(ConfigCoordinatesMode mode)
{
    if (m_coordinatesMode == mode)
        return;
    m_coordinatesMode = mode;
    Q_EMIT coordinatesChanged();
}

// One chosen level is enough, since the search can work from a region alone.
bool ConfigAppController::canFetchCoordinates() const
{
    return m_regionId || m_prefectureId || m_communeId;
}

QString ConfigAppController::localitySummaryLabel() const
{
    // Ordered from the smallest place to the largest: commune, prefecture, region.
    return ConfigLocalites::summary({ConfigLocalites::labelOf(m_communes, m_communeId),
                                     ConfigLocalites::labelOf(m_prefectures, m_prefectureId),
                                     ConfigLocalites::labelOf(m_regions, m_regionId)});
}

// Looks up the chosen locality in a place search and writes the first match into the coordinate
// fields. Nothing is stored until the user saves.
QCoro::Task<void> ConfigAppController::fetchCoordinatesFromLocality()
{
    if (!canFetchCoordinates()) {
        showFeedback(AppTranslations::tr(QStringLiteral("config_coords_select_locality")), WriteOutcome::Tone::Error,
                     false);
        co_return;
    }
    QUrlQuery query;
    const std::array<std::pair<const char *, std::optional<QString>>, 3> parts{
        std::pair{"city", ConfigLocalites::labelOf(m_communes, m_communeId)},
        std::pair{"county", ConfigLocalites::labelOf(m_prefectures, m_prefectureId)},
        std::pair{"state", ConfigLocalites::labelOf(m_regions, m_regionId)}};
    // A level with no selection or no label adds nothing, so choosing only a region sends "state"
    // without "city" or "county".
    for (const auto &[key, name] : parts)
        if (name && !name->isEmpty())
            query.addQueryItem(QLatin1String(key), *name);
    // The country is fixed by name and by code, which keeps a place of the same name elsewhere
    // from being returned. The limit of 1 matches the parser below, which reads the first entry
    // only.
    query.addQueryItem(QStringLiteral("country"), QStringLiteral("Guinée"));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("countrycodes"), QStringLiteral("gn"));

    const Guard alive = guard();
    m_fetchingCoordinates = true;
    Q_EMIT coordinatesChanged();
    const QString base =
        m_options.placeSearchBaseUrl.isEmpty() ? PlaceSearchAddress::defaultBaseUrl() : m_options.placeSearchBaseUrl;
    HttpClientOptions options;
    options.baseUrl = base;
    options.connectTimeout = std::chrono::milliseconds(20000);
    options.receiveTimeout = std::chrono::milliseconds(20000);
    options.defaultHeaders = {{"Accept", "application/json"}, {"User-Agent", "Tavelo/1.0 (school-config)"}};
    // Unlike fetchLocalites, no token interceptor is added here, as this request goes to the place
    // search and not to the school's own service.
    auto client = std::make_unique<HttpClient>(options);
    HttpRequest request = HttpRequest::get(QStringLiteral("/search"), query);
    request.refreshOn401 = false;
    const HttpResult result = co_await client->send(request);
    if (!alive)
        co_return;
    // Lowered before the outcome is examined, so each path below ends the busy state with its own
    // coordinatesChanged.
    m_fetchingCoordinates = false;
    if (!result.ok()) {
        configControllerLog(QStringLiteral("⚠️ recherche de coordonnées échouée: ") + result.error().message);
        Q_EMIT coordinatesChanged();
        showFeedback(AppTranslations::tr(QStringLiteral("config_coords_fetch_error")), WriteOutcome::Tone::Error,
                     false);
        co_return;
    }
    const QJsonValue body = result.response().data;
    std::optional<double> lat;
    std::optional<double> lon;
    // An empty array is how the search says it found nothing. That, or a body of another shape,
    // leaves both values unset and leads to the not-found message.
    if (body.isArray() && !body.toArray().isEmpty() && body.toArray().first().isObject()) {
        const QJsonObject first = body.toArray().first().toObject();
        lat = configPlaceNumber(first.value(QStringLiteral("lat")));
        lon = configPlaceNumber(first.value(QStringLiteral("lon")));
    }
    // Both values are required, so a half answer does not mix a new latitude with an old
    // longitude. Six decimals are always written: 9.5092 becomes "9.509200".
    if (lat && lon) {
        latitude.setText(QString::number(*lat, 'f', 6));
        longitude.setText(QString::number(*lon, 'f', 6));
        Q_EMIT coordinatesChanged();
        showFeedback(AppTranslations::tr(QStringLiteral("config_coords_fetch_success")), WriteOutcome::Tone::Success,
                     true);
    } else {
        Q_EMIT coordinatesChanged();
        showFeedback(AppTranslations::tr(QStringLiteral("config_coords_fetch_not_found")),
                     WriteOutcome::Tone::Error, false);
    }
}

} // namespace app
