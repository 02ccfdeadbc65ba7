/*
 * Drives the profile screen: it fills text fields from the user record, checks what was typed, and
 * passes changes to the session service. Initialisation finds the services first and then loads
 * the record. Each change follows one path: validate, require a signed-in session, raise a busy
 * flag, await the session, then publish the outcome through signals and a notice. Because the
 * controller can disappear during a wait, coroutines take a guard beforehand and test it before
 * touching members again. Hooks, where set, replace the services, picture choice, notices, photo
 * sheet and delays.
 */
#include "app/modules/profile/controllers/profile_controller.h"

#include "app/shell/kit/photo_pick_step.h"
#include "app/shell/kit/sign_out_pending_work.h"

#include "app/core/service_registry.h"
#include "app/services/auth_service.h"
#include "app/services/http/http_error.h"
#include "app/services/session/jwt_api_service.h"
#include "app/translations/app_translations.h"
#include "app/utils/validation/validators.h"
#include "app/widgets/text_controller.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <stdexcept>

namespace app {

// Delegates with empty hooks, so every service and interface call takes its default route.
ProfileController::ProfileController(QObject *parent)
    : ProfileController(Hooks{}, parent)
{
}

ProfileController::ProfileController(Hooks hooks, QObject *parent)
    : ControllerBase(parent)
    , m_hooks(std::move(hooks))
{
    // The loop runs over the addresses of the member pointers so it can assign them. Each
    // controller is parented to this object, which therefore deletes it; the getters hand out
    // pointers that do not outlive it.
    for (TextController **c : {&m_nom, &m_prenom, &m_email, &m_telephone, &m_adresse, &m_profession,
                               &m_currentPassword, &m_newPassword, &m_confirmPassword})
        *c = new TextController(this);
}

ProfileController::~ProfileController() = default;

void ProfileController::onInit()
{
    // A repeated call must not connect the session signal twice or reload over what the user is
    // typing.
    if (m_initialised)
        return;
    m_initialised = true;
    // Must come before loading, which reads both service pointers.
    initServices();
    loadUserInfo();
}

// Empties every field, the three password fields included, so typed passwords do not linger in
// them after closing.
void ProfileController::onClose()
{
    for (TextController **c : {&m_nom, &m_prenom, &m_email, &m_telephone, &m_adresse, &m_profession,
                               &m_currentPassword, &m_newPassword, &m_confirmPassword})
        (*c)->clear();
}

void ProfileController::initServices()
{
    // A hook that is set has the last word: if it returns null, the registry is not consulted.
    m_authService = m_hooks.authService ? m_hooks.authService()
                                        : ServiceRegistry::instance().findOrNull<AuthService>();
    if (!m_authService)
        qDebug().noquote() << QStringLiteral("AuthService non trouvé: service non enregistré");
    m_session = m_hooks.session ? m_hooks.session() : ServiceRegistry::instance().findOrNull<JwtApiService>();
    if (m_session) {
        // Signal forwarded to signal, so a view can follow the pending state without knowing the
        // session.
        connect(m_session.data(), &JwtApiService::hasPendingProfileChangesChanged, this,
                &ProfileController::hasPendingSyncChanged);
    }
}

// Returns null both when there is no session service and when nobody is signed in, so callers need
// only one test.
JwtApiService *ProfileController::signedInSession() const
{
    return m_session && m_session->isLoggedIn() ? m_session.data() : nullptr;
}

// Unlike signedInSession, this does not ask whether the user is signed in.
bool ProfileController::hasPendingSync() const
{
    return m_session && m_session->hasPendingProfileChanges();
}

// A photo value made only of spaces counts as no photo.
bool ProfileController::canRemovePhoto() const
{
    return m_user && m_user->photo && !m_user->photo->trimmed().isEmpty();
}

// Shared setter for the busy and edit flags. It stores the value before emitting, so a slot
// reading the getter sees the new state, and stays silent when nothing changes.
void ProfileController::setFlag(bool &flag, bool value, void (ProfileController::*signal)(bool))
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT(this->*signal)(value);
}

void ProfileController::setUser(std::optional<User> user)
{
    m_user = std::move(user);
    Q_EMIT userChanged();
}

void ProfileController::setPhotoPreview(std::optional<QByteArray> bytes)
{
    m_photoPreview = std::move(bytes);
    Q_EMIT photoPreviewChanged();
}

void ProfileController::setSelectedGenre(const QString &genre)
{
    // Anything other than exactly "Feminin" becomes "Masculin", so the field only ever holds one
    // of these two values.
    const QString value = genre == QLatin1String("Feminin") ? genre : QStringLiteral("Masculin");
    if (value == m_selectedGenre)
        return;
    m_selectedGenre = value;
    Q_EMIT selectedGenreChanged(value);
}

void ProfileController::notify(const QString &title, const QString &text, NoticeStyle style)
{
    // The hook receives the original style, whereas the default route below reduces it to a tone,
    // where plain and error look the same.
    if (m_hooks.notify)
        return m_hooks.notify(Notice{title, text, style});
    WriteOutcome::Tone tone = WriteOutcome::Tone::Error;
    switch (style) {
    case NoticeStyle::success:
        tone = WriteOutcome::Tone::Success;
        break;
    case NoticeStyle::queued:
        tone = WriteOutcome::Tone::Warning;
        break;
    case NoticeStyle::error:
    case NoticeStyle::plain:
        tone = WriteOutcome::Tone::Error;
        break;
    }
    ui().notify(text, title, tone);
}

void ProfileController::notifyError(const char *key)
{
    notify(t("common_error"), t(key), NoticeStyle::plain);
}

void ProfileController::notifyRejection(const HttpError &rejection, const char *fallbackKey)
{
    notify(t("common_error"), extractErrorMessage(rejection).value_or(t(fallbackKey)), NoticeStyle::error);
}

// A queued change still counts as kept, so it gets the offline text and the warning tone instead
// of an error.
void ProfileController::notifySaved(bool syncedOnline, const char *onlineKey, const char *offlineKey)
{
    notify(t("profile_title"), syncedOnline ? t(onlineKey) : t(offlineKey),
           syncedOnline ? NoticeStyle::success : NoticeStyle::queued);
}

// Reports the missing session itself, so callers just return on null without a second notice.
JwtApiService *ProfileController::sessionForChange()
{
    JwtApiService *session = signedInSession();
    if (!session)
        notifyError("profile_save_need_api");
    return session;
}

QCoro::Task<void> ProfileController::wait(int ms)
{
    if (m_hooks.wait) {
        co_await m_hooks.wait(ms);
        co_return;
    }
    // The timer lives in the coroutine frame, so it stays alive while the coroutine is suspended
    // on it.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// Overwrites whatever is typed in the six profile fields with the given record. The password
// fields are left alone.
void ProfileController::updateControllers(const User &user)
{
    m_nom->setText(user.nom);
    m_prenom->setText(user.prenom);
    m_email->setText(user.email);
    m_telephone->setText(user.telephone);
    m_adresse->setText(user.adresse.value_or(QString()));
    m_profession->setText(user.profession.value_or(QString()));
    setSelectedGenre(user.genre == QLatin1String("Feminin") ? user.genre : QStringLiteral("Masculin"));
}

QCoro::Task<void> ProfileController::loadUserInfo()
{
    const Guard self = guard();
    // The flag already starts as true, so the first load emits no change here; a later reload
    // does.
    setFlag(m_isLoading, true, &ProfileController::isLoadingChanged);
    try {
        std::optional<User> loaded;
        if (JwtApiService *session = signedInSession())
            loaded = co_await session->getUserInfo();
        if (!self)
            co_return;
        if (loaded) {
            setUser(loaded);
            // Called after setUser, so slots on userChanged run while the fields still hold their
            // earlier text.
            updateControllers(*loaded);
        } else if (m_authService) {
            setUser(m_authService->currentUser());
            if (m_user)
                updateControllers(*m_user);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Erreur lors du chargement des infos utilisateur: ")
                                  + QString::fromUtf8(e.what());
        if (self)
            notify(t("common_error"), t("profile_load_user_failed"), NoticeStyle::plain);
    }
    if (self)
        setFlag(m_isLoading, false, &ProfileController::isLoadingChanged);
}

void ProfileController::toggleEditMode()
{
    // Leaving edit mode this way discards unsaved typing. On entering it the fields are not
    // touched.
    if (m_isEditing && m_user)
        updateControllers(*m_user);
    setFlag(m_isEditing, !m_isEditing, &ProfileController::isEditingChanged);
}

void ProfileController::cancelEdit()
{
    if (m_user)
        updateControllers(*m_user);
    setFlag(m_isEditing, false, &ProfileController::isEditingChanged);
}

// Looks for readable text in a JSON error body, "message" first and then "errors". No response, or
// a body that is not an object, gives none, and the caller uses its fallback text.
std::optional<QString> ProfileController::extractErrorMessage(const HttpError &error)
{
    if (!error.response || !error.response->data.isObject())
        return std::nullopt;
    const QJsonObject body = error.response->data.toObject();
    const QJsonValue message = body.value(QStringLiteral("message"));
    if (!message.isUndefined() && !message.isNull())
        return message.toVariant().toString();
    const QJsonValue errors = body.value(QStringLiteral("errors"));
    if (errors.isObject() && !errors.toObject().isEmpty()) {
        // QJsonObject keeps its keys sorted, so "first" means alphabetical: {"nom": ["a"],
        // "email": ["b", "c"]} gives "b", the first entry of "email". A field holding a plain
        // value instead of a list is used directly.
        QJsonValue first = *errors.toObject().begin();
        if (first.isArray() && !first.toArray().isEmpty())
            first = first.toArray().first();
        return first.toVariant().toString();
    }
    return std::nullopt;
}

QCoro::Task<void> ProfileController::saveChanges()
{
    const QString prenom = m_prenom->text().trimmed();
    const QString nom = m_nom->text().trimmed();
    const QString email = m_email->text().trimmed();
    const QString telephone = m_telephone->text().trimmed();
    // Lengths are measured after trimming, so " A " counts as one character and is refused. Two
    // characters for the names and six for the telephone are the smallest accepted.
    if (prenom.size() < 2 || nom.size() < 2 || telephone.size() < 6) {
        notifyError("profile_field_required");
        co_return;
    }
    if (!Validators::isEmailAddress(email)) {
        notifyError("profile_field_email_invalid");
        co_return;
    }
    // Asked for only after validation, so an input mistake is reported before a missing
    // connection.
    JwtApiService *session = sessionForChange();
    if (!session)
        co_return;
    const Guard self = guard();
    setFlag(m_isSaving, true, &ProfileController::isSavingChanged);
    ProfileChanges changes;
    changes.adresse = m_adresse->text().trimmed();
    changes.email = email;
    changes.genre = m_selectedGenre;
    changes.nom = nom;
    changes.prenom = prenom;
    const QString profession = m_profession->text().trimmed();
    // A blank profession is left unset in the changes, while a blank address is passed on as an
    // empty string.
    if (!profession.isEmpty())
        changes.profession = profession;
    changes.telephone = telephone;
    try {
        const ProfileUpdateResult result = co_await session->updateProfile(changes);
        if (!self)
            co_return;
        // On refusal, edit mode stays on and the fields keep the typed text, so the user can
        // correct it and try again.
        if (result.rejection) {
            // Refused by the server: the session has put the previous record back.
            notifyRejection(*result.rejection, "profile_save_error");
        } else {
            if (result.user) {
                setUser(result.user);
                // Refills the fields from the returned record, so they show what was kept rather
                // than what was typed.
                updateControllers(*result.user);
            }
            setFlag(m_isEditing, false, &ProfileController::isEditingChanged);
            notifySaved(result.syncedOnline, "profile_save_success", "profile_save_offline");
        }
    } catch (const std::exception &) {
        if (self)
            notifyError("profile_save_error");
    }
    // Reached after success, refusal and exception alike, so the saving flag cannot stay raised
    // while the controller lives.
    if (self)
        setFlag(m_isSaving, false, &ProfileController::isSavingChanged);
}

QCoro::Task<void> ProfileController::changePassword()
{
    // Passwords are not trimmed, unlike the profile fields, since a space may be part of one.
    const QString current = m_currentPassword->text();
    const QString next = m_newPassword->text();
    const QString confirmation = m_confirmPassword->text();
    if (current.isEmpty()) {
        notifyError("profile_field_required");
        co_return;
    }
    // Seven characters are refused and eight pass. Length is checked before the confirmation, so a
    // short and mismatched entry reports only its length.
    if (next.size() < 8) {
        notifyError("profile_password_min");
        co_return;
    }
    if (next != confirmation) {
        notifyError("profile_password_mismatch");
        co_return;
    }
    JwtApiService *session = sessionForChange();
    if (!session)
        co_return;
    const Guard self = guard();
    setFlag(m_isChangingPassword, true, &ProfileController::isChangingPasswordChanged);
    try {
        const PasswordUpdateResult result = co_await session->updatePassword(current, next, confirmation);
        if (!self)
            co_return;
        if (result.updated) {
            // Cleared only once the change has succeeded; after a failure the user can correct the
            // entries without retyping all three.
            m_currentPassword->clear();
            m_newPassword->clear();
            m_confirmPassword->clear();
            notify(t("profile_security_section"), t("profile_password_success"), NoticeStyle::success);
        } else if (result.error) {
            notifyRejection(*result.error, "profile_password_error");
        } else {
            notifyError("profile_password_error");
        }
    } catch (const std::exception &) {
        if (self)
            notifyError("profile_password_error");
    }
    if (self)
        setFlag(m_isChangingPassword, false, &ProfileController::isChangingPasswordChanged);
}

void ProfileController::showPhotoOptions()
{
    // Noted before the sheet is requested, so closeSheetThen knows there is one to close.
    m_sheetOpen = true;
    if (m_hooks.openPhotoSheet)
        m_hooks.openPhotoSheet(canRemovePhoto());
    else
        Q_EMIT photoSheetRequested(canRemovePhoto());
}

// Takes the action by value, which keeps the function and its captures alive in this coroutine's
// frame through the delay and while the action itself is suspended.
QCoro::Task<void> ProfileController::closeSheetThen(std::function<QCoro::Task<void>()> action)
{
    const Guard self = guard();
    if (m_sheetOpen) {
        // Lowered before the wait, so a second call during the delay neither asks for another
        // close nor waits again.
        m_sheetOpen = false;
        Q_EMIT photoSheetCloseRequested();
        // Gives the sheet 250 ms to go away before the action, which may open a dialog of its own.
        co_await wait(250);
        if (!self)
            co_return;
    }
    co_await action();
}

QString ProfileController::processPortraitOrOriginal(const QString &path)
{
    QImageReader reader(path);
    // Must be set before read(), so that the orientation stored in the file is applied and the
    // crop works on the upright picture.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return path;
    // A centred square, as the avatar shows it.
    const int side = std::min(image.width(), image.height());
    // Cuts equal margins from the longer dimension: for 3000 x 2000 the side is 2000, the left
    // offset 500 and the top offset 0. That result needs no scaling, while 5000 x 4000 is cut to
    // 4000 and then reduced to 2048. Small pictures are never enlarged.
    image = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    if (side > 2048)
        image = image.scaled(2048, 2048, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString out =
        QDir(dir).filePath(QStringLiteral("photo_%1.png").arg(QDateTime::currentMSecsSinceEpoch()));
    // If the temporary copy cannot be written, the picked file is used uncropped rather than
    // failing the upload.
    return image.save(out, "PNG") ? out : path;
}

// Makes sure the upload has a name with a dot in it. "/a/pic/" has no file part, so its last
// non-empty piece is taken and it becomes "pic.png"; an empty path gives "profil.png".
QString ProfileController::uploadFileName(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty()) {
        const QStringList parts = path.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
        name = parts.isEmpty() ? QStringLiteral("profil.png") : parts.last();
    }
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".png");
    return name;
}

QCoro::Task<void> ProfileController::pickAndUploadPhoto(PhotoSource source)
{
    JwtApiService *session = sessionForChange();
    if (!session)
        co_return;
    const Guard self = guard();
    QString failure;
    bool failed = false;
    try {
        std::optional<QString> picked;
        if (m_hooks.pickImage) {
            picked = co_await m_hooks.pickImage(source);
            // The hook's picture is scaled here as a separate step, and skipped if the user
            // cancelled or the controller has gone.
            if (picked && self)
                picked = co_await PhotoPickStep::scaled(*picked);
        } else {
            const QStringList filters{t("profile_photo_file_filter")};
            const PhotoPickStep::Source from =
                source == PhotoSource::camera ? PhotoPickStep::Source::camera : PhotoPickStep::Source::gallery;
            picked = co_await PhotoPickStep::pick(from, ui(), t("users_photo_select_title"), filters);
        }
        if (!self)
            co_return;
        // No choice was made: end quietly, without a notice and without touching the preview.
        if (!picked) {
            setFlag(m_isPhotoBusy, false, &ProfileController::isPhotoBusyChanged);
            co_return;
        }
        const QString processed = processPortraitOrOriginal(*picked);
        QFile file(processed);
        // Thrown so that an unreadable file takes the same failure path as an exception from the
        // upload.
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("photo illisible");
        const QByteArray bytes = file.readAll();
        // Shown before the upload starts, so the user sees the new picture while it is being sent.
        setPhotoPreview(bytes);
        const QString name = uploadFileName(processed);
        setFlag(m_isPhotoBusy, true, &ProfileController::isPhotoBusyChanged);
        const ProfileUpdateResult result = co_await session->updateProfilePhoto(bytes, name);
        if (!self)
            co_return;
        if (result.rejection) {
            setPhotoPreview(std::nullopt);
            notifyRejection(*result.rejection, "profile_photo_error");
        } else {
            if (result.user)
                setUser(result.user);
            // The preview is dropped only once the server has the photo. For a queued upload it
            // stays, so the chosen picture remains visible.
            if (result.syncedOnline)
                setPhotoPreview(std::nullopt);
            notifySaved(result.syncedOnline, "profile_photo_success", "profile_photo_offline");
        }
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failed) {
        // Takes back a preview that may have been set before the exception.
        setPhotoPreview(std::nullopt);
        notifyError("profile_photo_error");
        qDebug().noquote() << QStringLiteral("Erreur photo profil: ") + failure;
    }
    setFlag(m_isPhotoBusy, false, &ProfileController::isPhotoBusyChanged);
}

QCoro::Task<void> ProfileController::removePhoto()
{
    JwtApiService *session = sessionForChange();
    if (!session)
        co_return;
    const Guard self = guard();
    setFlag(m_isPhotoBusy, true, &ProfileController::isPhotoBusyChanged);
    try {
        const ProfileUpdateResult result = co_await session->deleteProfilePhoto();
        if (!self)
            co_return;
        if (result.rejection) {
            notifyRejection(*result.rejection, "profile_photo_error");
        } else {
            if (result.user)
                setUser(result.user);
            // Also removes the preview of a photo still queued, which would otherwise go on
            // showing after the removal.
            setPhotoPreview(std::nullopt);
            notifySaved(result.syncedOnline, "profile_photo_removed", "profile_photo_offline");
        }
    } catch (const std::exception &) {
        if (self)
            notifyError("profile_photo_error");
    }
    if (self)
        setFlag(m_isPhotoBusy, false, &ProfileController::isPhotoBusyChanged);
}

QCoro::Task<void> ProfileController::logout()
{
    const Guard self = guard();
    // Signing out deletes what is still queued: the user decides first.
    if (hasPendingSync()) {
        const bool proceed = co_await ui().confirm(t("profile_logout"), t("profile_logout_pending_warning"),
                                                   QString(), QString());
        // Declining leaves the user signed in, with nothing changed.
        if (!self || !proceed)
            co_return;
    }
    // Kept before the waits: the sign-out may drop this controller's route.
    UiPort *port = &ui();
    // The user's own waiting changes stay for their next sign-in; they may
    // be sent first.
    co_await SignOutPendingWork::offerToSend([port](QString title, QString message, QString yes, QString no) {
        return port->confirm(std::move(title), std::move(message), std::move(yes), std::move(no));
    });
    if (!self)
        co_return;
    // Copied to locals because signing out may destroy this controller. From the session's logout
    // onwards the code uses only these locals and the port, never a member.
    QPointer<JwtApiService> session = m_session;
    AuthService *auth = m_authService;
    if (session) {
        try {
            // A failure here is logged and swallowed, so the second sign-out and the move to the
            // login screen still take place.
            co_await session->logout(false);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("Erreur de déconnexion JWT: ") + QString::fromUtf8(e.what());
        }
    }
    if (auth)
        co_await auth->logout();
    else
        qDebug().noquote() << QStringLiteral("Erreur de déconnexion Firebase: AuthService non disponible");
    // Replaces the whole route stack, so going back cannot return to a signed-in screen.
    port->replaceAll(QStringLiteral("/login"));
}

} // namespace app
