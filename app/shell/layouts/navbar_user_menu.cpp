/*
 * Shows the signed-in user's picture or initials in the application bar and offers profile,
 * settings and sign-out. setUser is the entry point for data: it resolves the photo's address,
 * starts a load when that address has changed, and fixes the width that paintEvent later divides
 * between avatar, name and caret. Photo loading and sign-out are coroutines, and the widget can be
 * destroyed while they wait, so both hold it through a QPointer and test it after waiting.
 * Sign-out asks its questions first, ends the sessions next and changes the page last.
 */
#include "app/shell/layouts/navbar_user_menu.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/services/auth_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/network_image_cache.h"
#include "app/widgets/person_photos.h"

#include <QDebug>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>

namespace app {

NavbarUserMenu::NavbarUserMenu(const QColor &color, JwtApiService *session, QWidget *parent)
    : QToolButton(parent)
    , m_color(color)
    , m_session(session)
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("navbar_user_menu"));
    setAutoRaise(true);
    // The menu opens on press, so the button needs no clicked handler of its own.
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    setFixedHeight(40);
    m_menu->addAction(QStringLiteral("Mon profil"), this, []() {
        if (Router *r = Router::current())
            r->toNamed(QStringLiteral("/profile"));
    })->setObjectName(QStringLiteral("profile"));
    m_menu->addAction(QStringLiteral("Paramètres"), this, []() {
        if (Router *r = Router::current())
            r->toNamed(QStringLiteral("/settings"));
    })->setObjectName(QStringLiteral("settings"));
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    m_menu->addAction(QStringLiteral("Déconnexion"), this, [this]() { signOut(); })->setObjectName(QStringLiteral("logout"));
}

QString NavbarUserMenu::userInitials(const QString &name)
{
    // Splits on runs of white space: "ab cd ef" gives "AE", from the first and last words, "ab"
    // gives "A", and a blank name gives "?".
    const QStringList parts = name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("?");
    if (parts.size() == 1)
        return parts.first().left(1).toUpper();
    return (parts.first().left(1) + parts.last().left(1)).toUpper();
}

std::optional<QString> NavbarUserMenu::resolveUserPhotoUrl(const std::optional<QString> &raw, const QString &baseUrl)
{
    // A blank string counts as no photo, just like an absent one.
    if (!raw || raw->trimmed().isEmpty())
        return std::nullopt;
    const QString t = raw->trimmed();
    if (t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://")))
        return t;
    QString origin = baseUrl;
    // Files are served beside the API, not below it, so the suffix goes. With a base of B/api,
    // "public/p/a.png" becomes B/storage/p/a.png.
    if (origin.endsWith(QLatin1String("/api")))
        origin.chop(4);
    // Trailing slashes go too, because the branches below put their own slash at the joint.
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    if (t.startsWith(QLatin1String("/storage")))
        return origin + t;
    if (t.startsWith(QLatin1String("storage/")))
        return origin + QLatin1Char('/') + t;
    // mid(7) drops "public/", which is seven characters long.
    if (t.startsWith(QLatin1String("public/")))
        return origin + QStringLiteral("/storage/") + t.mid(7);
    if (t.startsWith(QLatin1Char('/')))
        return origin + t;
    // Any other relative path is taken as lying below the storage folder.
    return origin + QStringLiteral("/storage/") + t;
}

void NavbarUserMenu::setUser(const QString &name, const std::optional<QString> &photo)
{
    m_name = name;
    m_rawPhoto = photo;
    const auto url = resolveUserPhotoUrl(photo, NetworkImageCache::instance().baseUrl());
    // Comparing addresses keeps repeated calls, such as the one from setShowName, from clearing
    // and reloading an unchanged picture. An empty m_photoUrl stands for no photo.
    if (url.value_or(QString()) != m_photoUrl) {
        // Must be set before loadPhoto, whose coroutine compares its own address with this one to
        // see whether its result is still wanted.
        m_photoUrl = url.value_or(QString());
        m_photo = QImage();
        if (url)
            loadPhoto(*url);
    }
    setToolTip(name);
    // Avatar 32, gap 8, name up to 160, and 24 for the caret: a name 100 wide gives 164, a very
    // long one 224, and a hidden one 56.
    setFixedWidth(m_showName ? 32 + 8 + std::min(160, fontMetrics().horizontalAdvance(name)) + 24 : 32 + 24);
    update();
}

void NavbarUserMenu::setShowName(bool show)
{
    m_showName = show;
    // Runs setUser again with the stored values, since the width depends on the flag.
    setUser(m_name, m_rawPhoto);
}

bool NavbarUserMenu::showsName() const
{
    return m_showName;
}

void NavbarUserMenu::loadPhoto(const QString &url)
{
    // Widget and address are passed as parameters, not captured: parameters are copied into the
    // coroutine's frame, while captures would die with the lambda when loadPhoto returns.
    auto task = [](QPointer<NavbarUserMenu> self, QString url) -> QCoro::Task<void> {
        const std::optional<HeaderMap> auth = co_await PersonPhotos::elevePhotoAuthHeaders();
        HeaderMap headers{{"Accept", "image/*"}};
        if (auth)
            headers.insert(*auth);
        const std::optional<QImage> image = co_await NetworkImageCache::instance().fetch(QUrl(url), headers, url);
        // The user may have changed during the download; a late picture for the former address is
        // dropped so that it can't replace the newer one.
        if (!self || self->m_photoUrl != url)
            co_return;
        // A failed download leaves a null image, for which paintEvent draws the initials.
        self->m_photo = image.value_or(QImage());
        self->update();
    };
    // A cached picture is set at once; setUser requests the repaint after this returns.
    if (auto cached = NetworkImageCache::instance().cached(url)) {
        m_photo = *cached;
        return;
    }
    task(QPointer<NavbarUserMenu>(this), url);
}

QCoro::Task<void> NavbarUserMenu::signOut()
{
    // Both pointers live in the coroutine's frame and turn null if their object goes away during a
    // wait or while a message box runs its own event loop.
    QPointer<NavbarUserMenu> self(this);
    QPointer<JwtApiService> session = m_session;
    if (session && session->hasPendingProfileChanges()) {
        bool proceed = false;
        if (m_confirmLosePending) {
            // The local copy keeps the callback alive while it is awaited, even if the widget and
            // its member are destroyed.
            const auto confirm = m_confirmLosePending;
            proceed = co_await confirm();
        } else {
            proceed = QMessageBox::warning(QApplication::activeWindow(),
                                           AppTranslations::tr(QStringLiteral("profile_logout")),
                                           AppTranslations::tr(QStringLiteral("profile_logout_pending_warning")),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                      == QMessageBox::Yes;
        }
        // A refusal ends here, before anything has been sent or signed out.
        if (!self || !proceed)
            co_return;
    }
    // The user's own waiting changes stay for their next sign-in; they may
    // be sent first.
    SignOutPendingWork::Ask ask = m_askSendPending;
    if (!ask)
        ask = [](QString title, QString message, QString yes, QString no) -> QCoro::Task<bool> {
            QMessageBox box(QMessageBox::Question, title, message, QMessageBox::NoButton, QApplication::activeWindow());
            QPushButton *send = box.addButton(yes, QMessageBox::AcceptRole);
            box.addButton(no, QMessageBox::RejectRole);
            box.setDefaultButton(send);
            box.exec();
            // Closing the box by other means leaves a different button or none, so only the send
            // button counts as yes.
            co_return box.clickedButton() == send;
        };
    co_await SignOutPendingWork::offerToSend(ask);
    if (!self)
        co_return;
    // Tested again because the session may have been destroyed during the waits above.
    if (session) {
        // A failed logout is only logged, so the older session still ends and the login page still
        // opens.
        try {
            co_await session->logout(false);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Erreur de déconnexion JWT: " << e.what();
        } catch (...) {
            qWarning().noquote() << "Erreur de déconnexion JWT: " << "inconnue";
        }
    }
    // The older session (demonstration sign-in) ends too; its logout never throws.
    if (AuthService *legacy = ServiceRegistry::instance().findOrNull<AuthService>())
        co_await legacy->logout();
    // From the last test of self onwards only locals and global lookups are used, so the widget
    // may be gone by now.
    if (Router *router = Router::current())
        router->offAllNamed(QStringLiteral("/login"));
}

void NavbarUserMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF avatar(0, (height() - 32) / 2.0, 32, 32);
    if (!m_photo.isNull()) {
        QPainterPath clip;
        clip.addEllipse(avatar);
        // Save and restore confine the round clip to the photo; otherwise the name and caret would
        // be cut off by it.
        p.save();
        p.setClipPath(clip);
        p.drawImage(avatar, m_photo.scaled(32, 32, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        p.restore();
    } else {
        QColor fill = m_color;
        fill.setAlphaF(0.2);
        p.setBrush(fill);
        p.setPen(Qt::NoPen);
        p.drawEllipse(avatar);
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(m_color);
        p.drawText(avatar, Qt::AlignCenter, userInitials(m_name));
    }
    p.setPen(m_color);
    p.setFont(font());
    double x = avatar.right();
    if (m_showName) {
        x += 8;
        // The 20 pixels kept on the right hold the caret. At a width of 164 the box starts at 40
        // and is 104 wide, enough for a 100 pixel name; longer ones are elided.
        const QRectF nameBox(x, 0, width() - x - 20, height());
        p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(m_name, Qt::ElideRight, int(nameBox.width())));
        x = nameBox.right();
    }
    // The pixmap is made for the screen's pixel ratio, then drawn from its full pixel area into 16
    // logical pixels, which keeps it sharp on dense screens.
    const QPixmap caret = AppIcons::pixmap(QStringLiteral("chevron-down"), p.pen().color(), 16, devicePixelRatioF());
    p.drawPixmap(QRectF(width() - 18, (height() - 16) / 2.0, 16, 16), caret, QRectF(caret.rect()));
}

} // namespace app
