#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

#include <functional>

namespace engine {
class Messenger;
}

namespace app {

class HttpClient;
class SecureStorage;
class TokenSource;
struct HttpError;
struct HttpRequest;

struct ApiResponse {
    int status = 0;
    QJsonValue data;
};

// The small REST client of the password-recovery calls: bearer token from
// the session's secure storage on non-public paths, normalised bodies, after
// a 401 the session's shared refresh and one replay (without a session,
// "/login"), and one French message per failure (thrown as ApiException).
class ApiService : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Empty: the build's base URL.
        QString baseUrl;
        // The session; unset: the registry's session service. Without one,
        // the token is read from the secure store directly.
        std::function<TokenSource *()> session;
        engine::Messenger *messenger = nullptr;
        // Unset: the running router.
        std::function<void(const QString &route)> navigateReplacingAll;
    };

    explicit ApiService(QObject *parent = nullptr);
    explicit ApiService(Options options, QObject *parent = nullptr);
    ~ApiService() override;

    QString baseUrl() const { return m_options.baseUrl; }
    // Builds the client; later calls do nothing.
    QCoro::Task<void> onInit();
    QCoro::Task<ApiResponse> post(QString path, QJsonObject data);

    static bool isPublicPath(const QString &path);
    static QJsonValue normalizeResponseData(const QJsonValue &value);
    // The message for one client failure.
    QString handleError(const HttpRequest &request, const HttpError &error);

    // Called by the client's hooks.
    QCoro::Task<QString> bearerToken();
    // The session; none when unset and none is registered.
    TokenSource *session() const;
    HttpClient *client() const { return m_client; }
    void navigateToLogin();

private:
    Options m_options;
    HttpClient *m_client = nullptr;
    SecureStorage *m_storage = nullptr;
};

} // namespace app
