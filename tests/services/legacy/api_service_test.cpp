// The legacy REST client of the password-recovery calls, against the fake
// back end: one French message per failure, "/login" on a 401, normalised
// bodies, and the bearer token taken from the session's secure storage.
#include "tests/services/session_fixture.h"

#include "tests/support/test_registry.h"

#include "app/services/api/api_exception.h"
#include "app/services/api/api_service.h"
#include "app/legacy/cache/preferences_store.h"
#include "app/services/http/http_error.h"
#include "app/services/http/http_request.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

using namespace app;

namespace {

// Most status rows share this body, so their expected texts differ only in the prefix chosen for
// the status.
const QByteArray kMessageBody = "{\"success\":false,\"message\":\"Adresse inconnue\"}";
const QByteArray kErrorOnlyBody = "{\"error\":\"Jeton expiré\"}";
// The "message" here sits inside a list element, not at the top level, so it must not be picked
// up: the row using it expects the general "Une erreur est survenue".
const QByteArray kListBody = "[{\"message\":\"ignoré\"}]";
// Fields out of alphabetical order: the messages follow the body.
const QByteArray kValidationBody = "{\"message\":\"Données invalides\",\"errors\":{\"telephone\":[\"Numéro trop court\","
                                   "\"Numéro invalide\"],\"email\":\"Adresse déjà prise\"}}";

// The address at the end is the local base URL joined to the "/auth/login" path that
// failuresWithoutAnswer() passes; changing either one means changing this text.
const QString kConfigurationMessage = QStringLiteral(
    "Erreur de configuration: L'URL utilise \"localhost\" qui ne fonctionne pas sur mobile. Utilisez l'adresse IP "
    "de votre machine (ex: http://192.168.x.x:8000/api). URL actuelle: http://127.0.0.1:8000/api/auth/login");

struct PostOutcome {
    bool ok = false;
    QJsonValue data;
    QString message;
    QString text;
};

// The path is taken by value so that the coroutine frame owns its copy across the co_await. The
// service is only referenced and must outlive the task, which holds here because callers block in
// waitFor().
QCoro::Task<PostOutcome> postTo(ApiService &api, QString path)
{
    PostOutcome out;
    QJsonObject body;
    body.insert(QLatin1String("email"), QLatin1String("awa@ecole.gn"));
    try {
        const ApiResponse response = co_await api.post(path, body);
        out.ok = true;
        out.data = response.data;
    } catch (const ApiException &e) {
        out.message = e.message();
        out.text = e.toString();
    } catch (const std::exception &e) {
        // An exception of another type leaves text empty, so the comparison with "Exception: ..."
        // in errorMessages() fails even if the message happens to match.
        out.message = QString::fromUtf8(e.what());
    }
    co_return out;
}

} // namespace


// Qt Test runs each test slot once per row of its _data slot, with init() and cleanup() around
// every row. Rows therefore start with a new fixture and an empty navigation list, and can be
// reordered or run alone.
class ApiServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<sessiontest::SessionFixture> m_fx;
    std::unique_ptr<ApiService> m_api;
    QStringList m_navigations;

    // The returned pointer stays owned by m_api and is valid until the next makeApi() call or
    // cleanup(). onInit() is awaited first, so a test never posts through a service that is still
    // initialising.
    ApiService *makeApi(std::function<TokenSource *()> session)
    {
        ApiService::Options o;
        o.baseUrl = m_fx->backend.apiBaseUrl();
        o.session = std::move(session);
        // Routes are recorded instead of followed, which lets a test check both how many
        // navigations happened and where they led.
        o.navigateReplacingAll = [this](const QString &route) { m_navigations << route; };
        m_api = std::make_unique<ApiService>(o);
        QCoro::waitFor(m_api->onInit());
        return m_api.get();
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<sessiontest::SessionFixture>();
        m_navigations.clear();
    }

    void cleanup()
    {
        // This entry lives in the shared store, not in the fixture, so it would outlast the row.
        // Qt Test calls cleanup() after a failed check too, which makes this the right place to
        // remove it.
        PreferencesStore::shared()->remove(QStringLiteral("token"));
        // The service goes before the fixture because it works against the fixture's back end and
        // may hold a callback with a session pointer obtained from it.
        m_api.reset();
        m_fx.reset();
    }

    void errorMessages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("navigations");
        QTest::newRow("400") << "/auth/forgot-password" << 400 << kMessageBody << "Requête invalide: Adresse inconnue" << 0;
        // One 401 answer gives one "/login" here but two in the next row, whose path is not
        // public. The counts are exact, so a change in how often the service navigates shows up.
        QTest::newRow("401 on a public path") << "/auth/reset-password" << 401 << kMessageBody
                                              << "Non autorisé: Adresse inconnue" << 1;
        QTest::newRow("401 elsewhere") << "/profil/mot-de-passe" << 401 << kMessageBody
                                       << "Non autorisé: Adresse inconnue" << 2;
        QTest::newRow("403") << "/auth/verify-otp" << 403 << kMessageBody << "Accès refusé: Adresse inconnue" << 0;
        QTest::newRow("404") << "/auth/verify-otp" << 404 << kMessageBody << "Ressource non trouvée: Adresse inconnue"
                             << 0;
        // 409 has no wording of its own: the number itself goes into the prefix.
        QTest::newRow("409") << "/auth/verify-otp" << 409 << kMessageBody << "Erreur 409: Adresse inconnue" << 0;
        // Field errors replace the body's "message" entirely and are joined by line breaks. A
        // field may hold a list or a single string. "telephone" comes first as in the body; a
        // key-sorted container such as QJsonObject would put "email" first.
        QTest::newRow("422 with field errors") << "/auth/reset-password" << 422 << kValidationBody
                                               << "Numéro trop court\nNuméro invalide\nAdresse déjà prise" << 0;
        QTest::newRow("422 without field errors") << "/auth/reset-password" << 422 << kMessageBody
                                                  << "Erreur de validation: Adresse inconnue" << 0;
        QTest::newRow("500") << "/auth/forgot-password" << 500 << kMessageBody << "Erreur serveur: Adresse inconnue" << 0;
        QTest::newRow("error entry without message") << "/auth/forgot-password" << 400 << kErrorOnlyBody
                                                     << "Requête invalide: Jeton expiré" << 0;
        QTest::newRow("body that is not a map") << "/auth/forgot-password" << 409 << kListBody
                                                << "Erreur 409: Une erreur est survenue" << 0;
    }
    void errorMessages()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(int, navigations);
        // The body is sent as raw bytes, since rebuilding it from a QJsonObject would sort the
        // keys and lose the field order that the 422 row checks.
        m_fx->backend.on(QStringLiteral("POST"), path, testsupport::ScriptedAnswer::raw(status, body, "application/json"));
        ApiService *api = makeApi([]() -> TokenSource * { return nullptr; });
        const PostOutcome out = QCoro::waitFor(postTo(*api, path));
        QVERIFY(!out.ok);
        QCOMPARE(out.message, expected);
        QCOMPARE(out.text, QStringLiteral("Exception: ") + expected);
        // Builds a list of that many "/login" entries; 0 gives an empty list, so the same line
        // also proves that no navigation took place.
        QCOMPARE(m_navigations, QStringList(navigations, QStringLiteral("/login")));
        // Exactly one request means a failed call is not repeated.
        QCOMPARE(m_fx->backend.count(QStringLiteral("POST"), path), 1);
    }

    void failuresWithoutAnswer_data()
    {
        QTest::addColumn<HttpError::Kind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("expected");
        const QString local = QStringLiteral("http://127.0.0.1:8000/api");
        const QString remote = QStringLiteral("https://ecole.example/api");
        QTest::newRow("connect time-out") << HttpError::Kind::ConnectionTimeout << QString() << remote
                                          << "Timeout: Vérifiez votre connexion Internet";
        QTest::newRow("receive time-out") << HttpError::Kind::ReceiveTimeout << QString() << remote
                                          << "Timeout: Vérifiez votre connexion Internet";
        QTest::newRow("connection error") << HttpError::Kind::ConnectionError << "refused" << remote
                                          << "Erreur de connexion: Vérifiez votre connexion Internet";
        // Same error text as the row above, but an unclassified kind with a local base URL: the
        // configuration advice is given and "refused" is dropped.
        QTest::newRow("unclassified, local address") << HttpError::Kind::Unknown << "refused" << local
                                                     << kConfigurationMessage;
        QTest::newRow("unclassified, remote address")
            << HttpError::Kind::Unknown << "Host unreachable" << remote
            << "Erreur de connexion: Impossible de joindre le serveur. Vérifiez que le serveur est démarré et "
               "accessible. URL: https://ecole.example/api/auth/login. Erreur: Host unreachable";
        // An empty error text is replaced by "Erreur inconnue" at the end of the sentence, where
        // the previous row shows the text itself.
        QTest::newRow("unclassified, no message")
            << HttpError::Kind::Unknown << QString() << remote
            << "Erreur de connexion: Impossible de joindre le serveur. Vérifiez que le serveur est démarré et "
               "accessible. URL: https://ecole.example/api/auth/login. Erreur: Erreur inconnue";
        // With no text the kind's name is shown, "Type: cancel"; the next row shows that a text,
        // when present, takes its place.
        QTest::newRow("cancelled, no message") << HttpError::Kind::Cancelled << QString() << remote
                                               << "Erreur inconnue: Type: cancel";
        QTest::newRow("bad certificate") << HttpError::Kind::BadCertificate << "certificat refusé" << remote
                                         << "Erreur inconnue: certificat refusé";
    }
    void failuresWithoutAnswer()
    {
        QFETCH(HttpError::Kind, kind);
        QFETCH(QString, message);
        QFETCH(QString, baseUrl);
        QFETCH(QString, expected);
        ApiService::Options o;
        o.baseUrl = baseUrl;
        // handleError() is called directly, with no onInit(), session or navigation callback, so
        // these rows depend only on the base URL, the request and the error.
        ApiService api(o);
        HttpError error;
        error.kind = kind;
        error.message = message;
        QCOMPARE(api.handleError(HttpRequest::post(QStringLiteral("/auth/login"), QJsonObject()), error), expected);
    }

    // The bearer token is the session's, read from secure storage; the
    // "token" of the plain preferences is never sent.
    void bearerTokenComesFromSecureStorage_data()
    {
        QTest::addColumn<bool>("throughSession");
        QTest::addColumn<QString>("secureToken");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("session's token") << true << "secure-token" << "/profil" << QByteArray("Bearer secure-token");
        // Without a session the token still arrives, read from the secure storage entry
        // "jwt_token".
        QTest::newRow("secure store read directly") << false << "secure-token" << "/profil"
                                                    << QByteArray("Bearer secure-token");
        QTest::newRow("no session token, plain one ignored") << true << QString() << "/profil" << QByteArray();
        QTest::newRow("public path carries none") << true << "secure-token" << "/auth/forgot-password" << QByteArray();
        // "/auth/login/otp" is not itself a listed public path but contains one, and that is
        // enough to leave the token out. A protected route whose path contains a public one would
        // be sent without a token as well.
        QTest::newRow("path containing a public one") << true << "secure-token" << "/auth/login/otp" << QByteArray();
    }
    void bearerTokenComesFromSecureStorage()
    {
        QFETCH(bool, throughSession);
        QFETCH(QString, secureToken);
        QFETCH(QString, path);
        QFETCH(QByteArray, authorization);
        // Planted in every row, so any fallback to the preferences would show up as "Bearer
        // plain-token".
        PreferencesStore::shared()->setString(QStringLiteral("token"), QStringLiteral("plain-token"));
        // An empty token leaves the key absent instead of storing an empty value.
        if (!secureToken.isEmpty())
            m_fx->storage.values.insert(QStringLiteral("jwt_token"), secureToken);
        JwtApiService *session = m_fx->make();
        // A top-level list with a nested list, and a second element lacking "instances": the data
        // must come back equal to what was sent, with nothing added or flattened.
        const QJsonArray list{QJsonObject{{QStringLiteral("id"), 1},
                                          {QStringLiteral("instances"),
                                           QJsonArray{QJsonObject{{QStringLiteral("nom"), QStringLiteral("École A")}}}}},
                              QJsonObject{{QStringLiteral("id"), 2}}};
        m_fx->backend.on(QStringLiteral("POST"), path, testsupport::ScriptedAnswer::json(200, list));
        ApiService *api = makeApi([throughSession, session]() -> TokenSource * {
            return throughSession ? static_cast<TokenSource *>(session) : nullptr;
        });
        const PostOutcome out = QCoro::waitFor(postTo(*api, path));
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.data, QJsonValue(list));
        const auto requests = m_fx->backend.requestsTo(QStringLiteral("POST"), path);
        // The size is checked before first() is used, as QCOMPARE leaves the function on a
        // mismatch and first() needs a non-empty list.
        QCOMPARE(requests.size(), 1);
        // An empty expected value stands for a request without the header.
        QCOMPARE(requests.first().header("Authorization"), authorization);
        QCOMPARE(requests.first().header("Content-Type"), QByteArray("application/json"));
        QVERIFY(m_navigations.isEmpty());
    }
};

// The class is declared in a .cpp file, so the moc output for Q_OBJECT has to be included below
// it.
TAVELO_TEST(ApiServiceTest)
#include "api_service_test.moc"
