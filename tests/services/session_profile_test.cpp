// Profile and photo changes of the signed-in user: applied locally at once,
// queued in secure storage, pushed now or later.
#include "tests/services/session_fixture.h"

#include "tests/support/test_registry.h"

#include <QJsonArray>

using namespace app;
using sessiontest::SessionFixture;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

// Checks that a profile or photo edit moves correctly between the in-memory user, its stored copy,
// the pending entries in storage and the fake back end. Each test builds its own fixture, signs in
// through the shared helper, edits online or offline, then compares those places. An edit ends in
// one of three ways: accepted, rejected by the server, or kept in the queue because no answer
// came. The later tests start from a queue that already exists and check when it is pushed,
// replaced, dropped or left alone. Every coroutine is waited for before its effects are read.
class SessionProfileTest : public QObject {
    Q_OBJECT

private:
    // Signed in, then the back end becomes unreachable when `offline`.
    JwtApiService *signedIn(SessionFixture &f, bool offline)
    {
        // The token has to be in storage before start(), because the session is expected to come
        // up signed in without a login call. The request log must also be empty when this helper
        // returns: one test below expects zero requests in all, and another expects its PUT at
        // index 0.
        f.connect();
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.start();
        f.settle();
        // Going offline comes last, so that start-up runs against a reachable server and only the
        // test's own calls see the outage.
        if (offline)
            f.connectivity->markServerUnreachable();
        return session;
    }

private Q_SLOTS:
    void offlineEditIsLocalAndQueued()
    {
        SessionFixture f;
        JwtApiService *session = signedIn(f, true);
        ProfileChanges changes;
        changes.nom = QStringLiteral("Camara");
        changes.telephone = QStringLiteral("628555444");
        const ProfileUpdateResult result = QCoro::waitFor(session->updateProfile(changes));
        // Not synced and not rejected together mean "queued". Callers need both fields to tell
        // this from a refusal, which is also not synced.
        QVERIFY(!result.syncedOnline);
        QVERIFY(!result.rejection.has_value());
        QCOMPARE(result.user->nom, QStringLiteral("Camara"));
        QCOMPARE(session->user()->nom, QStringLiteral("Camara"));
        // Fields left out keep their values.
        QCOMPARE(session->user()->prenom, QStringLiteral("Awa"));
        // The edit must reach the stored copy as well as the user in memory, and the merge there
        // must keep unedited fields too.
        QCOMPARE(f.storedObject("jwt_user_data").value("nom").toString(), QStringLiteral("Camara"));
        QCOMPARE(f.storedObject("jwt_user_data").value("prenom").toString(), QStringLiteral("Awa"));
        QVERIFY(session->hasPendingProfileChanges());
        const QJsonObject queued = f.storedObject("jwt_profile_pending");
        QCOMPARE(queued.value("nom").toString(), QStringLiteral("Camara"));
        // QJsonObject::value() returns Undefined for a missing key, and isNull() is false for
        // Undefined. The queue entry must therefore hold "prenom" with an explicit null, which
        // marks a field that was not edited.
        QVERIFY(queued.value("prenom").isNull());
        QVERIFY(!queued.value("updated_at").toString().isEmpty());
        QCOMPARE(f.backend.requests().size(), 0);
    }

    void nextUserReadPushesTheQueueFirst()
    {
        SessionFixture f;
        JwtApiService *session = signedIn(f, true);
        ProfileChanges changes;
        changes.nom = QStringLiteral("Camara");
        QCoro::waitFor(session->updateProfile(changes));
        // Becoming reachable is not what this test relies on for the push; the getUserInfo() call
        // below has to have sent it by the time it returns.
        f.connectivity->markServerReachable();

        const auto user = QCoro::waitFor(session->getUserInfo());
        QVERIFY(user.has_value());
        QCOMPARE(user->nom, QStringLiteral("Camara"));
        const auto requests = f.backend.requests();
        // Only the first two requests are fixed. More may follow, hence a lower bound and not an
        // exact count.
        QVERIFY(requests.size() >= 2);
        // The order matters: a GET sent before the PUT would answer with the name from before the
        // edit, and the local "Camara" could be lost.
        QCOMPARE(requests.at(0).method, QStringLiteral("PUT"));
        QCOMPARE(requests.at(0).route, QStringLiteral("/auth/me"));
        QCOMPARE(requests.at(1).method, QStringLiteral("GET"));
        // The push sends every field, the current values for those not edited.
        const QByteArray body = requests.at(0).body;
        // The queue holds only "Camara", so the other values come from the current user. Comparing
        // raw bytes also fixes the order of the first four keys; the fields between them and
        // "genre" are left open.
        QVERIFY(body.startsWith("{\"nom\":\"Camara\",\"prenom\":\"Awa\",\"email\":\"awa.diallo@ecole.gn\",\"telephone\":\"622000111\""));
        QVERIFY(body.endsWith("\"genre\":\"Feminin\"}"));
        // The time stamp belongs to the queue entry and must not leak into the request.
        QVERIFY(!body.contains("updated_at"));
        QVERIFY(!session->hasPendingProfileChanges());
        QVERIFY(!f.storage.contains("jwt_profile_pending"));
    }

    void rejectedEditIsUndone()
    {
        SessionFixture f;
        JwtApiService *session = signedIn(f, false);
        // The same text stands in the message and in the field error, yet formatError() below must
        // show it once.
        f.backend.on("PUT", "/auth/me",
                     ScriptedAnswer::json(422, Envelope().success(false).message("Email déjà utilisé").errors(
                                                   QJsonObject{{"email", QJsonArray{"Email déjà utilisé"}}})));
        ProfileChanges changes;
        changes.email = QStringLiteral("pris@ecole.gn");
        const ProfileUpdateResult result = QCoro::waitFor(session->updateProfile(changes));
        QVERIFY(!result.syncedOnline);
        QVERIFY(result.rejection.has_value());
        QCOMPARE(result.rejection->status(), 422);
        QCOMPARE(session->formatError(*result.rejection), QStringLiteral("Email déjà utilisé"));
        // A refusal of a direct edit restores the old address in memory and in storage, and leaves
        // no queue entry that would send the refused value again.
        QCOMPARE(session->user()->email, QStringLiteral("awa.diallo@ecole.gn"));
        QCOMPARE(f.storedObject("jwt_user_data").value("email").toString(), QStringLiteral("awa.diallo@ecole.gn"));
        QVERIFY(!f.storage.contains("jwt_profile_pending"));
        QVERIFY(!session->hasPendingProfileChanges());
    }

    void acceptedEditComesBackFromTheServer()
    {
        SessionFixture f;
        JwtApiService *session = signedIn(f, false);
        ProfileChanges changes;
        changes.profession = QStringLiteral("Censeur");
        // Lower case on purpose: the user that comes back must carry "Masculin".
        changes.genre = QStringLiteral("masculin");
        const ProfileUpdateResult result = QCoro::waitFor(session->updateProfile(changes));
        QVERIFY(result.syncedOnline);
        QCOMPARE(result.user->profession, std::optional<QString>("Censeur"));
        QCOMPARE(result.user->genre, QStringLiteral("Masculin"));
        QVERIFY(!session->hasPendingProfileChanges());
    }

    void genreIsNormalised_data()
    {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("sent"); // "" when left out of the body
        // Matching ignores case and surrounding spaces: " Femme " and "FEMININ" both become
        // "Feminin".
        QTest::newRow("f") << "f" << "Feminin";
        QTest::newRow("Femme") << " Femme " << "Feminin";
        QTest::newRow("FEMININ") << "FEMININ" << "Feminin";
        QTest::newRow("homme") << "homme" << "Masculin";
        // Text that is not recognised is not refused; "x" is sent as "Masculin".
        QTest::newRow("other text") << "x" << "Masculin";
        // Three spaces trim to nothing, which counts as no value, so the key is left out of the
        // body altogether.
        QTest::newRow("blank") << "   " << "";
    }
    void genreIsNormalised()
    {
        QFETCH(QString, genre);
        QFETCH(QString, sent);
        SessionFixture f;
        // A push fills unedited fields with the user's current values. With a genre already set,
        // the blank row would find that one in the body and could not show that the key is
        // omitted.
        f.routes->state().user.insert("genre", QJsonValue::Null);
        JwtApiService *session = signedIn(f, false);
        ProfileChanges changes;
        changes.genre = genre;
        QCoro::waitFor(session->updateProfile(changes));
        const QJsonObject body = f.backend.requestsTo("PUT", "/auth/me").last().json().toObject();
        QCOMPARE(body.contains("genre"), !sent.isEmpty());
        if (!sent.isEmpty())
            QCOMPARE(body.value("genre").toString(), sent);
    }

    void queuedRejectionIsDroppedButLocalValuesStay()
    {
        SessionFixture f;
        // The edit is made offline so that the refusal reaches syncPendingProfile() and not
        // updateProfile(). The outcome differs from a direct edit: the entry is dropped, but
        // "Mariama" stays as the local value.
        JwtApiService *session = signedIn(f, true);
        ProfileChanges changes;
        changes.prenom = QStringLiteral("Mariama");
        QCoro::waitFor(session->updateProfile(changes));
        f.connectivity->markServerReachable();
        f.backend.on("PUT", "/auth/me",
                     ScriptedAnswer::json(422, Envelope().success(false).errors(QJsonObject{{"prenom", QJsonArray{"Trop court"}}})));
        QCoro::waitFor(session->syncPendingProfile());
        QVERIFY(!f.storage.contains("jwt_profile_pending"));
        QVERIFY(!session->hasPendingProfileChanges());
        QCOMPARE(session->user()->prenom, QStringLiteral("Mariama"));
    }

    void networkFailureKeepsTheQueue()
    {
        SessionFixture f;
        JwtApiService *session = signedIn(f, false);
        // The session believes it is online here, so the push is tried and fails without an HTTP
        // answer. That must count as offline, not as a rejection: the edit stays applied and
        // queued.
        f.backend.on("PUT", "/auth/me", ScriptedAnswer::dropped());
        ProfileChanges changes;
        changes.nom = QStringLiteral("Sow");
        const ProfileUpdateResult result = QCoro::waitFor(session->updateProfile(changes));
        QVERIFY(!result.syncedOnline);
        QVERIFY(!result.rejection.has_value());
        QCOMPARE(result.user->nom, QStringLiteral("Sow"));
        QVERIFY(f.storage.contains("jwt_profile_pending"));
        QVERIFY(session->hasPendingProfileChanges());
    }

    void photoChangesOffline()
    {
        SessionFixture f;
        JwtApiService *session = signedIn(f, true);
        const ProfileUpdateResult update =
            QCoro::waitFor(session->updateProfilePhoto(QByteArray("JPEGDATA"), QStringLiteral("moi.jpg")));
        QVERIFY(!update.syncedOnline);
        // The photo only changes once the back end has it.
        QCOMPARE(session->user()->photo, std::optional<QString>("photos/awa.jpg"));
        QCOMPARE(f.storedObject("jwt_profile_photo_pending").value("action").toString(), QStringLiteral("update"));
        // The image is kept as base64 because JSON strings cannot hold raw bytes.
        QCOMPARE(f.storedObject("jwt_profile_photo_pending").value("bytes").toString(),
                 QString::fromLatin1(QByteArray("JPEGDATA").toBase64()));

        // There is a single pending photo entry, so this removal replaces the queued upload.
        // Unlike an upload, it shows on the local user at once.
        const ProfileUpdateResult removal = QCoro::waitFor(session->deleteProfilePhoto());
        QVERIFY(!removal.syncedOnline);
        QVERIFY(!session->user()->photo.has_value());
        // Testing for "not a string" accepts both a null and a missing key.
        QVERIFY(!f.storedObject("jwt_user_data").value("photo").isString());
        const QJsonObject queued = f.storedObject("jwt_profile_photo_pending");
        QCOMPARE(queued.value("action").toString(), QStringLiteral("delete"));
        QVERIFY(!queued.contains("bytes"));

        f.connectivity->markServerReachable();
        QCoro::waitFor(session->syncPendingProfile());
        // One DELETE and no POST: the upload that was replaced must never be sent, nor may both
        // actions be replayed in turn.
        QCOMPARE(f.backend.count("DELETE", "/auth/me/photo"), 1);
        QCOMPARE(f.backend.count("POST", "/auth/me/photo"), 0);
        QVERIFY(!session->hasPendingProfileChanges());
    }

    void queuedPhotoVariants_data()
    {
        QTest::addColumn<QByteArray>("queued");
        QTest::addColumn<int>("uploads");
        QTest::addColumn<QByteArray>("fileName");
        // An update without bytes can never be sent, so it must cause no request and still leave
        // the queue; otherwise it would stay pending for good.
        QTest::newRow("no bytes: dropped") << QByteArray(R"({"action":"update","filename":"a.jpg"})") << 0 << QByteArray();
        // Without a stored name the upload still needs one in its multipart header, and falls back
        // to "profil.jpg".
        QTest::newRow("no file name") << QByteArray(R"({"action":"update","bytes":"SlBFRw=="})") << 1
                                      << QByteArray("filename=\"profil.jpg\"");
        QTest::newRow("with file name") << QByteArray(R"({"action":"update","bytes":"SlBFRw==","filename":"moi.png"})")
                                        << 1 << QByteArray("filename=\"moi.png\"");
    }
    void queuedPhotoVariants()
    {
        QFETCH(QByteArray, queued);
        QFETCH(int, uploads);
        QFETCH(QByteArray, fileName);
        SessionFixture f;
        JwtApiService *session = signedIn(f, false);
        // Writing the entry straight into storage gives shapes, such as one without bytes, that
        // the test could not get by passing a normal photo.
        f.storage.values.insert("jwt_profile_photo_pending", QString::fromUtf8(queued));
        QCoro::waitFor(session->syncPendingProfile());
        const auto sent = f.backend.requestsTo("POST", "/auth/me/photo");
        QCOMPARE(sent.size(), uploads);
        if (uploads) {
            QVERIFY(sent.first().body.contains(fileName));
            // The plain text must be in the body, so the queued base64 has to be decoded before
            // the upload.
            QVERIFY(sent.first().body.contains("JPEG"));
            QCOMPARE(session->user()->photo, std::optional<QString>("photos/new.jpg"));
        }
        QVERIFY(!f.storage.contains("jwt_profile_photo_pending"));
    }

    void syncDoesNothingSignedOutOrOffline()
    {
        SessionFixture f;
        JwtApiService *session = signedIn(f, true);
        f.storage.values.insert("jwt_profile_pending", R"({"nom":"X"})");
        QCoro::waitFor(session->syncPendingProfile());
        QCOMPARE(f.backend.requests().size(), 0);
        f.connectivity->markServerReachable();
        QVERIFY(QCoro::waitFor(session->logout()));
        // The entry is put back after logout, so that being signed out is the only reason left for
        // sending nothing. Clearing the log keeps the logout's own traffic out of the count.
        f.storage.values.insert("jwt_profile_pending", R"({"nom":"X"})");
        f.backend.clearRequests();
        QCoro::waitFor(session->syncPendingProfile());
        QCOMPARE(f.backend.requests().size(), 0);
    }

    void newerEditQueuedDuringAPushStaysQueued()
    {
        SessionFixture f;
        JwtApiService *session = signedIn(f, true);
        ProfileChanges first;
        first.nom = QStringLiteral("Barry");
        QCoro::waitFor(session->updateProfile(first));
        f.connectivity->markServerReachable();
        // The push is slow; meanwhile the user edits again, offline.
        f.backend.enqueue("PUT", "/auth/me",
                          ScriptedAnswer::json(200, QJsonObject{{"success", true}, {"user", f.routes->state().user}})
                              .withDelay(300));
        // The task is held, not waited for, so that the second edit can be made while the first
        // push is still open.
        auto sync = session->syncPendingProfile();
        // The push has reached the back end and waits for its answer.
        QTRY_VERIFY_WITH_TIMEOUT(f.backend.count("PUT", "/auth/me") >= 1, testsupport::kSettleMs);
        // Offline again, so "Bah" can only be queued and does not start a push of its own.
        f.connectivity->markServerUnreachable();
        ProfileChanges second;
        second.nom = QStringLiteral("Bah");
        QCoro::waitFor(session->updateProfile(second));
        QCoro::waitFor(sync);
        // The finished push carried "Barry". Before clearing the entry it has to notice that the
        // queue now holds a newer edit; clearing blindly would lose "Bah".
        QCOMPARE(f.storedObject("jwt_profile_pending").value("nom").toString(), QStringLiteral("Bah"));
        QVERIFY(session->hasPendingProfileChanges());
    }

    void discardEmptiesTheQueue()
    {
        SessionFixture f;
        JwtApiService *session = signedIn(f, true);
        ProfileChanges changes;
        changes.nom = QStringLiteral("Barry");
        QCoro::waitFor(session->updateProfile(changes));
        // Name and photo sit in separate entries, so both are filled to prove that one discard
        // call clears both.
        QCoro::waitFor(session->updateProfilePhoto("JPEG", "a.jpg"));
        QCoro::waitFor(session->discardPendingProfileChanges());
        QVERIFY(!f.storage.contains("jwt_profile_pending"));
        QVERIFY(!f.storage.contains("jwt_profile_photo_pending"));
        QVERIFY(!session->hasPendingProfileChanges());
        // The stored user keeps the edit until the back end says otherwise.
        QCOMPARE(session->user()->nom, QStringLiteral("Barry"));
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included at the end, after the class; without
// it the meta-object code is not linked in.
TAVELO_TEST(SessionProfileTest)
#include "session_profile_test.moc"
