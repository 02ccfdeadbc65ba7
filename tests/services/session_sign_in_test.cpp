// Sign-in, two-factor verification, password change, permissions, roles and
// data scopes of the session service, against the fake back end.
#include "tests/services/session_fixture.h"

#include "tests/support/test_registry.h"

#include "app/services/session/role_rules.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace app;
using sessiontest::SessionFixture;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;
using testsupport::SessionRoutes;

// Drives the session service through the ways of signing in, then through what a signed-in user
// may see and do. Most tests prepare the fake back end's state or replace one route's answer,
// start the session, sign in, and compare the result map with storage, the signals and the
// session's getters. The preparation must come before the sign-in, since that call also loads
// permissions and class assignments. The role and storage-format tests need no server and call the
// static rules on a hand-made user. Messages are compared word for word, because callers receive
// them as they are.
class SessionSignInTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginBody_data()
    {
        // The columns are QVariants so that a field never set (invalid) can be told from one set
        // to blank text.
        QTest::addColumn<QVariant>("email");
        QTest::addColumn<QVariant>("telephone");
        QTest::addColumn<QVariant>("instanceId");
        QTest::addColumn<QByteArray>("expected");
        // A phone of spaces counts as absent, and the e-mail is trimmed before it is sent.
        QTest::newRow("blank phone uses the e-mail")
            << QVariant(" awa@ecole.gn ") << QVariant("   ") << QVariant() << QByteArray(R"({"password":"pw","email":"awa@ecole.gn"})");
        // When both are given only the phone goes out, trimmed; the e-mail key is left out, not
        // sent empty.
        QTest::newRow("phone wins over e-mail")
            << QVariant("awa@ecole.gn") << QVariant(" 622000111 ") << QVariant()
            << QByteArray(R"({"password":"pw","telephone":"622000111"})");
        // With no identifier at all the request is still made, with an empty e-mail, and refusing
        // it is left to the server.
        QTest::newRow("neither") << QVariant() << QVariant() << QVariant() << QByteArray(R"({"password":"pw","email":""})");
        QTest::newRow("chosen establishment")
            << QVariant("awa@ecole.gn") << QVariant() << QVariant(14)
            << QByteArray(R"({"password":"pw","email":"awa@ecole.gn","instance_id":14,"utilisateur_id":7})");
    }
    void loginBody()
    {
        QFETCH(QVariant, email);
        QFETCH(QVariant, telephone);
        QFETCH(QVariant, instanceId);
        QFETCH(QByteArray, expected);
        SessionFixture f;
        JwtApiService *session = f.make();
        LoginCredentials c;
        c.password = QStringLiteral("pw");
        if (email.isValid())
            c.email = email.toString();
        if (telephone.isValid())
            c.telephone = telephone.toString();
        // The establishment and the user id are set as a pair. The row with 14 expects both at the
        // end of the body, the other rows expect neither.
        if (instanceId.isValid()) {
            c.instanceId = instanceId.toLongLong();
            c.utilisateurId = 7;
        }
        // The answer is ignored; only the request matters here.
        QCoro::waitFor(session->login(c));
        const auto sent = f.backend.requestsTo("POST", "/auth/login");
        QCOMPARE(sent.size(), 1);
        // A byte comparison, so the order of the keys is part of what is checked, with "password"
        // first.
        QCOMPARE(sent.first().body, expected);
    }

    void signedInStoresTheSession()
    {
        SessionFixture f;
        f.connect();
        // Mixed input for the clean-up of ids: "12" is read as the number 12, "x" and 0 are
        // dropped, and the final 12 is a duplicate. What remains is {12, 7}, in order of first
        // appearance and not sorted.
        f.routes->state().user.insert("classe_ids", QJsonArray{"12", 7, "x", 0, 12});
        f.routes->state().user.insert("groupe_ids", QJsonArray{4});
        // A previous user's permissions never survive a new sign-in.
        f.storage.values.insert("jwt_permission_keys", R"(["supprimer_utilisateur"])");
        f.storage.values.insert("jwt_permissions_full_access", "1");
        JwtApiService *session = f.start();
        // The spy is attached after start(), so a signal raised during start-up cannot be counted
        // as the sign-in's.
        QSignalSpy loggedIn(session, &JwtApiService::loggedInChanged);

        const QVariantMap result = f.signIn();
        QVERIFY(result.value("success").toBool());
        QCOMPARE(result.value("message").toString(), QStringLiteral("Connexion réussie"));
        QCOMPARE(result.value("requires_password_change").toBool(), false);
        QCOMPARE(result.value("expires_in").toInt(), 3600);
        QCOMPARE(result.value("user").value<User>().email, QStringLiteral("awa.diallo@ecole.gn"));
        // Exactly one signal: a second would make listeners handle the same sign-in twice.
        QCOMPARE(loggedIn.size(), 1);
        QVERIFY(session->isLoggedIn());
        QCOMPARE(f.storage.value("jwt_token"), result.value("token").toString());
        QCOMPARE(f.storedObject("jwt_user_data").value("email").toString(), QStringLiteral("awa.diallo@ecole.gn"));
        // The assignments are filed under the user's id, which is 7 for this user.
        QCOMPARE(f.assignments.classes.value(7), (QList<qint64>{12, 7}));
        QCOMPARE(f.assignments.groups.value(7), (QList<qint64>{4}));
        QCOMPARE(session->myPermissionKeys(), (QStringList{"afficher_eleve", "créer_eleve"}));
        QVERIFY(!session->myFullAccess());
        QVERIFY(!session->hasPermission("supprimer_utilisateur"));
        // The stale "1" is overwritten with "0" and not just removed, so a later read of the cache
        // cannot bring full access back.
        QCOMPARE(f.storage.value("jwt_permissions_full_access"), QStringLiteral("0"));
        QVERIFY(session->isHeartbeatRunning());
        QCOMPARE(session->homeRoute(), QStringLiteral("/home"));
    }

    void answerShapes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("tokenStored");
        // The last column tells whether a token is in storage afterwards. Establishment selection
        // and two-factor are intermediate steps, so neither may leave one.
        QTest::newRow("establishment selection") << int(SessionRoutes::LoginAnswer::InstanceSelection)
                                                 << "Plusieurs établissements correspondent à ces identifiants." << false;
        QTest::newRow("two-factor") << int(SessionRoutes::LoginAnswer::TwoFactor)
                                    << "Vérification à deux facteurs requise." << false;
        QTest::newRow("no token") << int(SessionRoutes::LoginAnswer::MissingToken)
                                  << "Réponse serveur invalide (token manquant)" << false;
        // The token is written before the user part is looked at, so it is in storage even though
        // this sign-in ends as a failure and nobody is logged in.
        QTest::newRow("no user") << int(SessionRoutes::LoginAnswer::MissingUser)
                                 << "Réponse serveur invalide (utilisateur manquant)" << true;
    }
    void answerShapes()
    {
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(bool, tokenStored);
        SessionFixture f;
        f.connect();
        // The column carries the enum as an int, and it is cast back here.
        f.routes->state().loginAnswer = SessionRoutes::LoginAnswer(answer);
        JwtApiService *session = f.start();
        const QVariantMap result = f.signIn();
        QCOMPARE(result.value("message").toString(), message);
        QCOMPARE(f.storage.contains("jwt_token"), tokenStored);
        QVERIFY(!f.storage.contains("jwt_user_data"));
        QVERIFY(!session->isLoggedIn());
        if (answer == int(SessionRoutes::LoginAnswer::InstanceSelection)) {
            // "success" means that the server's answer was usable, not that someone is signed in.
            // Callers have to look for "instances" or the two-factor keys before treating it as a
            // finished login.
            QVERIFY(result.value("success").toBool());
            QCOMPARE(result.value("instances").toList().size(), 2);
            QCOMPARE(result.value("instances").toList().at(1).toMap().value("nom").toString(), QStringLiteral("Espoir"));
        } else if (answer == int(SessionRoutes::LoginAnswer::TwoFactor)) {
            QVERIFY(result.value("success").toBool());
            // The list of methods may be empty while the challenge is still present, so the next
            // step must not depend on a method being offered.
            QCOMPARE(result.value("two_fa_methods").toList().size(), 0);
            QCOMPARE(result.value("two_fa_challenge").toString(), QStringLiteral("chal-1"));
            QCOMPARE(result.value("user_id").toInt(), 7);
        } else {
            QCOMPARE(result.value("success").toBool(), false);
        }
    }

    void failedSignIns_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("network");
        QTest::newRow("wrong password") << "password" << "Email ou mot de passe incorrect" << false;
        // The scripted answer holds no message, so this text has to come from the service as its
        // own default.
        QTest::newRow("success false") << "refused" << "Identifiants incorrects" << false;
        QTest::newRow("server down") << "down" << "Impossible de se connecter au serveur. Vérifiez votre connexion Internet, puis réessayez." << true;
    }
    void failedSignIns()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, message);
        QFETCH(bool, network);
        SessionFixture f;
        f.connect();
        JwtApiService *session = f.start();
        // The server's password is changed, not the typed one, so all three scenarios send the
        // same credentials and differ only in the answer.
        if (scenario == QLatin1String("password"))
            f.routes->state().password = QStringLiteral("le-vrai-mot-de-passe");
        else if (scenario == QLatin1String("refused"))
            f.backend.on("POST", "/auth/login", ScriptedAnswer::json(200, QJsonObject{{"success", false}}));
        else
            f.backend.on("POST", "/auth/login", ScriptedAnswer::dropped());
        LoginCredentials credentials;
        credentials.email = f.routes->state().email;
        credentials.password = QStringLiteral("s3cret-Pass");
        const QVariantMap result = QCoro::waitFor(session->login(credentials));
        QCOMPARE(result.value("success").toBool(), false);
        QCOMPARE(result.value("message").toString(), message);
        // This flag separates "could not ask" from "was refused"; both have "success" false.
        QCOMPARE(result.value("network_error").toBool(), network);
        QVERIFY(!session->isLoggedIn());
        QVERIFY(!f.storage.contains("jwt_token"));
        // A refusal is still an answer, so the server stays marked reachable. Only the dropped
        // connection may switch the state to offline.
        QCOMPARE(f.connectivity->isServerReachable(), !network);
    }

    void passwordChangeFlag_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("required");
        // The flag can come from two places under two names: "requires_password_change" on the
        // answer, or "must_change_password" on the user.
        QTest::newRow("answer flag") << "answer" << QJsonValue(true) << true;
        QTest::newRow("user flag 1") << "user" << QJsonValue(1) << true;
        QTest::newRow("user flag true") << "user" << QJsonValue(true) << true;
        // On the user only true or the number 1 count. The text "1" is not converted and leaves
        // the flag off.
        QTest::newRow("user flag text") << "user" << QJsonValue("1") << false;
        QTest::newRow("user flag 0") << "user" << QJsonValue(0) << false;
    }
    void passwordChangeFlag()
    {
        QFETCH(QString, where);
        QFETCH(QJsonValue, value);
        QFETCH(bool, required);
        SessionFixture f;
        f.connect();
        JwtApiService *session = f.start();
        QJsonObject user = f.routes->state().user;
        // The login route is replaced below, so the answer has to carry its own token, taken from
        // the fake back end.
        QJsonObject answer{{"success", true}, {"access_token", f.routes->issueToken()}};
        if (where == QLatin1String("answer"))
            answer.insert("requires_password_change", value);
        else
            user.insert("must_change_password", value);
        // The user is inserted only now because QJsonObject stores a copy; adding it earlier would
        // miss the flag set just above.
        answer.insert("user", user);
        f.backend.on("POST", "/auth/login", ScriptedAnswer::json(200, answer));
        const QVariantMap result = f.signIn();
        QVERIFY(result.value("success").toBool());
        QCOMPARE(result.value("requires_password_change").toBool(), required);
        // A required password change does not hold up the sign-in: the session is open, and acting
        // on the flag is left to the caller.
        QVERIFY(session->isLoggedIn());
    }

    void twoFactorVerification()
    {
        SessionFixture f;
        f.connect();
        f.routes->state().loginAnswer = SessionRoutes::LoginAnswer::TwoFactor;
        JwtApiService *session = f.start();
        // This first call only opens the challenge; the verification calls below supply the code.
        QVERIFY(f.signIn().value("requires_2fa").toBool());

        const QVariantMap wrong = QCoro::waitFor(session->verify2fa("chal-1", "email", "111111", 7));
        // A wrong code must neither sign in nor use up the challenge, since "chal-1" is verified
        // again further down.
        QCOMPARE(wrong.value("success").toBool(), false);
        QCOMPARE(wrong.value("message").toString(), QStringLiteral("Code expiré"));
        QVERIFY(!session->isLoggedIn());

        const QVariantMap resent = QCoro::waitFor(session->resend2fa("chal-1", "email", 7));
        QVERIFY(resent.value("success").toBool());
        QCOMPARE(resent.value("message").toString(), QStringLiteral("Nouveau code envoyé"));
        // Compared as objects, so key order is not checked here, unlike the verification body at
        // the end of the test.
        QCOMPARE(f.backend.requestsTo("POST", "/auth/resend-2fa").first().json().toObject(),
                 (QJsonObject{{"user_id", 7}, {"method", "email"}, {"challenge", "chal-1"}}));

        // The code is read from the fake server's state after the resend, so it is whichever one
        // is valid by then.
        const QVariantMap ok = QCoro::waitFor(session->verify2fa("chal-1", "email", f.routes->state().otp, 7));
        QVERIFY(ok.value("success").toBool());
        QCOMPARE(ok.value("message").toString(), QStringLiteral("Vérification 2FA réussie"));
        QVERIFY(session->isLoggedIn());
        QCOMPARE(f.storage.value("jwt_token"), ok.value("token").toString());
        QVERIFY(session->isHeartbeatRunning());
        // last() picks the successful attempt; the first request carried the wrong code. The quote
        // after "otp" shows that the code travels as text, which keeps any leading zeros, while
        // the user id is a number.
        const QByteArray body = f.backend.requestsTo("POST", "/auth/verify-2fa").last().body;
        QVERIFY(body.startsWith("{\"user_id\":7,\"otp\":\""));
    }

    void passwordChange()
    {
        SessionFixture f;
        f.connect();
        f.storeSession(f.routes->issueToken());
        JwtApiService *session = f.start();
        const PasswordUpdateResult wrong = QCoro::waitFor(session->updatePassword("nope", "Neuf-123", "Neuf-123"));
        // A refused change has "updated" false and an error carrying the HTTP status, here 422.
        QVERIFY(!wrong.updated);
        QVERIFY(wrong.error.has_value());
        QCOMPARE(wrong.error->status(), 422);
        QCOMPARE(session->formatError(*wrong.error), QStringLiteral("Mot de passe actuel incorrect"));

        const PasswordUpdateResult ok =
            QCoro::waitFor(session->updatePassword(f.routes->state().password, "Neuf-123", "Neuf-123"));
        QVERIFY(ok.updated);
        // last() skips the refused attempt before it. The new password is sent twice, the second
        // time as the confirmation.
        QCOMPARE(f.backend.requestsTo("PUT", "/auth/me/password").last().body,
                 QByteArray(R"({"ancien_mot_passe":"s3cret-Pass","mot_passe":"Neuf-123","mot_passe_confirmation":"Neuf-123"})"));

        f.backend.on("PUT", "/auth/me/password", ScriptedAnswer::json(200, Envelope().success(false)));
        const PasswordUpdateResult refused = QCoro::waitFor(session->updatePassword("a", "b", "b"));
        QVERIFY(!refused.updated);
        // Status 200 with "success" false is a third outcome: not updated, yet without an error.
        // Callers must test "updated" and not infer success from a missing error.
        QVERIFY(!refused.error.has_value());
    }

    // ---- permissions ------------------------------------------------------

    void permissionAnswers_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QJsonValue>("fullAccess");
        QTest::addColumn<QJsonValue>("permissions");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("full");
        // Empty entries and duplicates go and the rest is sorted: "b", "a", "", "a" becomes "a",
        // "b".
        QTest::newRow("sorted without duplicates")
            << "admin" << QJsonValue(false) << QJsonValue(QJsonArray{"b", "a", "", "a"}) << QStringList{"a", "b"} << false;
        QTest::newRow("full access granted") << "admin" << QJsonValue(true) << QJsonValue(QJsonArray{}) << QStringList{} << true;
        // Only a JSON true grants full access. The text "true" and the number 1 do not, so a
        // loosely typed answer can never widen rights.
        QTest::newRow("full access as text") << "admin" << QJsonValue("true") << QJsonValue(QJsonArray{}) << QStringList{} << false;
        QTest::newRow("full access as number") << "admin" << QJsonValue(1) << QJsonValue(QJsonArray{}) << QStringList{} << false;
        // The parent role overrides the server's flag, while the listed key is still taken over.
        QTest::newRow("never for a parent") << "parent" << QJsonValue(true) << QJsonValue(QJsonArray{"x"}) << QStringList{"x"} << false;
        // A "permissions" value of the wrong type is read as an empty list; the sign-in itself
        // still succeeds.
        QTest::newRow("permissions not a list") << "admin" << QJsonValue(false) << QJsonValue("a") << QStringList{} << false;
    }
    void permissionAnswers()
    {
        QFETCH(QString, role);
        QFETCH(QJsonValue, fullAccess);
        QFETCH(QJsonValue, permissions);
        QFETCH(QStringList, keys);
        QFETCH(bool, full);
        SessionFixture f;
        f.connect();
        f.routes->state().user = SessionRoutes::sampleUser(7, role);
        JwtApiService *session = f.start();
        // Replaced before signing in, because the sign-in is what loads the permissions.
        f.backend.on("GET", "/auth/me/permissions",
                     ScriptedAnswer::json(200, Envelope().success(true).data(
                                                   QJsonObject{{"full_access", fullAccess}, {"permissions", permissions}})));
        QVERIFY(f.signIn().value("success").toBool());
        QCOMPARE(session->myPermissionKeys(), keys);
        QCOMPARE(session->myFullAccess(), full);
        // No row lists "modifier_classe", so it can be granted through full access alone.
        QCOMPARE(session->hasPermission("modifier_classe"), full);
        // An empty permission name is refused even to a user with full access.
        QVERIFY(!session->hasPermission(QString()));
        // Flag and keys are cached along with the values in memory, so a later fallback to the
        // cache gives the same rights.
        QCOMPARE(f.storage.value("jwt_permissions_full_access"), full ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(QJsonDocument::fromJson(f.storage.value("jwt_permission_keys").toUtf8()).array().size(), keys.size());
    }

    void failedPermissionsFallBackToTheCache()
    {
        SessionFixture f;
        f.connect();
        f.storeSession(f.routes->issueToken());
        f.backend.on("GET", "/auth/me/permissions", ScriptedAnswer::json(403, Envelope().success(false)));
        // The keys in storage come from the stored session; none have been loaded into memory yet,
        // which the first step depends on.
        JwtApiService *session = f.make();
        // Refused with nothing in memory: the cached keys serve.
        QCoro::waitFor(session->refreshMyPermissionsFromApi());
        QCOMPARE(session->myPermissionKeys(), QStringList{"afficher_classe"});
        // Refused with keys in memory: they stay.
        f.storage.values.insert("jwt_permission_keys", R"(["imprimer_recu"])");
        QCoro::waitFor(session->refreshMyPermissionsFromApi());
        QCOMPARE(session->myPermissionKeys(), QStringList{"afficher_classe"});
        // A network failure reloads the cache.
        f.backend.on("GET", "/auth/me/permissions", ScriptedAnswer::dropped());
        // The dropped answer also marks the server unreachable, and the last step relies on that:
        // nothing else here takes the session offline.
        QCoro::waitFor(session->refreshMyPermissionsFromApi());
        QCOMPARE(session->myPermissionKeys(), QStringList{"imprimer_recu"});
        // Offline with keys in memory: nothing is asked.
        const int asked = f.backend.count("GET", "/auth/me/permissions");
        QCoro::waitFor(session->refreshMyPermissionsFromApi());
        // The count must not move: when offline, a refresh with keys in memory returns without a
        // request.
        QCOMPARE(f.backend.count("GET", "/auth/me/permissions"), asked);
    }

    // ---- roles and scopes -------------------------------------------------

    void roleRules_data()
    {
        QTest::addColumn<QString>("role");      // "role" text of the user object
        QTest::addColumn<QString>("label");     // role_label, "" for none
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("parent");
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<bool>("nonPrivileged");
        QTest::addColumn<bool>("privilegedFullAccess");
        QTest::addColumn<QString>("home");
        // Most rows use the role text "x", which matches no known role, so the label alone
        // decides.
        QTest::newRow("parents label") << "x" << "Parents d'élèves" << false << true << false << false << true << false << "/parent-dashboard";
        // A head teacher is still limited to the assigned classes but is not "non-privileged",
        // unlike the plain teacher in the next row.
        QTest::newRow("head teacher label") << "x" << "Enseignant principal" << false << false << true << true << false << false << "/enseignant-dashboard";
        QTest::newRow("teacher label") << "x" << " Enseignant " << false << false << true << true << true << false << "/enseignant-dashboard";
        // Without a label the role text decides, and "teacher" gives the same results as the
        // teacher label.
        QTest::newRow("teacher role, no label") << "teacher" << "" << false << false << true << true << true << false << "/enseignant-dashboard";
        // An accountant is restricted in which pupils are shown, yet keeps the general home page
        // and is not "non-privileged". These rules are independent and must not be derived from
        // each other.
        QTest::newRow("accountant") << "x" << "comptable" << false << false << false << true << false << false << "/home";
        // Labels are matched without regard to case or surrounding spaces.
        QTest::newRow("founder") << "x" << "  FONDATEUR " << false << false << false << false << false << false << "/home";
        QTest::newRow("admin role, no label") << "admin" << "" << false << false << false << false << false << false << "/home";
        // Being root gives privileged full access only together with certain labels. The last row
        // shows a root accountant who does not get it and stays restricted.
        QTest::newRow("root admin") << "x" << "admin" << true << false << false << false << false << true << "/home";
        QTest::newRow("root brindel") << "x" << "Brindel" << true << false << false << false << false << true << "/home";
        QTest::newRow("root accountant") << "x" << "comptable" << true << false << false << true << false << false << "/home";
    }
    void roleRules()
    {
        QFETCH(QString, role);
        QFETCH(QString, label);
        QFETCH(bool, root);
        QFETCH(bool, parent);
        QFETCH(bool, teacher);
        QFETCH(bool, restricted);
        QFETCH(bool, nonPrivileged);
        QFETCH(bool, privilegedFullAccess);
        QFETCH(QString, home);
        QVariantMap map{{"id", 5}, {"role", role}, {"is_root", root}};
        // The key is left out when there is no label, so the rules see a user without one and not
        // a user with an empty one.
        if (!label.isEmpty())
            map.insert("role_label", label);
        const User user = User::fromMap(map);
        QCOMPARE(RoleRules::isParentRole(&user), parent);
        QCOMPARE(RoleRules::isEnseignantRole(&user), teacher);
        QCOMPARE(RoleRules::restrictsElevesToAssignedClasses(&user), restricted);
        QCOMPARE(RoleRules::currentRoleIsNonPrivileged(&user), nonPrivileged);
        // The second argument is the full-access flag. When it is false only the root rows with a
        // suitable label pass.
        QCOMPARE(RoleRules::hasPrivilegedFullAccess(&user, false), privilegedFullAccess);
        // When it is true everyone passes except non-privileged roles: the accountant does, the
        // plain teacher does not.
        QCOMPARE(RoleRules::hasPrivilegedFullAccess(&user, true), !nonPrivileged);
        QCOMPARE(RoleRules::homeRoute(&user), home);
        // A null user stands for nobody signed in: no role applies, and the home page is the
        // general one.
        QVERIFY(!RoleRules::isParentRole(nullptr));
        QCOMPARE(RoleRules::homeRoute(nullptr), QStringLiteral("/home"));
    }

    void scopesFollowTheAssignments()
    {
        SessionFixture f;
        f.connect();
        QJsonObject user = SessionRoutes::sampleUser(7, "x");
        // This label makes the user restricted, so the class list is applied as a filter.
        user.insert("role_label", "Comptable");
        user.insert("classe_ids", QJsonArray{});
        user.insert("groupe_ids", QJsonArray{});
        f.routes->state().user = user;
        JwtApiService *session = f.start();
        QVERIFY(f.signIn().value("success").toBool());
        QVERIFY(session->restrictsElevesToAssignedClasses());
        // Restricted to no class, and no group filter.
        QCOMPARE(QCoro::waitFor(session->scopedClasseIdsOrNull()), std::optional<QList<qint64>>(QList<qint64>{}));
        // An empty list and no value mean opposite things: the empty class list shows nothing,
        // while the missing group list means no filter on groups. Merging the two cases would open
        // or close the wrong data.
        QVERIFY(!QCoro::waitFor(session->scopedGroupeIdsOrNull()).has_value());
        // Only positive ids are kept, so {4, -1, 0, 9} is stored as {4, 9}.
        QCoro::waitFor(session->replaceMyAssignedClasseIds({4, -1, 0, 9}));
        QCoro::waitFor(session->replaceMyAssignedGroupeIds({2}));
        QCOMPARE(QCoro::waitFor(session->scopedClasseIdsOrNull()), std::optional<QList<qint64>>(QList<qint64>{4, 9}));
        QCOMPARE(QCoro::waitFor(session->scopedGroupeIdsOrNull()), std::optional<QList<qint64>>(QList<qint64>{2}));
        QCOMPARE(session->signedInUserInstanceId(), std::optional<qint64>(12));
        // The free function must agree with the session's own getter, because code without a
        // session pointer can only use the former.
        QCOMPARE(currentUserInstanceId(), std::optional<qint64>(12));
        // A failing local table gives no class at all.
        f.assignments.fail = true;
        QCOMPARE(QCoro::waitFor(session->scopedClasseIdsOrNull()), std::optional<QList<qint64>>(QList<qint64>{}));
        // The user is an accountant and not a parent, so there is no parent id to filter by.
        QVERIFY(!session->scopedParentUserId().has_value());
    }

    void localSchoolYearChangesTheStoredUser()
    {
        SessionFixture f;
        f.connect();
        JwtApiService *session = f.start();
        QVERIFY(f.signIn().value("success").toBool());
        // Blank text is ignored, and the year from the server stays.
        QCoro::waitFor(session->applyLocalAnneeScolaire("   "));
        QCOMPARE(session->user()->anneeScolaire, std::optional<QString>("2024-2025"));
        QCoro::waitFor(session->applyLocalAnneeScolaire(" 2025-2026 "));
        QCOMPARE(session->user()->anneeScolaire, std::optional<QString>("2025-2026"));
        // The trimmed year must be written to storage too, or the change would be gone when the
        // user is next read from there.
        QCOMPARE(f.storedObject("jwt_user_data").value("annee_scolaire").toString(), QStringLiteral("2025-2026"));
    }

    void storedUserMapKeepsItsThirtyKeys()
    {
        QJsonObject server = SessionRoutes::sampleUser(7, "Enseignant");
        // Two secrets that a server might include. They must be dropped on the way into storage,
        // which is checked further down on the raw text.
        server.insert("password", "hash");
        server.insert("remember_token", "remember-me");
        const User user = User::fromJson(server);
        const QByteArray json = JwtApiService::userToStorageJson(user);
        // Start and end of the text pin the key order: "id" and "uuid" first, "role" last.
        QVERIFY(json.startsWith("{\"id\":7,\"uuid\":"));
        QVERIFY(json.endsWith("\"role\":\"teacher\"}"));
        const QJsonObject stored = QJsonDocument::fromJson(json).object();
        // Adding a field to the stored user or removing one changes this count and has to be done
        // on purpose.
        QCOMPARE(stored.size(), 30);
        QVERIFY(!json.contains("hash"));
        QVERIFY(!json.contains("remember"));
        // The key is written with an explicit null: a missing key would read as Undefined, for
        // which isNull() is false.
        QVERIFY(stored.value("email_verified_at").isNull());
        // Read back, the role stays.
        QCOMPARE(User::fromJson(stored).role, std::optional<UserRole>(UserRole::teacher));
    }

    void userWithoutKnownRoleIsAStudent()
    {
        SessionFixture f;
        f.connect();
        // Here "Comptable" is the role text itself and not a label. It matches no known role, so
        // the user falls back to student.
        f.routes->state().user = SessionRoutes::sampleUser(8, "Comptable");
        JwtApiService *session = f.start();
        QVERIFY(f.signIn().value("success").toBool());
        QCOMPARE(session->user()->role, std::optional<UserRole>(UserRole::student));
        // The fallback is what gets stored, so the original text cannot be recovered from the
        // "role" key of the stored user.
        QCOMPARE(f.storedObject("jwt_user_data").value("role").toString(), QStringLiteral("student"));
    }
};

TAVELO_TEST(SessionSignInTest)
#include "session_sign_in_test.moc"
