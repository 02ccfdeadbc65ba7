/*
 * Carries the account operations from typed text to a service call, then turns the answer map into
 * a route change, a snackbar or an error text the views are bound to. The asynchronous operations
 * are coroutines that take a guard before they wait and test it on resuming, because the
 * controller may be gone by then. They share one loading flag, two error texts, the composed phone
 * number and a pair of reset ids that recovery hands from the code request to the code check and
 * on to the new password. onInit() creates the text fields, so it comes before any operation that
 * reads them. Calls to the outside pass through small wrappers that prefer a hook when one is set.
 */
#include "app/modules/auth/controllers/auth_controller.h"

#include "app/core/service_registry.h"
#include "app/modules/auth/services/password_change_requirement.h"
#include "app/modules/auth/services/password_recovery_client.h"
#include "app/modules/auth/services/sign_in_destination.h"
#include "app/services/demande_ecole_api_service.h"
#include "app/services/recovery_error.h"
#include "app/services/session/jwt_api_service.h"
#include "app/translations/app_translations.h"
#include "app/utils/validation/validators.h"
#include "app/widgets/text_controller.h"

#include <QCoroTimer>
#include <QDebug>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

#include <stdexcept>

namespace app {

namespace {

// Picks the text shown for a caught exception. A RecoveryError gives its own toString(), anything
// else its what() read as UTF-8.
QString errorTextForm(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const RecoveryError *>(&e))
        return api->toString();
    return QString::fromUtf8(e.what());
}

// Removes the first "Exception: " wherever it stands, so "Login Exception: bad code" becomes
// "Login bad code". A second marker stays, and text without one comes back unchanged.
QString withoutFirstException(QString text)
{
    const QString marker = QStringLiteral("Exception: ");
    const int at = text.indexOf(marker);
    if (at >= 0)
        text.remove(at, marker.size());
    return text;
}

// Turns the "instances" value of an answer into maps the chooser can use. A value that is no list
// gives an empty result, and entries that are neither map nor hash are dropped, so a list of plain
// strings also ends up empty.
QList<QVariantMap> candidatesOf(const QVariant &instances)
{
    QList<QVariantMap> out;
    if (instances.typeId() != QMetaType::QVariantList && instances.typeId() != QMetaType::QStringList)
        return out;
    for (const QVariant &entry : instances.toList()) {
        if (entry.typeId() == QMetaType::QVariantMap)
            out << entry.toMap();
        else if (entry.typeId() == QMetaType::QVariantHash) {
            // A hash is copied key by key because the chooser and the id lookups work on
            // QVariantMap.
            QVariantMap copy;
            const QVariantHash h = entry.toHash();
            for (auto it = h.begin(); it != h.end(); ++it)
                copy.insert(it.key(), it.value());
            out << copy;
        }
    }
    return out;
}

} // namespace

AuthController::AuthController(QObject *parent)
    : AuthController(Hooks{}, parent)
{
}

AuthController::AuthController(Hooks hooks, QObject *parent)
    : ControllerBase(parent)
    , m_hooks(std::move(hooks))
{
}

// The fields are also children of this object. Deleting them here takes them out of the child
// list, so QObject's own cleanup does not meet them again.
AuthController::~AuthController()
{
    disposeControllers();
}

// Runs its body once. A second pass through createControllers() would overwrite the pointers to
// fields that views may still be using.
void AuthController::onInit()
{
    if (m_initialised)
        return;
    m_initialised = true;
    createControllers();
}

void AuthController::onClose()
{
    disposeControllers();
}

void AuthController::createControllers()
{
    m_email = new TextController(this);
    m_phone = new TextController(this);
    m_password = new TextController(this);
    m_name = new TextController(this);
    m_schoolName = new TextController(this);
    m_address = new TextController(this);
    m_students = new TextController(this);
    m_roleDemandeur = new TextController(this);
    m_message = new TextController(this);
}

// Deletes the fields and nulls each pointer through its address. The nulls let onClose() and the
// destructor both call this, since deleting a null pointer does nothing, and they are what the
// null checks elsewhere test for.
void AuthController::disposeControllers()
{
    for (TextController **c : {&m_email, &m_phone, &m_password, &m_name, &m_schoolName, &m_address, &m_students,
                               &m_roleDemandeur, &m_message}) {
        delete *c;
        *c = nullptr;
    }
}

// ---- state ----------------------------------------------------------------

void AuthController::setLoading(bool loading)
{
    // The flag is a plain boolean, not a counter: setting it twice emits once, and a single false
    // ends the loading state whoever set it.
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged(loading);
}

void AuthController::setObscurePassword(bool obscure)
{
    if (m_obscurePassword == obscure)
        return;
    m_obscurePassword = obscure;
    Q_EMIT obscurePasswordChanged(obscure);
}

void AuthController::setEmailError(const QString &text)
{
    if (m_emailError == text)
        return;
    // The new text is stored before the signal goes out, so a slot that reads emailError() sees
    // it.
    m_emailError = text;
    Q_EMIT emailErrorChanged(text);
}

void AuthController::setPasswordError(const QString &text)
{
    if (m_passwordError == text)
        return;
    m_passwordError = text;
    Q_EMIT passwordErrorChanged(text);
}

// The hook's value wins even when it is an empty string, which turns the comparison off because
// both callers skip it on empty text. Without the hook the setting is read afresh on each call.
QString AuthController::temporaryPassword() const
{
    if (m_hooks.temporaryPassword)
        return *m_hooks.temporaryPassword;
    return QSettings().value(QStringLiteral("auth/temporary_password")).toString();
}

// The type is tested first because QVariant::toBool() alone would also accept the number 1 or the
// text "true". A missing key gives an invalid value and counts as false.
bool AuthController::isExactlyTrue(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Reads an id from an answer in whichever form it arrives: the integer 42 and the text "42" both
// give 42. Null, "abc" and "12.5" give no value rather than 0, so an unreadable id is never taken
// for a real one.
std::optional<qint64> AuthController::readInteger(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return value.toLongLong();
    default:
        break;
    }
    // Values of other types go through their text, and toLongLong() reports through ok whether the
    // whole text was one integer.
    bool ok = false;
    const qint64 n = value.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// ---- outside world ----------------------------------------------------------

JwtApiService *AuthController::session() const
{
    return ServiceRegistry::seamOrRegistered<JwtApiService>(m_hooks.session);
}

// A client supplied by the hook stays owned by whoever supplied it. Otherwise one client is built
// on first use and kept until the controller is destroyed, so the raw pointer stays valid across
// the waits of the recovery methods.
PasswordRecoveryClient *AuthController::recovery() const
{
    if (m_hooks.recovery)
        return m_hooks.recovery();
    // The method is const for its callers, but creating the client on demand has to write the
    // member, hence the cast.
    auto *self = const_cast<AuthController *>(this);
    if (!self->m_ownRecovery)
        self->m_ownRecovery = std::make_unique<PasswordRecoveryClient>();
    return self->m_ownRecovery.get();
}

// Asks which of several entries to use; no value means the user chose none. The list is taken by
// reference and read after the coroutine starts, so callers must keep it alive while they wait, as
// both do with a local variable.
QCoro::Task<std::optional<QVariantMap>> AuthController::chooseInstance(const QList<QVariantMap> &candidates)
{
    if (m_hooks.chooseInstance) {
        auto chosen = co_await m_hooks.chooseInstance(candidates);
        co_return chosen;
    }
    QVariantList list;
    for (const QVariantMap &candidate : candidates)
        list << candidate;
    const QVariant answer = co_await ui().openDialog(QString::fromLatin1(kInstanceSelectionDialog), list);
    // Any answer other than a map, such as the invalid value of a dismissed dialog, counts as no
    // choice.
    if (answer.typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    co_return answer.toMap();
}

void AuthController::push(const QString &route, const QVariant &arguments)
{
    if (m_hooks.push)
        return m_hooks.push(route, arguments);
    ui().navigate(route, arguments);
}

void AuthController::replaceAll(const QString &route, const QVariant &arguments)
{
    if (m_hooks.replaceAll)
        return m_hooks.replaceAll(route, arguments);
    ui().replaceAll(route, arguments);
}

void AuthController::replaceTop(const QString &route, const QVariant &arguments)
{
    if (m_hooks.replaceTop)
        return m_hooks.replaceTop(route, arguments);
    ui().replace(route, arguments);
}

// The duration reaches the hook only; the UI port is given the message, title and tone.
void AuthController::snackbar(const QString &message, const QString &title, WriteOutcome::Tone tone, int ms)
{
    if (m_hooks.snackbar)
        return m_hooks.snackbar(message, title, tone, ms);
    ui().notify(message, title, tone);
}

// Waits without blocking the event loop. The timer lives in the coroutine frame, so it exists
// until the wait has ended.
QCoro::Task<void> AuthController::wait(int ms)
{
    if (m_hooks.wait) {
        co_await m_hooks.wait(ms);
        co_return;
    }
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// ---- validators -------------------------------------------------------------

bool AuthController::isEmailAddress(const QString &value)
{
    return Validators::isEmailAddress(value);
}

std::optional<QString> AuthController::validateEmail(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return t("auth_email_required");
    if (!isEmailAddress(*value))
        return t("auth_email_invalid");
    return std::nullopt;
}

// Form check for signing in, with a minimum of 6 characters. newPasswordRuleMessage() asks for 8,
// so an existing password of 6 or 7 can still be typed here.
std::optional<QString> AuthController::validatePassword(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return t("auth_password_required");
    if (value->size() < 6)
        return t("auth_password_min_6");
    return std::nullopt;
}

std::optional<QString> AuthController::validateRequiredPhone(const QString &composed) const
{
    const QString number = m_fullPhoneNumber.isEmpty() ? composed : m_fullPhoneNumber;
    if (number.trimmed().isEmpty())
        return t("auth_phone_required");
    // The length is that of the untrimmed number and counts every character: "1234567" is refused
    // at 7, while "+1234567" passes at 8.
    if (number.size() < 8)
        return t("auth_phone_too_short");
    return std::nullopt;
}

std::optional<QString> AuthController::newPasswordRuleMessage(const QString &password) const
{
    if (password.size() < 8)
        return t("auth_password_min_length");
    const QString temporary = temporaryPassword();
    // The typed text is trimmed so that adding spaces around the temporary password does not make
    // it count as a new one. An empty temporary password means there is nothing to compare with.
    if (!temporary.isEmpty() && password.trimmed() == temporary)
        return t("auth_password_same_as_temporary");
    return std::nullopt;
}

// ---- resets -------------------------------------------------------------------

void AuthController::toggleLoginMethod()
{
    m_isPhoneLogin = !m_isPhoneLogin;
    Q_EMIT isPhoneLoginChanged(m_isPhoneLogin);
}

void AuthController::togglePasswordVisibility()
{
    setObscurePassword(!m_obscurePassword);
}

void AuthController::toggleConfirmPasswordVisibility()
{
    m_obscureConfirmPassword = !m_obscureConfirmPassword;
    Q_EMIT obscureConfirmPasswordChanged(m_obscureConfirmPassword);
}

void AuthController::clearErrors()
{
    setEmailError(QString());
    setPasswordError(QString());
}

// Empties what signing in uses and hides the password again. The composed phone number has to go
// too, because it takes precedence over the phone field and would otherwise be sent at the next
// sign-in.
void AuthController::clearLoginCredentials()
{
    for (TextController *c : {m_email, m_phone, m_password}) {
        if (c)
            c->clear();
    }
    m_fullPhoneNumber.clear();
    setObscurePassword(true);
    clearErrors();
}

// Brings the form back to its starting state: all fields empty, e-mail sign-in, both passwords
// hidden. The signals are sent only for flags that really change.
void AuthController::resetControllers()
{
    clearLoginCredentials();
    for (TextController *c : {m_name, m_schoolName, m_address, m_students, m_roleDemandeur, m_message}) {
        if (c)
            c->clear();
    }
    if (m_isPhoneLogin) {
        m_isPhoneLogin = false;
        Q_EMIT isPhoneLoginChanged(false);
    }
    if (!m_obscureConfirmPassword) {
        m_obscureConfirmPassword = true;
        Q_EMIT obscureConfirmPasswordChanged(true);
    }
}

// Pushes the route, so the page it came from stays beneath, and leaves the reset ids alone;
// goToLogin() replaces all routes and drops the ids.
void AuthController::goToRegister()
{
    resetControllers();
    push(QStringLiteral("/register"));
}

void AuthController::goToLogin()
{
    resetControllers();
    m_resetInstanceId.reset();
    m_resetUtilisateurId.reset();
    replaceAll(QStringLiteral("/login"));
}

// ---- sign-in -------------------------------------------------------------------

QCoro::Task<void> AuthController::submitLogin()
{
    // One sign-in at a time: the password field's submit key is not disabled
    // like the button is.
    if (m_isLoading)
        co_return;
    co_await runLogin();
}

// Sends the typed values, and as long as the answer asks for a choice of instance, asks the user
// and sends them again with the chosen ids. Errors thrown on the way, including those from
// handleLoginResult(), end in one snackbar.
QCoro::Task<void> AuthController::runLogin()
{
    const Guard self = guard();
    setLoading(true);
    bool failed = false;
    QString failure;
    try {
        QVariantMap answer = co_await attemptLogin(std::nullopt, std::nullopt);
        if (!self)
            co_return;
        // A loop rather than a single test, because the answer to the second attempt may ask for a
        // choice again.
        while (isExactlyTrue(answer.value(QStringLiteral("success")))
               && isExactlyTrue(answer.value(QStringLiteral("requires_instance_selection")))) {
            // Loading is off while the dialog is open. Giving up the choice can therefore return
            // at once without leaving the flag set.
            setLoading(false);
            const QList<QVariantMap> candidates = candidatesOf(answer.value(QStringLiteral("instances")));
            const std::optional<QVariantMap> choice = co_await chooseInstance(candidates);
            if (!self || !choice)
                co_return;
            setLoading(true);
            const std::optional<qint64> instanceId = readInteger(choice->value(QStringLiteral("instance_id")));
            const std::optional<qint64> utilisateurId = readInteger(choice->value(QStringLiteral("utilisateur_id")));
            answer = co_await attemptLogin(instanceId, utilisateurId);
            if (!self)
                co_return;
        }
        handleLoginResult(answer);
    } catch (const std::exception &e) {
        failed = true;
        failure = errorTextForm(e);
    }
    // The exception may have come out of a wait during which the controller went away, so the
    // guard is tested before any member is used.
    if (!self)
        co_return;
    if (failed)
        snackbar(AppTranslations::trParams(QStringLiteral("auth_login_failed_detail"),
                                           {{QStringLiteral("error"), failure}}),
                 t("common_error"), WriteOutcome::Tone::Error, 3000);
    setLoading(false);
}

// Builds the credentials from the fields at each call. A second attempt after the choice of
// instance reads them again, so they must not be cleared before the final answer.
QCoro::Task<QVariantMap> AuthController::attemptLogin(std::optional<qint64> instanceId,
                                                      std::optional<qint64> utilisateurId)
{
    JwtApiService *service = session();
    // The throw lands in runLogin(), which shows it like any other failed sign-in.
    if (!service)
        throw std::runtime_error("service de session indisponible");
    LoginCredentials credentials;
    credentials.password = m_password ? m_password->text() : QString();
    // One identifier is filled in, according to the method. For a phone the composed number comes
    // first and the typed text, trimmed, is the fallback.
    if (m_isPhoneLogin) {
        credentials.telephone = !m_fullPhoneNumber.isEmpty() ? m_fullPhoneNumber
                                                             : (m_phone ? m_phone->text().trimmed() : QString());
    } else {
        credentials.email = m_email ? m_email->text() : QString();
    }
    credentials.instanceId = instanceId;
    credentials.utilisateurId = utilisateurId;
    QVariantMap answer = co_await service->login(credentials);
    co_return answer;
}

void AuthController::handleLoginResult(const QVariantMap &answer)
{
    // A refused sign-in leaves the fields as typed, so the user can correct them. The server's
    // message is preferred, with a general text when it is empty.
    if (!isExactlyTrue(answer.value(QStringLiteral("success")))) {
        const QString message = answer.value(QStringLiteral("message")).toString();
        snackbar(message.isEmpty() ? t("auth_invalid_credentials") : message, t("common_error"),
                 WriteOutcome::Tone::Error, 3000);
        return;
    }
    // The fields outlive the page, so the accepted password is wiped before moving on.
    clearLoginCredentials();
    if (isExactlyTrue(answer.value(QStringLiteral("requires_2fa")))) {
        QVariantMap arguments;
        if (answer.contains(QStringLiteral("user_id")))
            arguments.insert(QStringLiteral("user_id"), answer.value(QStringLiteral("user_id")));
        QStringList methods;
        for (const QVariant &m : answer.value(QStringLiteral("two_fa_methods")).toList()) {
            // An entry that is not text stops the sign-in before the verification page opens, and
            // runLogin() reports it.
            if (m.typeId() != QMetaType::QString)
                throw std::runtime_error("méthode de vérification invalide");
            methods << m.toString();
        }
        arguments.insert(QStringLiteral("methods"), methods);
        const QVariant challenge = answer.value(QStringLiteral("two_fa_challenge"));
        arguments.insert(QStringLiteral("challenge"), challenge.isNull() ? QString() : challenge.toString());
        push(QStringLiteral("/two-fa-verify"), arguments);
        return;
    }
    // With no second factor due, the route is derived from the answer. The session is passed as a
    // function, to be fetched if it is needed.
    const SignInDestination next = SignInDestination::after(answer, [this]() { return session(); });
    replaceAll(next.route, next.arguments);
}

// ---- password change -------------------------------------------------------------

QCoro::Task<bool> AuthController::changePassword(QString current, QString newPassword, QString confirmation)
{
    clearErrors();
    if (newPassword != confirmation) {
        setPasswordError(t("auth_passwords_mismatch"));
        co_return false;
    }
    const QString temporary = temporaryPassword();
    if (!temporary.isEmpty() && newPassword.trimmed() == temporary) {
        setPasswordError(t("auth_password_same_as_temporary"));
        co_return false;
    }
    JwtApiService *service = session();
    if (!service) {
        setPasswordError(t("auth_password_change_failed"));
        co_return false;
    }
    const Guard self = guard();
    setLoading(true);
    const PasswordUpdateResult result = co_await service->updatePassword(current, newPassword, confirmation);
    if (!self)
        co_return false;
    if (result.error) {
        QString text = service->formatError(*result.error);
        // Anchored to the start, unlike withoutFirstException(), and takes any amount of space
        // after the colon. It is static so the expression is built once.
        static const QRegularExpression leading(QStringLiteral("^Exception:\\s*"));
        text.remove(leading);
        setPasswordError(text);
        setLoading(false);
        co_return false;
    }
    if (!result.updated) {
        setPasswordError(t("auth_password_change_failed"));
        setLoading(false);
        co_return false;
    }
    // Cleared after the confirmed update only, so a failed attempt leaves the requirement in
    // place.
    PasswordChangeRequirement::clear();
    snackbar(t("auth_password_updated"), t("common_success"), WriteOutcome::Tone::Success, 3000);
    setLoading(false);
    co_return true;
}

// ---- recovery --------------------------------------------------------------------

QString AuthController::recoveryErrorMessage(const QString &cleaned)
{
    const QString lower = cleaned.toLower();
    const auto any = [&lower](std::initializer_list<const char *> words) {
        for (const char *w : words) {
            if (lower.contains(QString::fromUtf8(w)))
                return true;
        }
        return false;
    };
    if (any({"désactivé", "desactive", "bloqué", "bloque"}))
        return t("auth_account_disabled");
    // Both parts are needed: "valide" alone also occurs inside "invalide", while "pas encore
    // validé" names the state meant here.
    if (lower.contains(QStringLiteral("pas encore")) && any({"validé", "valide"}))
        return t("auth_account_not_validated");
    if (any({"supprimé", "supprime"}))
        return t("auth_account_deleted");
    if (any({"aucun compte", "not found", "introuvable", "ressource non trouvée"}))
        return t("auth_no_account_for_email");
    return cleaned;
}

// Overwrites both ids together. A null or unreadable value empties its id, so no id from an
// earlier account is left beside a new one.
void AuthController::rememberPasswordResetContext(const QVariant &instanceId, const QVariant &utilisateurId)
{
    m_resetInstanceId = readInteger(instanceId);
    m_resetUtilisateurId = readInteger(utilisateurId);
}

QCoro::Task<void> AuthController::requestPasswordReset(QString email, std::optional<qint64> instanceId,
                                                       std::optional<qint64> utilisateurId)
{
    clearErrors();
    if (email.isEmpty() || !isEmailAddress(email)) {
        setEmailError(t("auth_email_address_invalid"));
        co_return;
    }
    const Guard self = guard();
    setLoading(true);
    // An id given by the caller goes before the remembered one, each separately. With 7 passed and
    // 3 remembered, 7 is sent.
    const std::optional<qint64> sentInstance = instanceId ? instanceId : m_resetInstanceId;
    const std::optional<qint64> sentUser = utilisateurId ? utilisateurId : m_resetUtilisateurId;
    bool failed = false;
    QString failure;
    bool again = false;
    std::optional<qint64> chosenInstance;
    std::optional<qint64> chosenUser;
    try {
        PasswordRecoveryClient *client = recovery();
        const QVariantMap result = co_await client->forgotPassword(email, sentInstance, sentUser);
        if (!self)
            co_return;
        if (isExactlyTrue(result.value(QStringLiteral("success")))
            && isExactlyTrue(result.value(QStringLiteral("requires_instance_selection")))) {
            setLoading(false);
            const QList<QVariantMap> candidates = candidatesOf(result.value(QStringLiteral("instances")));
            const std::optional<QVariantMap> choice = co_await chooseInstance(candidates);
            if (!self || !choice)
                co_return;
            again = true;
            chosenInstance = readInteger(choice->value(QStringLiteral("instance_id")));
            chosenUser = readInteger(choice->value(QStringLiteral("utilisateur_id")));
        } else if (isExactlyTrue(result.value(QStringLiteral("success")))) {
            const QVariant resultInstance = result.value(QStringLiteral("instance_id"));
            const QVariant resultUser = result.value(QStringLiteral("utilisateur_id"));
            // Each id comes from the answer, or else from this call's argument. If the answer has
            // no instance_id and 7 was passed, 7 is remembered; with neither, the id is emptied.
            rememberPasswordResetContext(
                resultInstance.isNull() ? (instanceId ? QVariant(*instanceId) : QVariant()) : resultInstance,
                resultUser.isNull() ? (utilisateurId ? QVariant(*utilisateurId) : QVariant()) : resultUser);
            snackbar(result.value(QStringLiteral("message")).toString(), t("auth_code_sent"), WriteOutcome::Tone::Success,
                     4000);
            // Leaves the message on screen for a second before the page changes. Loading stays on
            // meanwhile.
            co_await wait(1000);
            if (!self)
                co_return;
            // Ids travel as decimal text, 7 as "7", which readInteger() can read back. An absent
            // id is left out of the map.
            QVariantMap arguments{{QStringLiteral("email"), email}};
            if (m_resetInstanceId)
                arguments.insert(QStringLiteral("instance_id"), QString::number(*m_resetInstanceId));
            if (m_resetUtilisateurId)
                arguments.insert(QStringLiteral("utilisateur_id"), QString::number(*m_resetUtilisateurId));
            replaceTop(QStringLiteral("/reset-password"), arguments);
        } else {
            // A refusal is thrown so that it takes the same path to the e-mail error as a failed
            // call.
            throw RecoveryError(result.value(QStringLiteral("message")).toString());
        }
    } catch (const std::exception &e) {
        failed = true;
        failure = errorTextForm(e);
    }
    if (!self)
        co_return;
    if (failed)
        setEmailError(recoveryErrorMessage(PasswordRecoveryClient::cleanResetError(failure)));
    // The repeat runs outside the try block because the inner call handles its own errors. It also
    // sets and clears the loading flag itself, so this call returns without touching it.
    if (again) {
        co_await requestPasswordReset(email, chosenInstance, chosenUser);
        co_return;
    }
    setLoading(false);
}

// Checks the code with the remembered ids and returns whether it was accepted. On success both ids
// are replaced by those in the answer, and resetPasswordWithToken() then sends them.
QCoro::Task<bool> AuthController::verifyResetOtp(QString email, QString code)
{
    clearErrors();
    const Guard self = guard();
    setLoading(true);
    bool accepted = false;
    bool failed = false;
    QString failure;
    try {
        PasswordRecoveryClient *client = recovery();
        const QVariantMap result = co_await client->verifyResetOtp(email, code, m_resetInstanceId, m_resetUtilisateurId);
        if (!self)
            co_return false;
        qDebug().noquote() << QStringLiteral("🔥 Resultat verifyResetOtp: success=")
                                  + result.value(QStringLiteral("success")).toString();
        if (isExactlyTrue(result.value(QStringLiteral("success")))) {
            m_resetInstanceId = readInteger(result.value(QStringLiteral("instance_id")));
            m_resetUtilisateurId = readInteger(result.value(QStringLiteral("utilisateur_id")));
            accepted = true;
        } else {
            throw RecoveryError(result.value(QStringLiteral("message")).toString());
        }
    } catch (const std::exception &e) {
        failed = true;
        failure = errorTextForm(e);
    }
    if (!self)
        co_return false;
    if (failed) {
        const QString text = withoutFirstException(failure);
        const QString lower = text.toLower();
        // Only texts that mention "invalid" or "expired" are shown as they are: "Exception: Code
        // expired" appears as "Code expired". Anything else becomes a general message.
        setPasswordError(lower.contains(QStringLiteral("invalid")) || lower.contains(QStringLiteral("expired"))
                             ? text
                             : t("auth_code_verification_error"));
    }
    setLoading(false);
    co_return accepted;
}

QCoro::Task<void> AuthController::resetPasswordWithToken(QString email, QString password, QString confirmation,
                                                         QString token)
{
    clearErrors();
    if (password != confirmation) {
        setPasswordError(t("auth_passwords_mismatch"));
        co_return;
    }
    // A reset sets a password like a change does.
    if (const std::optional<QString> rule = newPasswordRuleMessage(password)) {
        setPasswordError(*rule);
        co_return;
    }
    const Guard self = guard();
    setLoading(true);
    bool failed = false;
    QString failure;
    try {
        PasswordRecoveryClient *client = recovery();
        const QVariantMap result = co_await client->resetPassword(email, password, confirmation, token,
                                                                  m_resetInstanceId, m_resetUtilisateurId);
        if (!self)
            co_return;
        if (!isExactlyTrue(result.value(QStringLiteral("success"))))
            throw RecoveryError(result.value(QStringLiteral("message")).toString());
        snackbar(result.value(QStringLiteral("message")).toString(), t("common_success"), WriteOutcome::Tone::Success, 3000);
        co_await wait(2000);
        if (!self)
            co_return;
        replaceAll(QStringLiteral("/login"));
    } catch (const std::exception &e) {
        failed = true;
        failure = errorTextForm(e);
    }
    if (!self)
        co_return;
    if (failed) {
        const QString text = withoutFirstException(failure);
        const QString lower = text.toLower();
        const bool codeWord = lower.contains(QStringLiteral("token")) || lower.contains(QStringLiteral("invalid"))
                              || lower.contains(QStringLiteral("expired")) || lower.contains(QStringLiteral("otp"))
                              || lower.contains(QStringLiteral("code"));
        // Words about the code are tested before "password". "Token expired" gives the code
        // message, "Password too short" is shown in its own words, and a text with neither gets
        // the general one.
        if (codeWord)
            setPasswordError(t("auth_otp_invalid_or_expired"));
        else if (lower.contains(QStringLiteral("password")))
            setPasswordError(text);
        else
            setPasswordError(t("auth_reset_error"));
    }
    setLoading(false);
}

// ---- school request -------------------------------------------------------------

DemandeEcoleApiService *AuthController::schoolRequests() const
{
    return ServiceRegistry::seamOrRegistered<DemandeEcoleApiService>(m_hooks.schoolRequests);
}

std::optional<QString> AuthController::validateSchoolName(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return t("auth_school_name_required");
    return std::nullopt;
}

std::optional<QString> AuthController::validateContactName(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return t("auth_contact_name_required");
    return std::nullopt;
}

// Sends the school form and reports the result in a snackbar. Success leads to the login page; a
// refusal or an error stays on the form with its fields intact.
QCoro::Task<void> AuthController::submitSchoolRequest()
{
    if (m_isLoading)
        co_return;
    const Guard self = guard();
    setLoading(true);
    QString failure;
    bool failed = false;
    try {
        DemandeEcoleApiService *client = schoolRequests();
        if (!client)
            throw std::runtime_error("DemandeEcoleApiService non disponible");
        const QString phone =
            m_fullPhoneNumber.isEmpty() ? m_phone->text().trimmed() : m_fullPhoneNumber;
        // All eight arguments are strings passed by position, so a swapped pair would still
        // compile. The order is address, name, e-mail, message, phone, role, school name,
        // students.
        const QVariantMap result = co_await client->submitSchoolRequest(
            m_address->text().trimmed(), m_name->text().trimmed(), m_email->text().trimmed(),
            m_message->text().trimmed(), phone, m_roleDemandeur->text().trimmed(), m_schoolName->text().trimmed(),
            m_students->text().trimmed());
        if (!self)
            co_return;
        const QString message = result.value(QStringLiteral("message")).toString();
        if (isExactlyTrue(result.value(QStringLiteral("success")))) {
            replaceAll(QStringLiteral("/login"));
            snackbar(message.isEmpty() ? t("auth_school_request_recorded") : message, t("auth_school_request_sent"),
                     WriteOutcome::Tone::Success, 5000);
        } else {
            snackbar(message.isEmpty() ? t("auth_school_request_failed") : message,
                     t("common_error"), WriteOutcome::Tone::Error, 3000);
        }
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failed)
        snackbar(AppTranslations::trParams(QStringLiteral("auth_school_request_failed_detail"),
                                           {{QStringLiteral("error"), failure}}),
                 t("common_error"), WriteOutcome::Tone::Error, 3000);
    setLoading(false);
}

} // namespace app
