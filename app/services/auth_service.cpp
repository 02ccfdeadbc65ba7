/*
 * Keeps the signed-in user in memory and mirrors it on disk: the token goes to the secure store,
 * the profile to the preferences. Startup rebuilds the user from both, a matching demonstration
 * code opens and saves a session, and logout clears the stores before the user. The password
 * recovery calls share one pattern: post through the API service, accept only an explicit success,
 * and turn any standard exception into a logged RecoveryError with text for the user. Those calls
 * leave the current user untouched.
 */
#include "app/services/auth_service.h"

#include "app/core/navigation/navigator.h"
#include "app/core/service_registry.h"
#include "app/services/recovery_error.h"
#include "app/services/api/api_exception.h"
#include "app/services/api/api_service.h"
#include "app/services/session/secure_storage.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QSettings>

#include <stdexcept>

namespace app {

namespace {

// Saving, restoring and clearing a session share these keys. A key added here must also go into
// `profileKeys()`, or logout leaves its value behind.
const QString kUserId = QStringLiteral("user_id");
const QString kUserName = QStringLiteral("user_name");
const QString kUserEmail = QStringLiteral("user_email");
const QString kUserRole = QStringLiteral("user_role");
const QString kUserAvatar = QStringLiteral("user_avatar");
const QString kUserPhone = QStringLiteral("user_phone");
// Passed to every secure store call, so a slow store is given the same limit when reading, writing
// and removing.
constexpr std::chrono::milliseconds kStoreTimeout{4000};

// The number 1 or the text "true" does not count, so a loosely typed answer is handled as a
// refusal.
bool exactlyTrue(const QJsonValue &v)
{
    return v.isBool() && v.toBool();
}

// The fallback replaces a missing, non-text or empty value, so callers always have something to
// show as long as their fallback is not empty.
QString textOr(const QJsonObject &o, const char *key, const QString &fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() && !v.toString().isEmpty() ? v.toString() : fallback;
}

// An absent id leaves its key out of the body instead of sending null, so the back end can tell
// "not given" from a value.
QJsonObject withIds(QJsonObject body, std::optional<qint64> instanceId, std::optional<qint64> utilisateurId)
{
    if (instanceId)
        body.insert(QStringLiteral("instance_id"), *instanceId);
    if (utilisateurId)
        body.insert(QStringLiteral("utilisateur_id"), *utilisateurId);
    return body;
}

// The two application exceptions give their text through `toString()`; other exceptions only have
// `what()`, read as UTF-8 to keep accents intact.
QString errorText(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const ApiException *>(&e))
        return api->toString();
    if (const auto *own = dynamic_cast<const RecoveryError *>(&e))
        return own->toString();
    return QString::fromUtf8(e.what());
}

// Used only for the log line of `verifyResetOtp`; the kind never decides how a failure is handled.
QString errorKind(const std::exception &e)
{
    if (dynamic_cast<const ApiException *>(&e))
        return QStringLiteral("ApiException");
    if (dynamic_cast<const RecoveryError *>(&e))
        return QStringLiteral("Exception");
    return QStringLiteral("Error");
}

} // namespace

AuthService::AuthService(QObject *parent)
    : AuthService(Options{}, parent)
{
}

AuthService::AuthService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

AuthService::~AuthService() = default;

QStringList AuthService::profileKeys()
{
    return {kUserId, kUserName, kUserEmail, kUserRole, kUserAvatar, kUserPhone};
}

// A storage given in the options wins and stays owned by its giver. Otherwise one is made on first
// need, with this service as its parent, and reused afterwards.
SecureStorage *AuthService::storage()
{
    if (m_options.storage)
        return m_options.storage;
    if (!m_storage)
        m_storage = new SecureStorage(nullptr, this);
    return m_storage;
}

QString AuthService::demoCode() const
{
    // A code given in the options is used as it is, even when empty, and hides the setting. Only
    // the setting is trimmed.
    if (m_options.demoCode)
        return *m_options.demoCode;
    return QSettings().value(demoCodeSetting()).toString().trimmed();
}

// The value is replaced before the signal goes out, so listeners read the new user. The signal is
// sent even when nothing differs.
void AuthService::setCurrentUser(std::optional<User> user)
{
    m_currentUser = std::move(user);
    Q_EMIT currentUserChanged();
}

QCoro::Task<AuthService *> AuthService::init()
{
    // No hosted-auth application is configured in this program.
    qDebug().noquote() << QStringLiteral("Failed to initialize Firebase Auth: no default app");
    // An unreadable secure store throws out of this call, so the caller of `init` has to handle
    // it.
    co_await checkLoginStatus();
    co_return this;
}

// Case is ignored, so "Admin" gives admin. Unknown or empty text gives student, which keeps a
// damaged preference from granting a higher role.
UserRole AuthService::parseRole(const QString &role)
{
    const QString r = role.toLower();
    if (r == QLatin1String("admin"))
        return UserRole::admin;
    if (r == QLatin1String("teacher"))
        return UserRole::teacher;
    if (r == QLatin1String("parent"))
        return UserRole::parent;
    return UserRole::student;
}

// The last word is the family name and the words before it the first names: "Jean Paul Dupont"
// gives "Jean Paul" and "Dupont". A single word fills both parts. Splitting an empty text still
// yields one empty word, so `last()` and `first()` have something to return.
std::pair<QString, QString> AuthService::splitName(const QString &fullName)
{
    const QStringList words = fullName.split(QLatin1Char(' '));
    const QString nom = words.last();
    const QString prenom = words.size() >= 2 ? words.mid(0, words.size() - 1).join(QLatin1Char(' ')) : words.first();
    return {prenom, nom};
}

QCoro::Task<bool> AuthService::checkLoginStatus()
{
    QSettings prefs;
    // A token left in the preferences by an older build moves to the secure store.
    if (prefs.contains(tokenKey())) {
        const QString legacy = prefs.value(tokenKey()).toString();
        if (!legacy.isEmpty())
            co_await storage()->write(tokenKey(), legacy, kStoreTimeout);
        prefs.remove(tokenKey());
    }
    // Read after the move above, so a token just brought over from the preferences is found in
    // this same call.
    const SecureRead read = co_await storage()->read(tokenKey(), kStoreTimeout);
    // A store that cannot be read is kept apart from one that holds no token: the first throws,
    // the second only means nobody is signed in.
    if (!read.ok)
        throw std::runtime_error("secure store unreadable");
    const QString token = read.value.value_or(QString());
    // The token alone decides whether there is a session; profile values left without one are
    // ignored and the current user is not touched.
    if (token.isEmpty())
        co_return false;

    User user;
    const std::pair<QString, QString> names = splitName(prefs.value(kUserName, QString()).toString());
    user.email = prefs.value(kUserEmail, QString()).toString();
    // Gender and address are never saved by `saveUserInfo`, so a restored user gets fixed values
    // for them.
    user.genre = QStringLiteral("Masculin");
    user.nom = names.second;
    user.prenom = names.first;
    user.telephone = prefs.value(kUserPhone, QString()).toString();
    // The default serves only when the key is absent. A user saved without a uuid has an empty
    // text stored, and that comes back empty, not as "0".
    user.uuid = prefs.value(kUserId, QStringLiteral("0")).toString();
    user.role = parseRole(prefs.value(kUserRole, QStringLiteral("student")).toString());
    user.photo = prefs.value(kUserAvatar, QStringLiteral("assets/images/placeholder.jpg")).toString();
    user.adresse = QString();
    user.token = token;
    setCurrentUser(user);
    co_return true;
}

// Failures end in the log and never reach the caller, so a finished call does not prove that the
// session will survive a restart.
QCoro::Task<void> AuthService::saveUserInfo(User user)
{
    try {
        const bool kept = co_await storage()->write(tokenKey(), user.token.value_or(QString()), kStoreTimeout);
        // A token that was not kept does not stop the profile from being written.
        if (!kept)
            qDebug().noquote() << QStringLiteral("⚠️ AuthService: jeton gardé en mémoire pour cette session");
        QSettings prefs;
        prefs.setValue(kUserId, user.uuid.value_or(QString()));
        prefs.setValue(kUserName, user.fullName());
        prefs.setValue(kUserEmail, user.email);
        // A user without a role is saved as a student, the same role `parseRole` falls back to.
        prefs.setValue(kUserRole, userRoleName(user.role.value_or(UserRole::student)));
        prefs.setValue(kUserAvatar, user.photo.value_or(QString()));
        prefs.setValue(kUserPhone, user.telephone);
        // `setValue` only changes the values in memory at first; syncing writes them out, so the
        // status checked next reflects the actual write.
        prefs.sync();
        if (prefs.status() != QSettings::NoError)
            throw std::runtime_error("preferences not written");
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Erreur lors de la sauvegarde des informations: ")
                                  + QString::fromUtf8(e.what());
    }
}

// The token goes first. When its removal fails, the jump to the handler leaves the profile and the
// current user as they were, so the user stays signed in; the caller sees no exception and must
// look at the current user to know.
QCoro::Task<void> AuthService::logout()
{
    try {
        const bool removed = co_await storage()->remove(tokenKey(), kStoreTimeout);
        if (!removed)
            throw std::runtime_error("token not removed");
        QSettings prefs;
        prefs.remove(tokenKey());
        for (const QString &key : profileKeys())
            prefs.remove(key);
        prefs.sync();
        // Listeners are told only once the stored session has been cleared.
        setCurrentUser(std::nullopt);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Erreur de déconnexion: ") + QString::fromUtf8(e.what());
    }
}

// The service is looked up on first use, through the options when they provide a source, else in
// the registry. A missing one is not remembered, so a later call looks again. The throw happens
// inside the callers' try blocks and so follows their usual failure path.
ApiService *AuthService::api()
{
    if (!m_api) {
        m_api = m_options.api ? m_options.api() : ServiceRegistry::instance().findOrNull<ApiService>();
        if (!m_api) {
            qDebug().noquote() << QStringLiteral("ApiService not available: service not registered");
            throw RecoveryError(QStringLiteral("Service API non disponible"));
        }
    }
    return m_api;
}

QString AuthService::cleanResetError(const QString &text)
{
    static const QStringList prefixes{QStringLiteral("Exception:"), QStringLiteral("Accès refusé:"),
                                      QStringLiteral("Non autorisé:"), QStringLiteral("Ressource non trouvée:"),
                                      QStringLiteral("Requête invalide:"),
                                      QStringLiteral("Erreur lors de la demande de réinitialisation:")};
    QString rest = text;
    // One pass in list order, so stacked prefixes go when they follow that order: "Exception:
    // Accès refusé: compte bloqué" becomes "compte bloqué". In the reverse order the inner
    // "Exception:" stays, because it was already tried. Moving an entry changes what is removed.
    for (const QString &prefix : prefixes) {
        if (rest.startsWith(prefix)) {
            rest = rest.mid(prefix.size());
            int i = 0;
            while (i < rest.size() && rest.at(i).isSpace())
                ++i;
            rest = rest.mid(i);
        }
    }
    return rest.trimmed();
}

// The arguments are taken by value because the coroutine is suspended during the request, when a
// reference to the caller's text could be gone.
QCoro::Task<QVariantMap> AuthService::forgotPassword(QString email, std::optional<qint64> instanceId,
                                                     std::optional<qint64> utilisateurId)
{
    const QString fallback = QStringLiteral("Impossible d'envoyer le code de réinitialisation.");
    QString failure;
    try {
        ApiService *client = api();
        const QJsonObject body = withIds(QJsonObject{{QStringLiteral("email"), email}}, instanceId, utilisateurId);
        const ApiResponse response = co_await client->post(QStringLiteral("/auth/forgot-password"), body);
        // A body that is no JSON object becomes an empty one, which fails the success test and
        // ends with the fallback message.
        const QJsonObject answer = response.data.toObject();
        if (exactlyTrue(answer.value(QStringLiteral("success")))) {
            QVariantMap result{{QStringLiteral("success"), true}};
            // Tested before the ordinary success, since both carry "success". This result holds
            // the list of instances in place of the two ids.
            if (exactlyTrue(answer.value(QStringLiteral("requires_instance_selection")))) {
                QVariantList instances;
                for (const QJsonValue &entry : answer.value(QStringLiteral("instances")).toArray()) {
                    // Entries that are not objects are dropped, so the list can be shorter than
                    // the one received, or empty.
                    if (entry.isObject())
                        instances << entry.toObject().toVariantMap();
                }
                result.insert(QStringLiteral("requires_instance_selection"), true);
                result.insert(QStringLiteral("instances"), instances);
                result.insert(QStringLiteral("message"),
                              textOr(answer, "message",
                                     QStringLiteral("Plusieurs établissements correspondent à cet email.")));
                co_return result;
            }
            result.insert(QStringLiteral("message"),
                          textOr(answer, "message", QStringLiteral("Un email de réinitialisation a été envoyé")));
            // Both keys are always in the map; an id missing from the answer is an invalid
            // QVariant, so callers must check the value and not just the key.
            result.insert(QStringLiteral("utilisateur_id"), answer.value(QStringLiteral("utilisateur_id")).toVariant());
            result.insert(QStringLiteral("instance_id"), answer.value(QStringLiteral("instance_id")).toVariant());
            co_return result;
        }
        // Caught just below, so a refusal by the back end gets the same logging and cleaning as a
        // failed request.
        throw RecoveryError(textOr(answer, "message", fallback));
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    qDebug().noquote() << QStringLiteral("❌ Erreur forgotPassword: ") + failure;
    const QString cleaned = cleanResetError(failure);
    // A text made only of prefixes, such as "Exception:", is empty once cleaned; the fallback
    // keeps the user from seeing a blank error.
    throw RecoveryError(cleaned.isEmpty() ? fallback : cleaned);
}

QCoro::Task<QVariantMap> AuthService::verifyResetOtp(QString email, QString otp, std::optional<qint64> instanceId,
                                                     std::optional<qint64> utilisateurId)
{
    QString failure;
    QString kind;
    try {
        ApiService *client = api();
        const QJsonObject body = withIds(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("otp"), otp}},
                                         instanceId, utilisateurId);
        const ApiResponse response = co_await client->post(QStringLiteral("/auth/verify-otp"), body);
        const QJsonObject answer = response.data.toObject();
        // Stricter than the other two recovery calls: the status must be exactly 200 as well, so a
        // 201 with "success" true is still refused.
        if (response.status == 200 && exactlyTrue(answer.value(QStringLiteral("success")))) {
            co_return QVariantMap{
                {QStringLiteral("success"), true},
                {QStringLiteral("message"), textOr(answer, "message", QStringLiteral("Code OTP valide"))},
                {QStringLiteral("utilisateur_id"), answer.value(QStringLiteral("utilisateur_id")).toVariant()},
                {QStringLiteral("instance_id"), answer.value(QStringLiteral("instance_id")).toVariant()}};
        }
        throw RecoveryError(textOr(answer, "message", QStringLiteral("Code OTP invalide")));
    } catch (const std::exception &e) {
        failure = errorText(e);
        kind = errorKind(e);
    }
    // The code itself is never written out.
    qDebug().noquote() << QStringLiteral("❌ Erreur verifyResetOtp: ") + failure;
    qDebug().noquote() << QStringLiteral("❌ Type d'erreur: ") + kind;
    // Everything up to the first colon is cut, whatever it says: "Exception: délai : 5" becomes
    // "délai : 5". A text without a colon is used whole.
    const int colon = failure.indexOf(QLatin1Char(':'));
    throw RecoveryError(colon >= 0 ? failure.mid(colon + 1).trimmed() : failure);
}

QCoro::Task<QVariantMap> AuthService::resetPassword(QString email, QString password, QString confirmation,
                                                    QString token, std::optional<qint64> instanceId,
                                                    std::optional<qint64> utilisateurId)
{
    QString failure;
    try {
        ApiService *client = api();
        const QJsonObject body = withIds(QJsonObject{{QStringLiteral("email"), email},
                                                     {QStringLiteral("token"), token},
                                                     {QStringLiteral("password"), password},
                                                     {QStringLiteral("password_confirmation"), confirmation}},
                                         instanceId, utilisateurId);
        const ApiResponse response = co_await client->post(QStringLiteral("/auth/reset-password"), body);
        const QJsonObject answer = response.data.toObject();
        if (exactlyTrue(answer.value(QStringLiteral("success")))) {
            co_return QVariantMap{{QStringLiteral("success"), true},
                                  {QStringLiteral("message"),
                                   textOr(answer, "message", QStringLiteral("Mot de passe réinitialisé avec succès"))}};
        }
        throw RecoveryError(
            textOr(answer, "message", QStringLiteral("Erreur lors de la réinitialisation du mot de passe")));
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    qDebug().noquote() << QStringLiteral("❌ Erreur resetPassword: ") + failure;
    // The failure text is kept whole behind this prefix, unlike in `forgotPassword`, so any prefix
    // it already has remains visible.
    throw RecoveryError(QStringLiteral("Erreur lors de la réinitialisation: ") + failure);
}

// Only leads to the code page: no request is sent from here, and the result is true whether or not
// a route was pushed.
QCoro::Task<bool> AuthService::loginWithPhone(QString phoneNumber)
{
    const QString otp = QStringLiteral("/otp");
    // The route given by the options comes first, then the live navigator's. With neither, the
    // empty text differs from "/otp" and the push is attempted.
    const QString current = m_options.currentRoute ? m_options.currentRoute()
                            : Navigator::current() ? Navigator::current()->currentRoute()
                                                    : QString();
    // Asking again from the code page must not stack a second copy of it.
    if (current != otp) {
        const QVariant args = QVariantMap{{QStringLiteral("phoneNumber"), phoneNumber}};
        if (m_options.push)
            m_options.push(otp, args);
        else if (Navigator *navigator = Navigator::current())
            navigator->pushRoute(otp, args);
    }
    co_return true;
}

QCoro::Task<bool> AuthService::verifyOtp(QString code)
{
    // Nothing is checked on a server: without the demonstration setting no
    // code opens a session.
    const QString expected = demoCode();
    // The emptiness test is needed on its own: without it an empty code would equal an unset
    // setting and open a session.
    if (expected.isEmpty() || code != expected)
        co_return false;
    User user;
    user.email = QSettings().value(demoEmailSetting(), QStringLiteral("demo@tavelo.local")).toString();
    user.genre = QStringLiteral("Masculin");
    user.nom = QStringLiteral("Demo");
    user.prenom = QStringLiteral("Utilisateur");
    user.telephone = QString();
    user.uuid = QStringLiteral("1");
    user.adresse = QString();
    user.role = UserRole::student;
    // The time in milliseconds follows the prefix, as in "mock_token_1700000000000". Being
    // non-empty, the token lets `checkLoginStatus` restore this session once it is stored.
    user.token = QStringLiteral("mock_token_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    // Set before saving, so the session is open at once and remains so even if the stores refuse
    // the write.
    setCurrentUser(user);
    co_await saveUserInfo(user);
    co_return true;
}

} // namespace app
