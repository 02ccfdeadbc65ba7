#pragma once

#include "app/shell/kit/sign_out_pending_work.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QToolButton>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QMenu;

namespace app {

class JwtApiService;

// The user's button of the application bar: photo or initials, the name
// (from 600 pixels), an arrow; its menu opens the profile, the settings or
// signs out.
class NavbarUserMenu : public QToolButton {
    Q_OBJECT
public:
    NavbarUserMenu(const QColor &color, JwtApiService *session, QWidget *parent = nullptr);

    static QString userInitials(const QString &name);
    // The photo's address on the back end; none for an empty value.
    static std::optional<QString> resolveUserPhotoUrl(const std::optional<QString> &raw, const QString &baseUrl);

    void setUser(const QString &name, const std::optional<QString> &photo);
    void setShowName(bool show);
    bool showsName() const;
    QString userName() const { return m_name; }
    bool hasPhoto() const { return !m_photo.isNull(); }
    QMenu *userMenu() const { return m_menu; }
    // Signs out of every session service, then shows "/login" whatever
    // happened. Profile changes still queued are lost: the user confirms first.
    QCoro::Task<void> signOut();
    // Unset: a warning dialog.
    void setConfirmLosePending(std::function<QCoro::Task<bool>()> confirm) { m_confirmLosePending = std::move(confirm); }
    // The offer to send the user's waiting changes first; unset: a question
    // dialog.
    void setAskSendPending(SignOutPendingWork::Ask ask) { m_askSendPending = std::move(ask); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadPhoto(const QString &url);

    QColor m_color;
    QPointer<JwtApiService> m_session;
    QString m_name;
    std::optional<QString> m_rawPhoto;
    QString m_photoUrl;
    QImage m_photo;
    bool m_showName = true;
    QMenu *m_menu;
    std::function<QCoro::Task<bool>()> m_confirmLosePending;
    SignOutPendingWork::Ask m_askSendPending;
};

} // namespace app
