// What the connected-users screen reads of the back end's objects: the
// platform of a session, the last-seen text and the photo address.
#include "tests/support/test_registry.h"

#include "app/services/users/connected_user_info.h"

#include <QTest>

using namespace app;

// Calls the static functions of ConnectedUserInfo on plain maps and values, so no database,
// session or back end is needed. The table-driven tests hold one rule per row, and the row's name
// says which.
class ConnectedUserInfoTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The platform a session names, else the one its user agent names:
    // operating-system words before browser words.
    void platformInference_data()
    {
        // A QVariant, so that a row can leave the platform out altogether; an empty string would
        // be a different case.
        QTest::addColumn<QVariant>("platform");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("expected");
        // The given word is trimmed and put in lower case before use, and no agent is needed.
        QTest::newRow("given, any case") << QVariant(" Android ") << "" << "android";
        // "unknown" counts as no platform at all, so the Dart agent is read and gives "app".
        QTest::newRow("unknown word, agent decides") << QVariant("unknown") << "Dart/3.2 (dart:io)" << "app";
        // The text "null" is also treated as absent. The agent names both Windows and Chrome, and
        // the system wins over the browser.
        QTest::newRow("null text") << QVariant("null") << "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120"
                                   << "windows";
        // This agent holds both "Linux" and "Android"; looking for Linux first would give the
        // wrong platform.
        QTest::newRow("android before linux") << QVariant() << "Mozilla/5.0 (Linux; Android 14; SM-A155F)"
                                              << "android";
        // An iPad agent also contains "Mac OS X", so the iOS words have to be tried before the mac
        // ones.
        QTest::newRow("iPad") << QVariant("?") << "Mozilla/5.0 (iPad; CPU OS 17_1 like Mac OS X) Safari" << "ios";
        QTest::newRow("mac") << QVariant() << "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_1)" << "macos";
        QTest::newRow("linux desktop") << QVariant() << "Mozilla/5.0 (X11; Linux x86_64) Firefox/121" << "linux";
        QTest::newRow("browser only") << QVariant() << "Mozilla/5.0 Chrome/120" << "web";
        QTest::newRow("nothing") << QVariant() << "" << "unknown";
        QTest::newRow("agent without a known word") << QVariant() << "curl/8.4" << "unknown";
        // A platform outside the usual words is passed on in lower case instead of becoming
        // "unknown".
        QTest::newRow("other platform kept") << QVariant("ChromeOS") << "" << "chromeos";
    }
    void platformInference()
    {
        QFETCH(QVariant, platform);
        QFETCH(QString, agent);
        QFETCH(QString, expected);
        QVariantMap session{{"user_agent", agent}};
        // An invalid variant leaves the key out of the map, as in a session that names no
        // platform.
        if (platform.isValid())
            session.insert(QStringLiteral("platform"), platform);
        QCOMPARE(ConnectedUserInfo::platformOf(session), expected);
    }

    // Sessions latest first, platforms once each in that order.
    void sessionsAndPlatforms()
    {
        const QVariantMap user{
            {"prenom", " Awa"},
            {"nom", "Diallo "},
            {"sessions", QVariantList{QVariantMap{{"platform", "web"}, {"last_seen_at", "2025-03-01T10:00:00Z"}},
                                      QVariantMap{{"platform", "android"}, {"last_seen_at", "2025-03-01T10:05:00Z"}},
                                      "not a session",
                                      QVariantMap{{"platform", "web"}, {"last_seen_at", "bad"}},
                                      QVariantMap{{"platform", "windows"}, {"last_seen_at", "2025-03-01T09:00:00Z"}}}}};
        // Of the five entries only the plain string is dropped; the session whose time cannot be
        // read still counts.
        QCOMPARE(ConnectedUserInfo::sortedSessions(user).size(), 4);
        // By time the order is 10:05 android, 10:00 web, 09:00 windows. The second web session
        // adds no entry, and its unreadable time does not put web ahead of android.
        QCOMPARE(ConnectedUserInfo::uniquePlatforms(user), (QStringList{"android", "web", "windows"}));
        QCOMPARE(ConnectedUserInfo::displayName(user), QStringLiteral("Awa Diallo"));
        QCOMPARE(ConnectedUserInfo::displayName({}), QStringLiteral("—"));
    }

    // 19 s is now, 45 s counts seconds, 5 min counts minutes, 2 h shows
    // the clock; a time to come or one that does not read is now.
    void lastSeenTexts_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("count");
        QTest::newRow("19 s") << qint64(19) << "users_connected_now" << qint64(0);
        QTest::newRow("45 s") << qint64(45) << "users_connected_seconds" << qint64(45);
        QTest::newRow("5 min") << qint64(300) << "users_connected_minutes" << qint64(5);
        // Minutes are rounded down: 3599 / 60 gives 59, so the text does not reach 60 before the
        // clock takes over.
        QTest::newRow("59 min 59 s") << qint64(3599) << "users_connected_minutes" << qint64(59);
        QTest::newRow("in the future") << qint64(-120) << "users_connected_now" << qint64(0);
        // An empty key means that no phrase applies and the clock text is used instead.
        QTest::newRow("2 h") << qint64(7200) << "" << qint64(0);
    }
    void lastSeenTexts()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, key);
        QFETCH(qint64, count);
        // The same instant serves to build the time and to judge it, so a slow run cannot push 19
        // s over a limit.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime seen = now.addSecs(-secondsAgo);
        // Sent in UTC but compared below with the local "HH:mm", so lastSeen has to convert back
        // to local time.
        const QString iso = seen.toUTC().toString(Qt::ISODateWithMs);
        const ConnectedUserInfo::LastSeen text = ConnectedUserInfo::lastSeen(iso, now);
        QCOMPARE(text.key, key);
        QCOMPARE(text.count, count);
        QCOMPARE(text.clock, key.isEmpty() ? seen.toString(QStringLiteral("HH:mm")) : QString());
        QCOMPARE(ConnectedUserInfo::lastSeen(QStringLiteral("hier"), now).key, QStringLiteral("users_connected_now"));
        QCOMPARE(ConnectedUserInfo::lastSeen(QVariant(), now).key, QStringLiteral("users_connected_now"));
    }

    // Stored paths go under the back end's origin; full addresses only when
    // the program may follow them.
    void photoAddresses_data()
    {
        QTest::addColumn<QVariant>("photo");
        QTest::addColumn<QString>("expected");
        // The leading "public/" is replaced by "storage/", not added to it.
        QTest::newRow("public path") << QVariant("public/photos/a.jpg") << "https://ecole.example.gn/storage/photos/a.jpg";
        QTest::newRow("storage path") << QVariant("storage/photos/a.jpg") << "https://ecole.example.gn/storage/photos/a.jpg";
        QTest::newRow("rooted storage") << QVariant("/storage/a.jpg") << "https://ecole.example.gn/storage/a.jpg";
        QTest::newRow("other rooted path") << QVariant("/media/a.jpg") << "https://ecole.example.gn/media/a.jpg";
        QTest::newRow("bare name") << QVariant(" a.jpg ") << "https://ecole.example.gn/storage/a.jpg";
        // The placeholder image gives no address, just like an empty or absent photo.
        QTest::newRow("placeholder") << QVariant("assets/images/placeholder.jpg") << "";
        QTest::newRow("empty") << QVariant("  ") << "";
        QTest::newRow("absent") << QVariant() << "";
        QTest::newRow("https elsewhere") << QVariant("https://cdn.example.org/a.jpg") << "https://cdn.example.org/a.jpg";
        QTest::newRow("plain http elsewhere") << QVariant("http://cdn.example.org/a.jpg") << "";
        // Not taken as a full address: the text becomes a path under storage, so the result still
        // points to the back end and no local file is opened.
        QTest::newRow("a local file") << QVariant("file:///etc/passwd") << "https://ecole.example.gn/storage/file:///etc/passwd";
    }
    void photoAddresses()
    {
        QFETCH(QVariant, photo);
        QFETCH(QString, expected);
        // The base ends in "/api", yet no expected address contains it: only the scheme and host
        // are kept.
        const std::optional<QUrl> url = ConnectedUserInfo::photoUrl(photo, QUrl(QStringLiteral("https://ecole.example.gn/api")));
        // A missing address is compared as an empty string, which is what the rows without a photo
        // expect.
        QCOMPARE(url ? url->toString() : QString(), expected);
        if (url)
            QCOMPARE(url->scheme(), QStringLiteral("https"));
    }
};

TAVELO_TEST(ConnectedUserInfoTest)
#include "connected_user_info_test.moc"
