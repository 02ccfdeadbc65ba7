/*
 * Lays out one row from a user's map and hands the same map back when the row is clicked. All the
 * content is set in the constructor, and the class has no setter, so newer data or a later time
 * takes a new row. The static functions turn a time or a platform name into text, icon and colour
 * and can be used without a row. Hovering changes only a property for the style sheet to match.
 */
#include "app/modules/users/widgets/connected_user_row.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/users/widgets/user_avatar.h"
#include "app/modules/users/widgets/user_photo_loader.h"
#include "app/services/users/connected_user_info.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace app {

// An empty key means the time is already a finished text in `clock`; otherwise the key is
// translated with its count.
QString ConnectedUserRow::lastSeenText(const QVariant &isoTime, const QDateTime &now)
{
    const ConnectedUserInfo::LastSeen seen = ConnectedUserInfo::lastSeen(isoTime, now);
    if (seen.key.isEmpty())
        return seen.clock;
    return AppTranslations::trParams(seen.key, {{QStringLiteral("count"), QString::number(seen.count)}});
}

// The name is compared in lower case, so "Android" and "ANDROID" give the same label. Brand names
// are fixed texts, while the two generic labels are translated.
QString ConnectedUserRow::platformLabel(const QString &platform)
{
    const QString key = platform.toLower();
    if (key == QLatin1String("android"))
        return QStringLiteral("Android");
    if (key == QLatin1String("ios"))
        return QStringLiteral("iPhone / iPad");
    if (key == QLatin1String("macos"))
        return QStringLiteral("Mac");
    if (key == QLatin1String("windows"))
        return QStringLiteral("Windows");
    if (key == QLatin1String("web"))
        return QStringLiteral("Web");
    if (key == QLatin1String("linux"))
        return QStringLiteral("Linux");
    if (key == QLatin1String("app"))
        return t("users_connected_device_app");
    if (key.isEmpty() || key == QLatin1String("unknown") || key == QLatin1String("?"))
        return t("users_connected_device_unknown");
    // A name not listed above is still shown, with a capital first letter: "ChromeOS" was lowered
    // to "chromeos" and becomes "Chromeos". The key cannot be empty here.
    return key.left(1).toUpper() + key.mid(1);
}

// Phones and computers share one icon per group; a name outside the listed ones gets "info", so
// the result is never empty.
QString ConnectedUserRow::platformIcon(const QString &platform)
{
    const QString key = platform.toLower();
    if (key == QLatin1String("android") || key == QLatin1String("ios"))
        return QStringLiteral("smartphone");
    if (key == QLatin1String("macos") || key == QLatin1String("windows") || key == QLatin1String("linux"))
        return QStringLiteral("monitor");
    if (key == QLatin1String("web"))
        return QStringLiteral("globe");
    if (key == QLatin1String("app"))
        return QStringLiteral("grid");
    return QStringLiteral("info");
}

// Colours are read from the current theme at the time of the call. Linux, the app and unknown
// names all end at the accent.
QColor ConnectedUserRow::platformColor(const QString &platform)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const QString key = platform.toLower();
    if (key == QLatin1String("android"))
        return tokens.success;
    if (key == QLatin1String("ios") || key == QLatin1String("macos"))
        return tokens.textSecondary;
    if (key == QLatin1String("windows"))
        return tokens.info;
    if (key == QLatin1String("web"))
        return tokens.warning;
    return tokens.accent;
}

QString ConnectedUserRow::photoOf(const QVariantMap &user)
{
    return UserPhotoLoader::addressOf(user.value(QStringLiteral("photo")));
}

ConnectedUserRow::ConnectedUserRow(const QVariantMap &user, bool showSchool, const QDateTime &now, QWidget *parent)
    : QFrame(parent)
    , m_user(user)
{
    setObjectName(QStringLiteral("connected_user_row"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(tokens.spacing.md, tokens.spacing.sm, tokens.spacing.md, tokens.spacing.sm);
    row->setSpacing(tokens.spacing.md);
    const QString name = ConnectedUserInfo::displayName(user);
    m_photoUrl = photoOf(user);
    auto *avatar = new UserAvatar(48, this);
    // A dash stands for a missing name: the label shows it, but the avatar gets an empty name so
    // that the dash is not taken for an initial.
    avatar->setPerson(name == QStringLiteral("—") ? QString() : name, m_photoUrl, tokens.primary);
    avatar->setPresenceDot(true);
    row->addWidget(avatar);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_name = new QLabel(name, this);
    m_name->setObjectName(QStringLiteral("connected_user_name"));
    // The time is measured against the `now` passed in. With showSchool and a school "A", a text
    // of "14:05" becomes "A · 14:05"; a school of blanks is trimmed away and leaves the time
    // alone.
    QString seen = lastSeenText(user.value(QStringLiteral("last_seen_at")), now);
    const QString school = user.value(QStringLiteral("ecole")).toString().trimmed();
    if (showSchool && !school.isEmpty())
        seen = school + QStringLiteral(" · ") + seen;
    m_seen = new QLabel(seen, this);
    m_seen->setObjectName(QStringLiteral("connected_user_seen"));
    texts->addWidget(m_name);
    texts->addWidget(m_seen);
    row->addLayout(texts, 1);
    // mid accepts a shorter list, so a user with one platform gets one icon and a user with five
    // gets the first three.
    const QStringList platforms = ConnectedUserInfo::uniquePlatforms(user).mid(0, 3);
    for (const QString &platform : platforms) {
        auto *icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("connected_user_platform"));
        icon->setPixmap(AppIcons::pixmap(platformIcon(platform), platformColor(platform), 18, devicePixelRatioF()));
        icon->setToolTip(platformLabel(platform));
        row->addWidget(icon);
        // Counts the icons really added, hence 0 to 3 and not the user's full number of platforms.
        ++m_platforms;
    }
}

// Qt sends the release to the widget that took the press, even when the pointer has moved off it,
// so the rect test lets the user cancel by dragging away. The signal goes out before the base
// handler runs, so a slot must leave the row alive until this returns.
void ConnectedUserRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT pressed(m_user);
    QFrame::mouseReleaseEvent(event);
}

void ConnectedUserRow::enterEvent(QEnterEvent *event)
{
    // The property must be set before the repolish, which is when style sheet rules that test it
    // are matched again.
    setProperty("hovered", true);
    style()->unpolish(this);
    style()->polish(this);
    QFrame::enterEvent(event);
}

void ConnectedUserRow::leaveEvent(QEvent *event)
{
    // Undoes enterEvent, with the same repolish so that the hover look goes away.
    setProperty("hovered", false);
    style()->unpolish(this);
    style()->polish(this);
    QFrame::leaveEvent(event);
}

} // namespace app
