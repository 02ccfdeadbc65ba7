#pragma once

#include "tests/support/fake_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

// A token shaped like the back end's: three base64url parts, the payload
// carrying "exp" (seconds since the epoch) and a serial number so that every
// token differs.
QString makeJwt(qint64 expiresAtSecs);
// A token that expires `seconds` from now (negative: already expired).
QString makeJwtExpiringIn(qint64 seconds);

// The session resources of the fake back end: sign-in and its variants,
// two-factor verification, refresh, the signed-in user, permissions,
// heartbeat, logout, profile and photo changes, password change. The back
// end keeps one valid token: requests that need a bearer answer 401 with any
// other, a refresh with the current token issues a new one.
class SessionRoutes {
public:
    enum class LoginAnswer { SignedIn, InstanceSelection, TwoFactor, MissingToken, MissingUser, PasswordChange };

    struct State {
        QString email = QStringLiteral("awa.diallo@ecole.gn");
        QString telephone = QStringLiteral("622000111");
        QString password = QStringLiteral("s3cret-Pass");
        QString otp = QStringLiteral("482913");
        QString validToken;
        qint64 tokenLifetimeSecs = 3600;
        QJsonObject user;
        QStringList permissions{QStringLiteral("afficher_eleve"), QStringLiteral("créer_eleve")};
        bool fullAccess = false;
        LoginAnswer loginAnswer = LoginAnswer::SignedIn;
        // Answers 403 {"error": code} to every request with a bearer when set.
        QString blockedCode;
        // Second factor offered with a sign-in, and whether its success
        // still asks for a password change.
        QStringList twoFaMethods;
        bool twoFaRequiresPasswordChange = false;
        // Password recovery: the reset code and the account's establishments
        // (more than one: the first request asks for a choice).
        QString resetCode = QStringLiteral("731542");
        QJsonArray resetInstances;
        int issued = 0;
        int delayMs = 0;
    };

    explicit SessionRoutes(FakeBackend &backend);

    State &state() { return *m_state; }
    QString validToken() const { return m_state->validToken; }
    // Makes a new valid token, as a sign-in does.
    QString issueToken();
    // The back end forgets the current token: the next request gets 401.
    void revokeToken();

    // The next request to the route is answered 401, the later ones as usual.
    void unauthorisedOnce(const QString &method, const QString &route);
    // The next request to the route gets no answer: the connection closes.
    void dropNext(const QString &method, const QString &route);
    // Every answer of the session routes comes `ms` late (0: on time).
    void slowDown(int ms) { m_state->delayMs = ms; }

    static QJsonObject sampleUser(qint64 id = 7, const QString &roleName = QStringLiteral("admin"));

private:
    bool authorised(const RecordedRequest &request) const;
    ScriptedAnswer signedIn(const QString &message = {});

    FakeBackend &m_backend;
    std::shared_ptr<State> m_state;
};

} // namespace testsupport
