#pragma once

#include "app/data/models/user.h"
#include "app/shell/kit/controller_base.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace app {

class AuthService;
class JwtApiService;
class TextController;
struct HttpError;

// The signed-in user's own record: load, edit and save local-first through
// the session, password change, photo choice, upload and removal, sign-out.
class ProfileController : public ControllerBase {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY isEditingChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    Q_PROPERTY(bool isChangingPassword READ isChangingPassword NOTIFY isChangingPasswordChanged)
    Q_PROPERTY(bool isPhotoBusy READ isPhotoBusy NOTIFY isPhotoBusyChanged)
    Q_PROPERTY(QString selectedGenre READ selectedGenre WRITE setSelectedGenre NOTIFY selectedGenreChanged)
public:
    enum class PhotoSource { gallery, camera };
    enum class NoticeStyle { plain, success, queued, error };

    struct Notice {
        QString title;
        QString text;
        NoticeStyle style = NoticeStyle::plain;
    };

    struct Hooks {
        std::function<JwtApiService *()> session;
        std::function<AuthService *()> authService;
        // A picture's file path, or none when the user cancelled. Unset: the
        // UI port's file choice for the gallery; no camera on this platform.
        std::function<QCoro::Task<std::optional<QString>>(PhotoSource)> pickImage;
        std::function<void(const Notice &)> notify;
        // Opens the photo sheet with the choices; unset: the view's sheet.
        std::function<void(bool canRemove)> openPhotoSheet;
        std::function<QCoro::Task<void>(int ms)> wait;
    };

    explicit ProfileController(QObject *parent = nullptr);
    explicit ProfileController(Hooks hooks, QObject *parent = nullptr);
    ~ProfileController() override;

    void onInit();
    void onClose();

    const std::optional<User> &user() const { return m_user; }
    bool isLoading() const { return m_isLoading; }
    bool isEditing() const { return m_isEditing; }
    bool isSaving() const { return m_isSaving; }
    bool isChangingPassword() const { return m_isChangingPassword; }
    bool isPhotoBusy() const { return m_isPhotoBusy; }
    const std::optional<QByteArray> &photoPreview() const { return m_photoPreview; }
    QString selectedGenre() const { return m_selectedGenre; }
    void setSelectedGenre(const QString &genre);
    bool hasPendingSync() const;
    bool canRemovePhoto() const;

    TextController *nomController() const { return m_nom; }
    TextController *prenomController() const { return m_prenom; }
    TextController *emailController() const { return m_email; }
    TextController *telephoneController() const { return m_telephone; }
    TextController *adresseController() const { return m_adresse; }
    TextController *professionController() const { return m_profession; }
    TextController *currentPasswordController() const { return m_currentPassword; }
    TextController *newPasswordController() const { return m_newPassword; }
    TextController *confirmPasswordController() const { return m_confirmPassword; }

    QCoro::Task<void> loadUserInfo();
    void toggleEditMode();
    void cancelEdit();
    QCoro::Task<void> saveChanges();
    QCoro::Task<void> changePassword();
    void showPhotoOptions();
    // Runs a choice of the photo sheet once the sheet has closed.
    QCoro::Task<void> closeSheetThen(std::function<QCoro::Task<void>()> action);
    QCoro::Task<void> pickAndUploadPhoto(PhotoSource source);
    QCoro::Task<void> removePhoto();
    QCoro::Task<void> logout();

    static std::optional<QString> extractErrorMessage(const HttpError &error);
    // The processed picture's path: a square PNG at most 2048 px, or the
    // picked file when it cannot be read as an image.
    static QString processPortraitOrOriginal(const QString &path);
    static QString uploadFileName(const QString &path);

Q_SIGNALS:
    void userChanged();
    void isLoadingChanged(bool);
    void isEditingChanged(bool);
    void isSavingChanged(bool);
    void isChangingPasswordChanged(bool);
    void isPhotoBusyChanged(bool);
    void photoPreviewChanged();
    void selectedGenreChanged(const QString &);
    void hasPendingSyncChanged(bool);
    void photoSheetRequested(bool canRemove);
    void photoSheetCloseRequested();

private:
    void initServices();
    void updateControllers(const User &user);
    void setUser(std::optional<User> user);
    void setFlag(bool &flag, bool value, void (ProfileController::*signal)(bool));
    void setPhotoPreview(std::optional<QByteArray> bytes);
    void notify(const QString &title, const QString &text, NoticeStyle style);
    // The plain error notice with the translated text of key.
    void notifyError(const char *key);
    // The server's refusal: its own message, else the text of fallbackKey.
    void notifyRejection(const HttpError &rejection, const char *fallbackKey);
    // A change kept: sent at once, or queued until the back end is reached.
    void notifySaved(bool syncedOnline, const char *onlineKey, const char *offlineKey);
    JwtApiService *signedInSession() const;
    // The signed-in session, or none after telling the user a connection is needed.
    JwtApiService *sessionForChange();
    QCoro::Task<void> wait(int ms);

    Hooks m_hooks;
    bool m_initialised = false;
    QPointer<JwtApiService> m_session;
    AuthService *m_authService = nullptr;
    std::optional<User> m_user;
    bool m_isLoading = true;
    bool m_isEditing = false;
    bool m_isSaving = false;
    bool m_isChangingPassword = false;
    bool m_isPhotoBusy = false;
    bool m_sheetOpen = false;
    std::optional<QByteArray> m_photoPreview;
    QString m_selectedGenre = QStringLiteral("Masculin");

    TextController *m_nom = nullptr;
    TextController *m_prenom = nullptr;
    TextController *m_email = nullptr;
    TextController *m_telephone = nullptr;
    TextController *m_adresse = nullptr;
    TextController *m_profession = nullptr;
    TextController *m_currentPassword = nullptr;
    TextController *m_newPassword = nullptr;
    TextController *m_confirmPassword = nullptr;
};

} // namespace app
