#include "app/services/signature_cachet/signature_cachet_api_service.h"

#include "app/core/service_registry.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/services/http/http_client.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace app {

namespace {

RestPolicy signatureCachetPolicy()
{
    RestPolicy policy;
    policy.connectTimeout = std::chrono::milliseconds(30000);
    policy.receiveTimeout = std::chrono::milliseconds(60000);
    policy.accept = AcceptPolicy::Only2xx;
    policy.onlineGate = RestPolicy::OnlineGate::RemoteApiUsableOrUnknown;
    // A 401 is the back end's answer here, shown as it is.
    policy.refreshOn401 = false;
    return policy;
}

// A body value shown as text ("message" may come as a number).
QString signatureCachetText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isUndefined() || value.isNull())
        return {};
    return value.toVariant().toString();
}

QString signatureCachetMessageOr(const QJsonObject &body, const QString &fallback)
{
    const QString message = signatureCachetText(body.value(QStringLiteral("message")));
    return message.isEmpty() ? fallback : message;
}

} // namespace

SignatureCachetApiService::SignatureCachetApiService(RestContext context, QObject *parent)
    : RestServiceBase(QStringLiteral("SignatureCachetApiService"), signatureCachetPolicy(), std::move(context), parent)
{
}

QCoro::Task<SignatureCachetApiService *> SignatureCachetApiService::onInit()
{
    if (!m_clientMade) {
        client();
        m_clientMade = true;
    }
    co_return this;
}

SignatureCachetApiService &SignatureCachetApiService::ensureRegistered()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    if (SignatureCachetApiService *found = registry.findOrNull<SignatureCachetApiService>())
        return *found;
    return *registry.put<SignatureCachetApiService>(std::make_unique<SignatureCachetApiService>());
}

QVariantMap SignatureCachetApiService::failureOfError(const HttpError &error)
{
    QVariantMap result{{QStringLiteral("success"), false}};
    result.insert(QStringLiteral("status_code"), error.response ? QVariant(error.response->status) : QVariant());
    if (error.response && error.response->isObject()) {
        const QJsonObject body = error.response->object();
        const QJsonObject errors = body.value(QStringLiteral("errors")).toObject();
        if (!errors.isEmpty()) {
            const QJsonArray first = errors.begin().value().toArray();
            const QString text = first.isEmpty() ? QString() : signatureCachetText(first.first());
            result.insert(QStringLiteral("message"), text.isEmpty() ? QStringLiteral("Erreur de validation") : text);
            result.insert(QStringLiteral("errors"), errors.toVariantMap());
            return result;
        }
        if (body.contains(QStringLiteral("message"))) {
            result.insert(QStringLiteral("message"), signatureCachetText(body.value(QStringLiteral("message"))));
            return result;
        }
    }
    QString described = error.message;
    if (described.isEmpty())
        described = error.underlying;
    result.insert(QStringLiteral("message"), described.isEmpty() ? QStringLiteral("Erreur de connexion") : described);
    return result;
}

QCoro::Task<QVariantMap> SignatureCachetApiService::getAll(int page, int perPage, QString typeSignature, QString search)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    query.addQueryItem(QStringLiteral("per_page"), QString::number(perPage));
    if (!search.isEmpty())
        query.addQueryItem(QStringLiteral("search"), search);
    if (!typeSignature.isEmpty())
        query.addQueryItem(QStringLiteral("type_signature"), typeSignature);
    co_return co_await listPage(std::move(query), page, perPage);
}

QCoro::Task<QVariantMap> SignatureCachetApiService::listPage(QUrlQuery query, int page, int perPage)
{
    HttpRequest request = HttpRequest::get(kResource, query);
    request.withAccept(AcceptPolicy::Only2xx);
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok())
        co_return failureOfError(result.error());
    const HttpResponse &response = result.response();
    const QJsonObject body = response.object();
    if (response.status != 200 || !body.value(QStringLiteral("success")).toBool()) {
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), signatureCachetMessageOr(body, QStringLiteral("Erreur"))}};
    }
    auto intOr = [&body](const char *key, int fallback) {
        const QJsonValue value = body.value(QLatin1String(key));
        return value.isUndefined() || value.isNull() ? fallback : value.toVariant().toInt();
    };
    co_return QVariantMap{{QStringLiteral("success"), true},
                          {QStringLiteral("data"), body.value(QStringLiteral("data")).toVariant()},
                          {QStringLiteral("types"), body.value(QStringLiteral("types")).toVariant()},
                          {QStringLiteral("current_page"), intOr("current_page", page)},
                          {QStringLiteral("last_page"), intOr("last_page", 1)},
                          {QStringLiteral("per_page"), intOr("per_page", perPage)},
                          {QStringLiteral("total"), intOr("total", 0)}};
}

QCoro::Task<std::optional<SignatureCachet>> SignatureCachetApiService::getLatestForType()
{
    try {
        // The newest first: without an order the back end's own order would
        // choose an older signatory for the receipts.
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("page"), QStringLiteral("1"));
        query.addQueryItem(QStringLiteral("per_page"), QStringLiteral("1"));
        query.addQueryItem(QStringLiteral("type_signature"), kReceiptType);
        query.addQueryItem(QStringLiteral("sort_field"), QStringLiteral("created_at"));
        query.addQueryItem(QStringLiteral("sort_direction"), QStringLiteral("desc"));
        const QVariantMap result = co_await listPage(std::move(query), 1, 1);
        if (!result.value(QStringLiteral("success")).toBool())
            co_return std::nullopt;
        const QVariant data = result.value(QStringLiteral("data"));
        if (data.typeId() != QMetaType::QVariantList)
            co_return std::nullopt;
        const QVariantList items = data.toList();
        if (items.isEmpty() || items.first().typeId() != QMetaType::QVariantMap)
            co_return std::nullopt;
        co_return SignatureCachet::fromMap(items.first().toMap());
    } catch (const std::exception &e) {
        qDebug().noquote() << "SignatureCachet getLatestForType:" << e.what();
        co_return std::nullopt;
    }
}

std::optional<MultipartPart> SignatureCachetApiService::multipartFromFile(const QString &field,
                                                                          const std::optional<PickedFile> &file,
                                                                          const QString &defaultName)
{
    if (!file)
        return std::nullopt;
    const QString name = file->name.isEmpty() ? defaultName : file->name;
    QByteArray bytes;
    bool read = false;
    if (!file->path.isEmpty()) {
        QFile disk(file->path);
        if (disk.open(QIODevice::ReadOnly)) {
            bytes = disk.readAll();
            read = disk.error() == QFileDevice::NoError;
        }
    }
    if (!read)
        bytes = file->bytes;
    if (bytes.isEmpty())
        return std::nullopt;
    return MultipartPart::file(field, name, bytes);
}

QList<MultipartPart> SignatureCachetApiService::formParts(const QString &nomComplet, const std::optional<QString> &poste,
                                                          const QString &typeSignature, bool forUpdate,
                                                          const std::optional<PickedFile> &signature,
                                                          const std::optional<PickedFile> &cachet) const
{
    QList<MultipartPart> parts;
    parts.append(MultipartPart::field(QStringLiteral("nom_complet_signataire"), nomComplet));
    if (forUpdate)
        parts.append(MultipartPart::field(QStringLiteral("poste_signataire"), poste.value_or(QString())));
    else if (poste && !poste->isEmpty())
        parts.append(MultipartPart::field(QStringLiteral("poste_signataire"), *poste));
    parts.append(MultipartPart::field(QStringLiteral("type_signature"), typeSignature));
    if (forUpdate)
        parts.append(MultipartPart::field(QStringLiteral("_method"), QStringLiteral("PUT")));
    if (auto part = multipartFromFile(QStringLiteral("signature"), signature, QStringLiteral("signature.png")))
        parts.append(*part);
    if (auto part = multipartFromFile(QStringLiteral("cachet"), cachet, QStringLiteral("cachet.png")))
        parts.append(*part);
    return parts;
}

QCoro::Task<QVariantMap> SignatureCachetApiService::write(HttpRequest request, QList<int> okStatuses,
                                                          QString fallbackSuccess, QString fallbackFailure,
                                                          bool keepErrors)
{
    request.withAccept(AcceptPolicy::Below600);
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok())
        co_return failureOfError(result.error());
    const HttpResponse &response = result.response();
    const QJsonObject body = response.object();
    if (okStatuses.contains(response.status) && response.isObject() &&
        body.value(QStringLiteral("success")).toBool()) {
        QVariantMap out{{QStringLiteral("success"), true},
                        {QStringLiteral("message"), signatureCachetMessageOr(body, fallbackSuccess)}};
        if (body.contains(QStringLiteral("data")))
            out.insert(QStringLiteral("data"), body.value(QStringLiteral("data")).toVariant());
        co_return out;
    }
    QVariantMap out{{QStringLiteral("success"), false},
                    {QStringLiteral("message"), signatureCachetMessageOr(body, fallbackFailure)},
                    {QStringLiteral("status_code"), response.status}};
    if (keepErrors && response.isObject() && body.contains(QStringLiteral("errors")))
        out.insert(QStringLiteral("errors"), body.value(QStringLiteral("errors")).toVariant());
    co_return out;
}

QCoro::Task<QVariantMap> SignatureCachetApiService::create(QString nomComplet, std::optional<QString> poste,
                                                           QString typeSignature, std::optional<PickedFile> signature,
                                                           std::optional<PickedFile> cachet)
{
    HttpRequest request = HttpRequest::post(kResource);
    request.withMultipart(formParts(nomComplet, poste, typeSignature, false, signature, cachet));
    const QList<int> ok{200, 201};
    co_return co_await write(std::move(request), ok, QStringLiteral("Créé avec succès"),
                             QStringLiteral("Erreur de création"), true);
}

QCoro::Task<QVariantMap> SignatureCachetApiService::update(qint64 id, QString nomComplet, std::optional<QString> poste,
                                                           QString typeSignature, std::optional<PickedFile> signature,
                                                           std::optional<PickedFile> cachet)
{
    // A POST that asks for an update: file parts only travel in a POST.
    HttpRequest request = HttpRequest::post(itemPath(kResource, id));
    request.withMultipart(formParts(nomComplet, poste, typeSignature, true, signature, cachet));
    const QList<int> ok{200};
    co_return co_await write(std::move(request), ok, QStringLiteral("Modifié avec succès"),
                             QStringLiteral("Erreur de mise à jour"), true);
}

QCoro::Task<QVariantMap> SignatureCachetApiService::deleteSignature(qint64 id)
{
    HttpRequest request = HttpRequest::del(itemPath(kResource, id));
    const QList<int> ok{200};
    QVariantMap out = co_await write(std::move(request), ok, QStringLiteral("Supprimé avec succès"),
                                     QStringLiteral("Erreur de suppression"), false);
    out.remove(QStringLiteral("data"));
    co_return out;
}

QCoro::Task<QVariantMap> SignatureCachetApiService::genererCertificat(qint64 id)
{
    HttpRequest request = HttpRequest::post(itemPath(kResource, id) + QStringLiteral("/generer-certificat"));
    const QList<int> ok{200};
    QVariantMap out = co_await write(std::move(request), ok, QStringLiteral("Certificat généré"),
                                     QStringLiteral("Erreur lors de la génération"), false);
    if (out.value(QStringLiteral("success")).toBool()) {
        const QVariant data = out.value(QStringLiteral("data"));
        if (data.typeId() == QMetaType::QVariantMap) {
            const SignatureCachet record = SignatureCachet::fromMap(data.toMap());
            if (record.certificatUrl)
                out.insert(QStringLiteral("certificat_url"), *record.certificatUrl);
        }
    }
    co_return out;
}

QCoro::Task<std::optional<QByteArray>> SignatureCachetApiService::loadImage(QString reference)
{
    const QString text = reference.trimmed();
    if (text.isEmpty())
        co_return std::nullopt;
    try {
        ParametreAppApiService &config = ParametreAppApiService::ensureRegistered();
        std::optional<QByteArray> bytes = co_await config.loadImage(text);
        co_return bytes;
    } catch (const std::exception &e) {
        qDebug().noquote() << "SignatureCachet loadImage: " + QString::fromUtf8(e.what());
        co_return std::nullopt;
    }
}

} // namespace app
