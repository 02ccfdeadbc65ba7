/*
 * Turns the loosely typed maps of connected users into what a screen shows: a name, the platforms
 * in use, a last-seen text and a photo address. The functions keep no state and work from their
 * arguments. Times go through parseTime, which both the sorting and lastSeen rely on. Platforms go
 * from sortedSessions through platformOf, which falls back to the user agent, into
 * uniquePlatforms. Values that cannot be read become an empty result, a default or the epoch, not
 * an error.
 */
#include "app/services/users/connected_user_info.h"

#include "app/services/http/backend_origin.h"
#include "app/utils/json_reader.h"
#include "app/utils/precise_date_time.h"

#include <algorithm>

namespace app {

namespace {

const QString kPlaceholderPhoto = QStringLiteral("assets/images/placeholder.jpg");

// The epoch gives an unreadable time a fixed place in the order, so the sort below can compare two
// entries without a special case.
QDateTime connectedTimeOrEpoch(const QVariant &value)
{
    return ConnectedUserInfo::parseTime(value).value_or(QDateTime::fromMSecsSinceEpoch(0));
}

QString connectedText(const QVariantMap &map, const char *key)
{
    const QVariant value = json::at(map, QString::fromLatin1(key));
    return json::isNone(value) ? QString() : json::textForm(value);
}

// Items that are not maps are dropped, so the result can be shorter than the input. The sort is
// stable: entries with equal times, such as several unreadable ones, keep the order they came in.
QList<QVariantMap> byLastSeenLatestFirst(const QVariantList &items)
{
    QList<QVariantMap> maps;
    for (const QVariant &item : items)
        if (const auto map = json::object(item))
            maps.append(*map);
    std::stable_sort(maps.begin(), maps.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return connectedTimeOrEpoch(a.value(QStringLiteral("last_seen_at"))) >
               connectedTimeOrEpoch(b.value(QStringLiteral("last_seen_at")));
    });
    return maps;
}

} // namespace

QString ConnectedUserInfo::displayName(const QVariantMap &user)
{
    // The space is added even when one part is absent, and trimming removes it again: no "prenom"
    // and "nom" = "X" give " X", then "X".
    const QString name = (connectedText(user, "prenom") + QLatin1Char(' ') + connectedText(user, "nom")).trimmed();
    return name.isEmpty() ? QStringLiteral("—") : name;
}

std::optional<QString> ConnectedUserInfo::platformFromUserAgent(const QString &userAgent)
{
    const QString a = userAgent.toLower();
    if (a.isEmpty())
        return std::nullopt;
    const auto any = [&a](std::initializer_list<const char *> words) {
        return std::any_of(words.begin(), words.end(), [&a](const char *w) { return a.contains(QLatin1String(w)); });
    };
    // Tested before macOS because an iPhone's user agent also says "like Mac OS X", which would
    // match "mac os" below.
    if (any({"iphone", "ipad", "ios"}))
        return QStringLiteral("ios");
    // Tested before Linux because Android user agents commonly contain the word "Linux" too.
    if (any({"android"}))
        return QStringLiteral("android");
    if (any({"macintosh", "mac os", "macos"}))
        return QStringLiteral("macos");
    if (any({"windows"}))
        return QStringLiteral("windows");
    if (any({"linux"}))
        return QStringLiteral("linux");
    if (any({"dart"}))
        return QStringLiteral("app");
    // Left for last: "Mozilla" opens nearly every browser's user agent, so an earlier test would
    // hide the operating system.
    if (any({"mozilla", "chrome", "safari"}))
        return QStringLiteral("web");
    return std::nullopt;
}

QString ConnectedUserInfo::platformOf(const QVariantMap &session)
{
    QString platform = connectedText(session, "platform").trimmed().toLower();
    if (platform == QLatin1String("null") || platform == QLatin1String("?") || platform == QLatin1String("unknown"))
        platform.clear();
    if (!platform.isEmpty())
        return platform;
    return platformFromUserAgent(connectedText(session, "user_agent")).value_or(QStringLiteral("unknown"));
}

QList<QVariantMap> ConnectedUserInfo::sortedSessions(const QVariantMap &user)
{
    return byLastSeenLatestFirst(json::list(json::at(user, QStringLiteral("sessions"))).value_or(QVariantList()));
}

QStringList ConnectedUserInfo::uniquePlatforms(const QVariantMap &user)
{
    QStringList platforms;
    for (const QVariantMap &session : sortedSessions(user)) {
        const QString platform = platformOf(session);
        // The list is searched rather than replaced by a set, because the order of first
        // appearance, latest session first, has to survive.
        if (!platforms.contains(platform))
            platforms.append(platform);
    }
    return platforms;
}

QList<QVariantMap> ConnectedUserInfo::sortedByLastSeen(const QVariantList &users)
{
    return byLastSeenLatestFirst(users);
}

std::optional<QDateTime> ConnectedUserInfo::parseTime(const QVariant &value)
{
    if (json::isNone(value))
        return std::nullopt;
    const QString text = json::textForm(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<PreciseDateTime> parsed = PreciseDateTime::parseIso(text);
    if (!parsed)
        return std::nullopt;
    return parsed->dateTime().toLocalTime();
}

ConnectedUserInfo::LastSeen ConnectedUserInfo::lastSeen(const QVariant &isoTime, const QDateTime &now)
{
    LastSeen out;
    out.key = QStringLiteral("users_connected_now");
    const std::optional<QDateTime> time = parseTime(isoTime);
    if (!time)
        return out;
    // A time later than now gives a negative number and so falls under the 20-second test. 45 s
    // gives 0 minutes and the seconds text with count 45; 150 s gives the minutes text with count
    // 2.
    const qint64 seconds = time->msecsTo(now) / 1000;
    if (seconds < 20)
        return out;
    const qint64 minutes = seconds / 60;
    if (minutes < 1) {
        out.key = QStringLiteral("users_connected_seconds");
        out.count = seconds;
    } else if (minutes < 60) {
        out.key = QStringLiteral("users_connected_minutes");
        out.count = minutes;
    } else {
        out.key.clear();
        out.clock = time->toLocalTime().toString(QStringLiteral("HH:mm"));
    }
    return out;
}

std::optional<QUrl> ConnectedUserInfo::photoUrl(const QVariant &photo, const QUrl &apiBaseUrl)
{
    if (json::isNone(photo))
        return std::nullopt;
    const QString text = json::textForm(photo).trimmed();
    if (text.isEmpty() || text == kPlaceholderPhoto)
        return std::nullopt;
    QString address;
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))) {
        address = text;
    } else {
        QString origin = apiBaseUrl.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
        // A base path ending in "/api/" first loses its slash, or the "/api" test would miss it.
        // The second loop removes slashes that stood before "api", so the paths joined below bring
        // their own single slash.
        while (origin.endsWith(QLatin1Char('/')))
            origin.chop(1);
        if (origin.endsWith(QLatin1String("/api")))
            origin.chop(4);
        while (origin.endsWith(QLatin1Char('/')))
            origin.chop(1);
        // The order matters: "/storage" must come before the general "/" case, and the bare name
        // comes last. "public/a.jpg" loses its first 7 characters and becomes "/storage/a.jpg";
        // "a.jpg" gives the same path.
        if (text.startsWith(QLatin1String("/storage")))
            address = origin + text;
        else if (text.startsWith(QLatin1String("storage/")))
            address = origin + QLatin1Char('/') + text;
        else if (text.startsWith(QLatin1String("public/")))
            address = origin + QStringLiteral("/storage/") + text.mid(7);
        else if (text.startsWith(QLatin1Char('/')))
            address = origin + text;
        else
            address = origin + QStringLiteral("/storage/") + text;
    }
    const QUrl url(address);
    // Full addresses and joined paths both pass this test, so an address taken from the data gets
    // no way around the rule.
    if (!url.isValid() || !BackendOrigin::mayFollow(url, apiBaseUrl))
        return std::nullopt;
    return url;
}

} // namespace app
