#include "password_recovery_client.h"

#include "app/services/http/http_client.h"
#include "app/modules/auth/services/recovery_error.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace app {

namespace {

bool exactlyTrue(const QJsonValue &v)
{
    return v.isBool() && v.toBool();
}

QString textOr(const QJsonObject &o, const char *key, const QString &fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() && !v.toString().isEmpty() ? v.toString() : fallback;
}

QJsonObject withIds(QJsonObject body, std::optional<qint64> instanceId, std::optional<qint64> utilisateurId)
{
    if (instanceId)
        body.insert(QStringLiteral("instance_id"), *instanceId);
    if (utilisateurId)
        body.insert(QStringLiteral("utilisateur_id"), *utilisateurId);
    return body;
}

QString errorText(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const RecoveryError *>(&e))
        return api->toString();
    return QString::fromUtf8(e.what());
}

} // namespace

PasswordRecoveryClient::PasswordRecoveryClient(QString baseUrl)
    : m_baseUrl(baseUrl.isEmpty() ? defaultApiBaseUrl() : baseUrl)
{
}

PasswordRecoveryClient::~PasswordRecoveryClient()
{
    delete m_network;
}

QCoro::Task<PasswordRecoveryClient::Response> PasswordRecoveryClient::post(QString path, QJsonObject body)
{
    if (!m_network)
        m_network = new QNetworkAccessManager;
    QNetworkRequest request(QUrl(m_baseUrl + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    co_await qCoro(reply).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorString = reply->errorString();
    const QJsonObject data = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    if (status >= 200 && status < 300)
        co_return Response{status, data};
    if (status == 0) {
        if (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError)
            throw RecoveryError(QStringLiteral("Timeout: Vérifiez votre connexion Internet"));
        if (error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError
            || error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::NetworkSessionFailedError)
            throw RecoveryError(QStringLiteral("Erreur de connexion: Vérifiez votre connexion Internet"));
        throw RecoveryError(QStringLiteral("Erreur inconnue: ") + errorString);
    }
    QString m = data.value(QStringLiteral("message")).toString();
    if (m.isEmpty())
        m = data.value(QStringLiteral("error")).toString();
    if (m.isEmpty())
        m = QStringLiteral("Une erreur est survenue");
    switch (status) {
    case 400:
        throw RecoveryError(QStringLiteral("Requête invalide: ") + m);
    case 401:
        throw RecoveryError(QStringLiteral("Non autorisé: ") + m);
    case 403:
        throw RecoveryError(QStringLiteral("Accès refusé: ") + m);
    case 404:
        throw RecoveryError(QStringLiteral("Ressource non trouvée: ") + m);
    case 422: {
        QStringList lines;
        const QJsonObject errors = data.value(QStringLiteral("errors")).toObject();
        for (auto it = errors.begin(); it != errors.end(); ++it) {
            if (it.value().isArray()) {
                for (const QJsonValue &v : it.value().toArray())
                    lines << v.toString();
            } else {
                lines << it.value().toString();
            }
        }
        throw RecoveryError(lines.isEmpty() ? QStringLiteral("Erreur de validation: ") + m
                                            : lines.join(QLatin1Char('\n')));
    }
    case 500:
        throw RecoveryError(QStringLiteral("Erreur serveur: ") + m);
    default:
        throw RecoveryError(QStringLiteral("Erreur %1: ").arg(status) + m);
    }
}

QString PasswordRecoveryClient::cleanResetError(const QString &text)
{
    static const QStringList prefixes{QStringLiteral("Exception:"), QStringLiteral("Accès refusé:"),
                                      QStringLiteral("Non autorisé:"), QStringLiteral("Ressource non trouvée:"),
                                      QStringLiteral("Requête invalide:"),
                                      QStringLiteral("Erreur lors de la demande de réinitialisation:")};
    QString rest = text;
    for (const QString &prefix : prefixes) {
        if (rest.startsWith(prefix)) {
            rest = rest.mid(prefix.size());
            int i = 0;
            while (i < rest.size() && rest.at(i).isSpace())
                ++i;
            rest = rest.mid(i);
        }
    }
    return rest.trimmed();
}

QCoro::Task<QVariantMap> PasswordRecoveryClient::forgotPassword(QString email, std::optional<qint64> instanceId,
                                                                std::optional<qint64> utilisateurId)
{
    const QString fallback = QStringLiteral("Impossible d'envoyer le code de réinitialisation.");
    QString failure;
    try {
        const QJsonObject body = withIds(QJsonObject{{QStringLiteral("email"), email}}, instanceId, utilisateurId);
        const Response response = co_await post(QStringLiteral("/auth/forgot-password"), body);
        const QJsonObject answer = response.data;
        if (exactlyTrue(answer.value(QStringLiteral("success")))) {
            QVariantMap result{{QStringLiteral("success"), true}};
            if (exactlyTrue(answer.value(QStringLiteral("requires_instance_selection")))) {
                QVariantList instances;
                for (const QJsonValue &entry : answer.value(QStringLiteral("instances")).toArray()) {
                    if (entry.isObject())
                        instances << entry.toObject().toVariantMap();
                }
                result.insert(QStringLiteral("requires_instance_selection"), true);
                result.insert(QStringLiteral("instances"), instances);
                result.insert(QStringLiteral("message"),
                              textOr(answer, "message",
                                     QStringLiteral("Plusieurs établissements correspondent à cet email.")));
                co_return result;
            }
            result.insert(QStringLiteral("message"),
                          textOr(answer, "message", QStringLiteral("Un email de réinitialisation a été envoyé")));
            result.insert(QStringLiteral("utilisateur_id"), answer.value(QStringLiteral("utilisateur_id")).toVariant());
            result.insert(QStringLiteral("instance_id"), answer.value(QStringLiteral("instance_id")).toVariant());
            co_return result;
        }
        throw RecoveryError(textOr(answer, "message", fallback));
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    qDebug().noquote() << QStringLiteral("❌ Erreur forgotPassword: ") + failure;
    const QString cleaned = cleanResetError(failure);
    throw RecoveryError(cleaned.isEmpty() ? fallback : cleaned);
}

QCoro::Task<QVariantMap> PasswordRecoveryClient::verifyResetOtp(QString email, QString otp,
                                                                std::optional<qint64> instanceId,
                                                                std::optional<qint64> utilisateurId)
{
    QString failure;
    try {
        const QJsonObject body = withIds(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("otp"), otp}},
                                         instanceId, utilisateurId);
        const Response response = co_await post(QStringLiteral("/auth/verify-otp"), body);
        const QJsonObject answer = response.data;
        if (response.status == 200 && exactlyTrue(answer.value(QStringLiteral("success")))) {
            co_return QVariantMap{
                {QStringLiteral("success"), true},
                {QStringLiteral("message"), textOr(answer, "message", QStringLiteral("Code OTP valide"))},
                {QStringLiteral("utilisateur_id"), answer.value(QStringLiteral("utilisateur_id")).toVariant()},
                {QStringLiteral("instance_id"), answer.value(QStringLiteral("instance_id")).toVariant()}};
        }
        throw RecoveryError(textOr(answer, "message", QStringLiteral("Code OTP invalide")));
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    qDebug().noquote() << QStringLiteral("❌ Erreur verifyResetOtp: ") + failure;
    const int colon = failure.indexOf(QLatin1Char(':'));
    throw RecoveryError(colon >= 0 ? failure.mid(colon + 1).trimmed() : failure);
}

QCoro::Task<QVariantMap> PasswordRecoveryClient::resetPassword(QString email, QString password, QString confirmation,
                                                               QString token, std::optional<qint64> instanceId,
                                                               std::optional<qint64> utilisateurId)
{
    QString failure;
    try {
        const QJsonObject body = withIds(QJsonObject{{QStringLiteral("email"), email},
                                                     {QStringLiteral("token"), token},
                                                     {QStringLiteral("password"), password},
                                                     {QStringLiteral("password_confirmation"), confirmation}},
                                         instanceId, utilisateurId);
        const Response response = co_await post(QStringLiteral("/auth/reset-password"), body);
        const QJsonObject answer = response.data;
        if (exactlyTrue(answer.value(QStringLiteral("success")))) {
            co_return QVariantMap{{QStringLiteral("success"), true},
                                  {QStringLiteral("message"),
                                   textOr(answer, "message", QStringLiteral("Mot de passe réinitialisé avec succès"))}};
        }
        throw RecoveryError(textOr(answer, "message", QStringLiteral("Erreur lors de la réinitialisation du mot de passe")));
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    qDebug().noquote() << QStringLiteral("❌ Erreur resetPassword: ") + failure;
    throw RecoveryError(QStringLiteral("Erreur lors de la réinitialisation: ") + failure);
}

} // namespace app
