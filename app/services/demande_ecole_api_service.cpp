/*
 * Posts a filled-in form as one JSON request and folds the outcome into a QVariantMap. The
 * constructor sets up a single HttpClient, and each submission goes through it. Outcomes are
 * sorted in a fixed order: a 2xx with a JSON object, a 2xx with anything else, an error that
 * carries a JSON object, an error without one, then an exception. Only the first is passed on
 * untouched; the others build a map with `success` false and a message.
 */
#include "app/services/demande_ecole_api_service.h"

#include "app/services/http/http_client.h"
#include "app/services/http/http_error.h"
#include "app/services/http/http_interceptor.h"
#include "app/services/http/http_request.h"

#include <QJsonObject>

namespace app {

DemandeEcoleApiService::DemandeEcoleApiService(QString baseUrl, QObject *parent)
    : QObject(parent)
{
    HttpClientOptions options;
    options.baseUrl = baseUrl.isEmpty() ? defaultApiBaseUrl() : baseUrl;
    options.connectTimeout = std::chrono::seconds(15);
    options.receiveTimeout = std::chrono::seconds(15);
    options.defaultHeaders = {{"Accept", "application/json"}};
    // The defaulted destructor frees nothing itself: the client gets this service as parent and
    // goes with it through Qt's object tree.
    m_client = new HttpClient(options, this);
}

DemandeEcoleApiService::~DemandeEcoleApiService() = default;

// The strings are taken by value so the coroutine frame holds its own copies while the send is
// awaited.
QCoro::Task<QVariantMap> DemandeEcoleApiService::submitSchoolRequest(QString address, QString contactName,
                                                                     QString email, QString message, QString phone,
                                                                     QString role, QString schoolName,
                                                                     QString students)
{
    try {
        // These four keys are sent even when blank, as "", and no check is made here.
        QJsonObject body{{QStringLiteral("name"), contactName.trimmed()},
                         {QStringLiteral("email"), email.trimmed()},
                         {QStringLiteral("phone"), phone.trimmed()},
                         {QStringLiteral("school"), schoolName.trimmed()}};
        // A key whose value is only spaces is left out altogether: " 120 " is sent as "120", "   "
        // is not sent.
        const auto optional = [&body](const char *key, const QString &value) {
            if (!value.trimmed().isEmpty())
                body.insert(QLatin1String(key), value.trimmed());
        };
        optional("address", address);
        optional("students", students);
        optional("role", role);
        optional("message", message);

        const HttpResult result = co_await m_client->send(HttpRequest::post(QStringLiteral("/demandes-ecole/app"), body));
        if (result.ok()) {
            const HttpResponse &response = result.response();
            if (response.data.isObject())
                co_return response.data.toObject().toVariantMap();
            // A page from a proxy or a portal answers 2xx too: the request
            // did not reach the back end.
            co_return QVariantMap{{QStringLiteral("success"), false},
                                  {QStringLiteral("message"),
                                   QStringLiteral("Réponse inattendue du serveur lors de l'envoi de la demande.")}};
        }
        const HttpError &error = result.error();
        if (error.response && error.response->data.isObject()) {
            const QJsonObject answer = error.response->data.toObject();
            const QJsonValue m = answer.value(QStringLiteral("message"));
            // `message` may be any JSON scalar, so 42 becomes "42". The `errors` key is present
            // even when the answer has none, with an invalid QVariant, so test the value and not
            // the key.
            QVariantMap out{{QStringLiteral("success"), false},
                            {QStringLiteral("message"),
                             m.isUndefined() || m.isNull() ? QStringLiteral("Erreur lors de l'envoi de la demande.")
                                                           : m.toVariant().toString()},
                            {QStringLiteral("errors"), answer.value(QStringLiteral("errors")).toVariant()}};
            co_return out;
        }
        // No JSON object came with the error, so the HTTP layer's own text is used when there is
        // one.
        QString description = error.message;
        if (description.isEmpty())
            description = QStringLiteral("Erreur réseau lors de l'envoi de la demande.");
        co_return QVariantMap{{QStringLiteral("success"), false}, {QStringLiteral("message"), description}};
    } catch (const std::exception &e) {
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), QStringLiteral("Erreur inattendue: ") + QString::fromUtf8(e.what())}};
    }
}

} // namespace app
