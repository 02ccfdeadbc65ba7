#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace app {

// What the connected-users screen reads of the back end's connected-user
// objects ("prenom", "nom", "ecole", "last_seen_at", "photo", "role",
// "email", "telephone", "sessions" with "platform", "user_agent",
// "last_seen_at"): names, platforms, last-seen texts and photo addresses.
class ConnectedUserInfo
{
public:
    // "prenom nom", trimmed; "—" when empty.
    static QString displayName(const QVariantMap &user);
    // A session's platform: its "platform" (trimmed, lower case; "null",
    // "?" and "unknown" count as none), else the one its user agent names,
    // else "unknown".
    static QString platformOf(const QVariantMap &session);
    // Operating-system words before browser words: "ios", "android",
    // "macos", "windows", "linux", "app" (a Dart client), "web"; none.
    static std::optional<QString> platformFromUserAgent(const QString &userAgent);
    // The user's sessions (maps only), latest first; an unreadable time
    // counts as the epoch.
    static QList<QVariantMap> sortedSessions(const QVariantMap &user);
    // The platforms of the sorted sessions, each once, in that order.
    static QStringList uniquePlatforms(const QVariantMap &user);
    // Connected users, latest activity first.
    static QList<QVariantMap> sortedByLastSeen(const QVariantList &users);
    // An ISO-8601 time; none when absent, empty or unreadable.
    static std::optional<QDateTime> parseTime(const QVariant &value);

    // The last-seen text as a translation key and its count:
    // "users_connected_now" (unreadable, future or under 20 s),
    // "users_connected_seconds" (count: seconds, under a minute),
    // "users_connected_minutes" (count: minutes, under an hour); from an
    // hour on, no key and the local time "HH:mm" as `clock`.
    struct LastSeen
    {
        QString key;
        qint64 count = 0;
        QString clock;
    };
    static LastSeen lastSeen(const QVariant &isoTime, const QDateTime &now);

    // The address of a stored photo: absent, empty or the placeholder image
    // give none; a full address is kept; a path is put under the back end's
    // origin (its "/storage"). The result is none unless the kit's rule lets
    // the program follow it (BackendOrigin::mayFollow).
    static std::optional<QUrl> photoUrl(const QVariant &photo, const QUrl &apiBaseUrl);
};

} // namespace app
