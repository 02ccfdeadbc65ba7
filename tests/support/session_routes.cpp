/*
 * Plays the session side of a school back end for tests: it answers sign-in, two-factor, password
 * recovery, refresh and profile requests from one shared state. The constructor registers the
 * handlers, and they read that state when a request arrives, so a test can change it between two
 * requests. A full sign-in or a refresh goes through `issueToken`, which replaces the one valid
 * token; the routes behind `guarded` then compare the bearer with it. Tokens have the shape of a
 * JWT but are recognised by plain string comparison. Single failures are queued on the back end
 * for one route and leave the session state alone.
 */
#include "tests/support/session_routes.h"

#include <QDateTime>
#include <QJsonDocument>

namespace testsupport {

namespace {

// Shared by the whole process, not by one `SessionRoutes`, so tokens differ even between two fake
// back ends. It is raised before use: the first token carries 1.
int g_serial = 0;

// JWT parts use the URL alphabet without padding: one byte gives two characters here, where plain
// base64 would add "==".
QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Used both for a real token mismatch and for a scripted 401, so a client sees the same body in
// the two cases.
ScriptedAnswer unauthenticated()
{
    return ScriptedAnswer::json(401, QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}});
}

} // namespace

// The signature is a label made from the serial, not computed from the header and payload: a
// client can read the claims, but verifying the signature would fail.
QString makeJwt(qint64 expiresAtSecs)
{
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    // The serial is raised while the claims are built and read again for the signature below, so
    // both carry the same number: the first token has "jti" 1 and "signature-1".
    const QJsonObject claims{{QStringLiteral("sub"), 7}, {QStringLiteral("exp"), expiresAtSecs},
                             {QStringLiteral("jti"), ++g_serial}};
    const QByteArray payload = base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(header + '.' + payload + '.' + base64Url("signature-" + QByteArray::number(g_serial)));
}

// Counts in whole seconds from the clock of this machine; 0 gives a token whose "exp" is the
// current second.
QString makeJwtExpiringIn(qint64 seconds)
{
    return makeJwt(QDateTime::currentSecsSinceEpoch() + seconds);
}

// The email and telephone equal the defaults in `State`, so the account that signs in and the user
// sent back agree. Only the last digit of the id goes into the uuid, which keeps its last group at
// 12 characters: ids 7 and 17 get different codes, "USR-7" and "USR-17", but the same uuid.
// `roleName` changes the role's name, while "role_id" stays 1.
QJsonObject SessionRoutes::sampleUser(qint64 id, const QString &roleName)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("uuid"), QStringLiteral("5b1f0c1e-0000-4000-8000-00000000000%1").arg(id % 10)},
                       {QStringLiteral("code"), QStringLiteral("USR-%1").arg(id)},
                       {QStringLiteral("nom"), QStringLiteral("Diallo")},
                       {QStringLiteral("prenom"), QStringLiteral("Awa")},
                       {QStringLiteral("telephone"), QStringLiteral("622000111")},
                       {QStringLiteral("email"), QStringLiteral("awa.diallo@ecole.gn")},
                       {QStringLiteral("photo"), QStringLiteral("photos/awa.jpg")},
                       {QStringLiteral("adresse"), QStringLiteral("Kaloum, Conakry")},
                       {QStringLiteral("genre"), QStringLiteral("Feminin")},
                       {QStringLiteral("profession"), QStringLiteral("Directrice")},
                       {QStringLiteral("role_id"), 1},
                       {QStringLiteral("role"), QJsonObject{{QStringLiteral("nom"), roleName}}},
                       {QStringLiteral("is_root"), false},
                       {QStringLiteral("instance_id"), 12},
                       {QStringLiteral("instance_name"), QStringLiteral("Groupe Scolaire Horizon")},
                       {QStringLiteral("annee_scolaire"), QStringLiteral("2024-2025")},
                       {QStringLiteral("is_valide"), true},
                       {QStringLiteral("status_compte"), true},
                       {QStringLiteral("created_at"), QStringLiteral("2024-09-01T08:00:00.000000Z")},
                       {QStringLiteral("updated_at"), QStringLiteral("2024-09-02T08:00:00.000000Z")},
                       {QStringLiteral("classe_ids"), QJsonArray{3, 5}},
                       {QStringLiteral("groupe_ids"), QJsonArray{9}}};
}

// The handlers capture `this`, so the object must stay alive, at the same address, for as long as
// the back end can call them.
SessionRoutes::SessionRoutes(FakeBackend &backend)
    : m_backend(backend)
    , m_state(std::make_shared<State>())
{
    // `State` starts with an empty user object; it is filled before a handler can send it.
    m_state->user = sampleUser();
    FakeBackend &b = m_backend;

    b.on(QStringLiteral("POST"), QStringLiteral("/auth/login"), [this](const RecordedRequest &r) {
        const QJsonObject body = r.json().toObject();
        // Either identifier is enough. A field that is missing from the body reads as an empty
        // string, which does not match the default values.
        const bool who = body.value(QStringLiteral("email")).toString() == m_state->email
                         || body.value(QStringLiteral("telephone")).toString() == m_state->telephone;
        // Credentials are checked before the scripted variant is chosen, so a wrong password gets
        // this 401 whatever `loginAnswer` says.
        if (!who || body.value(QStringLiteral("password")).toString() != m_state->password) {
            return ScriptedAnswer::json(401, QJsonObject{{QStringLiteral("success"), false},
                                                         {QStringLiteral("message"),
                                                          QStringLiteral("Email ou mot de passe incorrect")}});
        }
        switch (m_state->loginAnswer) {
        // No token is issued yet. The string between the two establishments is there on purpose as
        // a malformed entry: a client has to get past it to find the second one, 14.
        case LoginAnswer::InstanceSelection:
            return ScriptedAnswer::json(
                200, QJsonObject{{QStringLiteral("success"), true},
                                 {QStringLiteral("requires_instance_selection"), true},
                                 {QStringLiteral("instances"),
                                  QJsonArray{QJsonObject{{QStringLiteral("instance_id"), 12},
                                                         {QStringLiteral("nom"), QStringLiteral("Horizon")}},
                                             QStringLiteral("not an object"),
                                             QJsonObject{{QStringLiteral("instance_id"), 14},
                                                         {QStringLiteral("nom"), QStringLiteral("Espoir")}}}}});
        // The first step issues no token; that happens in "/auth/verify-2fa" once the code
        // matches.
        case LoginAnswer::TwoFactor:
        {
            QJsonObject answer{{QStringLiteral("success"), true},
                               {QStringLiteral("requires_2fa"), true},
                               {QStringLiteral("user_id"), 7},
                               {QStringLiteral("two_fa_challenge"), QStringLiteral("chal-1")}};
            // With no methods set the key is absent, which is not the same to a client as an empty
            // list.
            if (!m_state->twoFaMethods.isEmpty())
                answer.insert(QStringLiteral("two_fa_methods"), QJsonArray::fromStringList(m_state->twoFaMethods));
            return ScriptedAnswer::json(200, answer);
        }
        // This is a complete sign-in with a valid token, plus the flag. The answer holds its body
        // as bytes, so the object is parsed back to add the key.
        case LoginAnswer::PasswordChange: {
            ScriptedAnswer a = signedIn(QStringLiteral("Connexion réussie"));
            QJsonObject o = QJsonDocument::fromJson(a.body).object();
            o.insert(QStringLiteral("requires_password_change"), true);
            return ScriptedAnswer::json(200, o);
        }
        // Nothing is issued here, so the token that was valid before, if there was one, stays
        // valid.
        case LoginAnswer::MissingToken:
            return ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("success"), true},
                                                         {QStringLiteral("user"), m_state->user}});
        // The token sent is really issued and replaces the former one, although the user is
        // missing from the answer.
        case LoginAnswer::MissingUser:
            return ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("success"), true},
                                                         {QStringLiteral("access_token"), issueToken()}});
        case LoginAnswer::SignedIn:
            break;
        }
        return signedIn(QStringLiteral("Connexion réussie"));
    });

    b.on(QStringLiteral("POST"), QStringLiteral("/auth/verify-2fa"), [this](const RecordedRequest &r) {
        // The code alone decides: the user id and the challenge given at sign-in are not compared.
        // A wrong code leaves the current token as it was.
        if (r.json().toObject().value(QStringLiteral("otp")).toString() != m_state->otp) {
            return ScriptedAnswer::json(422, QJsonObject{{QStringLiteral("success"), false},
                                                         {QStringLiteral("message"), QStringLiteral("Code expiré")}});
        }
        // Called without a text, so this answer has no "message" key, unlike a direct sign-in.
        ScriptedAnswer a = signedIn();
        if (m_state->twoFaRequiresPasswordChange) {
            QJsonObject o = QJsonDocument::fromJson(a.body).object();
            o.insert(QStringLiteral("requires_password_change"), true);
            return ScriptedAnswer::json(200, o);
        }
        return a;
    });

    b.on(QStringLiteral("POST"), QStringLiteral("/auth/forgot-password"), [this](const RecordedRequest &r) {
        const QJsonObject body = r.json().toObject();
        // Recovery looks at the email only; the telephone accepted at sign-in does not count here.
        if (body.value(QStringLiteral("email")).toString() != m_state->email)
            return ScriptedAnswer::json(404, QJsonObject{{QStringLiteral("success"), false},
                                                         {QStringLiteral("message"),
                                                          QStringLiteral("Aucun compte trouvé pour cet email")}});
        // With two establishments, a first request without "instance_id" gets the list, and a
        // second one that carries it goes on to the code. With none or one, the choice is skipped.
        // The id sent is not looked up in the list.
        if (m_state->resetInstances.size() > 1 && !body.contains(QStringLiteral("instance_id")))
            return ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("success"), true},
                                                         {QStringLiteral("requires_instance_selection"), true},
                                                         {QStringLiteral("instances"), m_state->resetInstances}});
        QJsonObject answer{{QStringLiteral("success"), true},
                           {QStringLiteral("message"), QStringLiteral("Un code a été envoyé à votre adresse email")}};
        // The ids are sent back as they came, and only if they came, so a client can carry them to
        // the next step.
        if (body.contains(QStringLiteral("instance_id")))
            answer.insert(QStringLiteral("instance_id"), body.value(QStringLiteral("instance_id")));
        if (body.contains(QStringLiteral("utilisateur_id")))
            answer.insert(QStringLiteral("utilisateur_id"), body.value(QStringLiteral("utilisateur_id")));
        return ScriptedAnswer::json(200, answer);
    });

    b.on(QStringLiteral("POST"), QStringLiteral("/auth/verify-otp"), [this](const RecordedRequest &r) {
        const QJsonObject body = r.json().toObject();
        // Compares with `resetCode`, not with the two-factor `otp`. A match does not use the code
        // up: the same one is needed again for "/auth/reset-password".
        if (body.value(QStringLiteral("otp")).toString() != m_state->resetCode)
            return ScriptedAnswer::json(400, QJsonObject{{QStringLiteral("success"), false},
                                                         {QStringLiteral("message"),
                                                          QStringLiteral("Code OTP invalide ou expiré")}});
        QJsonObject answer{{QStringLiteral("success"), true}, {QStringLiteral("message"), QStringLiteral("Code OTP valide")}};
        for (const char *key : {"instance_id", "utilisateur_id"}) {
            if (body.contains(QLatin1String(key)))
                answer.insert(QLatin1String(key), body.value(QLatin1String(key)));
        }
        return ScriptedAnswer::json(200, answer);
    });

    b.on(QStringLiteral("POST"), QStringLiteral("/auth/reset-password"), [this](const RecordedRequest &r) {
        const QJsonObject body = r.json().toObject();
        // The reset code arrives under "token" here, not under "otp" as in the step before.
        if (body.value(QStringLiteral("token")).toString() != m_state->resetCode)
            return ScriptedAnswer::json(400, QJsonObject{{QStringLiteral("success"), false},
                                                         {QStringLiteral("message"), QStringLiteral("Invalid token")}});
        // Sign-in compares with this field, so from now on the new password works and the old one
        // gets 401.
        m_state->password = body.value(QStringLiteral("password")).toString();
        return ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("success"), true},
                                                     {QStringLiteral("message"),
                                                      QStringLiteral("Mot de passe réinitialisé avec succès")}});
    });

    b.on(QStringLiteral("POST"), QStringLiteral("/auth/resend-2fa"),
         ScriptedAnswer::json(200, Envelope().success(true).message(QStringLiteral("Nouveau code envoyé"))));

    // Registered without `guarded`, so `blockedCode` and `delayMs` have no effect on a refresh.
    b.on(QStringLiteral("POST"), QStringLiteral("/auth/refresh"), [this](const RecordedRequest &r) {
        // Must come before `issueToken`, which replaces the token being compared. Two refreshes
        // with the same token therefore give 200, then 401.
        if (!authorised(r))
            return unauthenticated();
        return ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("access_token"), issueToken()},
                                                     {QStringLiteral("token_type"), QStringLiteral("bearer")}});
    });

    // Wraps a handler with the checks the signed-in routes share. The inner lambda copies
    // `answer`, because the parameter is gone once `guarded` returns while the route is called
    // later.
    const auto guarded = [this](std::function<ScriptedAnswer(const RecordedRequest &)> answer) {
        return [this, answer](const RecordedRequest &r) {
            // Tested before the token, so a blocked account gets 403 even with a stale bearer. A
            // request without the header falls through to the 401 below.
            if (!m_state->blockedCode.isEmpty() && !r.header("authorization").isEmpty()) {
                return ScriptedAnswer::json(403, QJsonObject{{QStringLiteral("success"), false},
                                                             {QStringLiteral("error"), m_state->blockedCode},
                                                             {QStringLiteral("message"), QStringLiteral("Compte bloqué")}});
            }
            if (!authorised(r))
                return unauthenticated();
            // The handler runs first and the delay is put on its answer: a profile change is
            // already stored while the client still waits.
            ScriptedAnswer a = answer(r);
            return a.withDelay(m_state->delayMs);
        };
    };

    b.on(QStringLiteral("GET"), QStringLiteral("/auth/me"), guarded([this](const RecordedRequest &) {
             return ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("success"), true},
                                                          {QStringLiteral("user"), m_state->user}});
         }));

    b.on(QStringLiteral("PUT"), QStringLiteral("/auth/me"), guarded([this](const RecordedRequest &r) {
             const QJsonObject body = r.json().toObject();
             // Merges instead of replacing: {"nom": "Bah"} changes the name and keeps every other
             // field. Unknown keys are added, and values are stored as sent.
             for (auto it = body.constBegin(); it != body.constEnd(); ++it)
                 m_state->user.insert(it.key(), it.value());
             return ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("success"), true},
                                                          {QStringLiteral("user"), m_state->user}});
         }));

    b.on(QStringLiteral("POST"), QStringLiteral("/auth/me/photo"), guarded([this](const RecordedRequest &) {
             // The uploaded content is not read; a fixed path, different from the sample user's,
             // shows that the change took place.
             m_state->user.insert(QStringLiteral("photo"), QStringLiteral("photos/new.jpg"));
             return ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("success"), true},
                                                          {QStringLiteral("user"), m_state->user}});
         }));

    b.on(QStringLiteral("DELETE"), QStringLiteral("/auth/me/photo"), guarded([this](const RecordedRequest &) {
             // The key stays in the user with a null value, so a client has to handle null and not
             // just an absent photo.
             m_state->user.insert(QStringLiteral("photo"), QJsonValue::Null);
             return ScriptedAnswer::json(200, QJsonObject{{QStringLiteral("success"), true},
                                                          {QStringLiteral("user"), m_state->user}});
         }));

    b.on(QStringLiteral("PUT"), QStringLiteral("/auth/me/password"), guarded([this](const RecordedRequest &r) {
             // A wrong current password is answered 422, which a client can tell from the 401 of a
             // lost session.
             if (r.json().toObject().value(QStringLiteral("ancien_mot_passe")).toString() != m_state->password) {
                 return ScriptedAnswer::json(422, Envelope().success(false).message(
                                                      QStringLiteral("Mot de passe actuel incorrect")));
             }
             return ScriptedAnswer::json(200, Envelope().success(true).message(QStringLiteral("Mot de passe modifié")));
         }));

    b.on(QStringLiteral("GET"), QStringLiteral("/auth/me/permissions"), guarded([this](const RecordedRequest &) {
             return ScriptedAnswer::json(
                 200, Envelope().success(true).data(
                          QJsonObject{{QStringLiteral("full_access"), m_state->fullAccess},
                                      {QStringLiteral("permissions"), QJsonArray::fromStringList(m_state->permissions)}}));
         }));

    b.on(QStringLiteral("POST"), QStringLiteral("/auth/heartbeat"), guarded([](const RecordedRequest &) {
             return ScriptedAnswer::json(200, Envelope().success(true));
         }));

    b.on(QStringLiteral("POST"), QStringLiteral("/auth/logout"), guarded([](const RecordedRequest &) {
             return ScriptedAnswer::json(200, Envelope().success(true).message(QStringLiteral("Déconnecté")));
         }));
}

// The valid token is untouched, so a refresh after this 401 can still succeed. After
// `revokeToken`, a refresh with the old token fails as well.
void SessionRoutes::unauthorisedOnce(const QString &method, const QString &route)
{
    m_backend.enqueue(method, route, unauthenticated());
}

void SessionRoutes::dropNext(const QString &method, const QString &route)
{
    m_backend.enqueue(method, route, ScriptedAnswer::dropped());
}

// Issuing makes the former token invalid at once. `issued` counts sign-ins, refreshes and direct
// calls alike, so a test can see how many tokens were made.
QString SessionRoutes::issueToken()
{
    ++m_state->issued;
    m_state->validToken = makeJwtExpiringIn(m_state->tokenLifetimeSecs);
    return m_state->validToken;
}

// An empty string stands for no valid token; `authorised` refuses all requests until the next
// `issueToken`.
void SessionRoutes::revokeToken()
{
    m_state->validToken.clear();
}

// Compares the whole header, including the exact "Bearer " prefix. "exp" is not read: with a
// negative lifetime the client sees an expired token that is still accepted here. The empty test
// matters after `revokeToken`, when a bare "Bearer " would otherwise match.
bool SessionRoutes::authorised(const RecordedRequest &request) const
{
    return !m_state->validToken.isEmpty()
           && request.header("authorization") == "Bearer " + m_state->validToken.toLatin1();
}

// Has a side effect: building the answer issues a new token. Call it only once the credentials or
// the code have been accepted, or a refused attempt would end the current session. "expires_in"
// and the token's "exp" come from the same lifetime.
ScriptedAnswer SessionRoutes::signedIn(const QString &message)
{
    QJsonObject answer{{QStringLiteral("success"), true},
                       {QStringLiteral("access_token"), issueToken()},
                       {QStringLiteral("token_type"), QStringLiteral("bearer")},
                       {QStringLiteral("expires_in"), m_state->tokenLifetimeSecs},
                       {QStringLiteral("user"), m_state->user}};
    if (!message.isEmpty())
        answer.insert(QStringLiteral("message"), message);
    return ScriptedAnswer::json(200, answer);
}

} // namespace testsupport
