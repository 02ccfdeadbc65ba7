#pragma once

#include "app/data/models/signature_cachet.h"
#include "app/services/config_app/picked_file.h"
#include "app/services/rest/rest_service_base.h"

#include <QCoroTask>
#include <QVariantMap>

#include <optional>

namespace app {

// The back end's signatories, signatures, stamps and certificates
// ("/signatures-cachets"). Online only: nothing is kept on this machine;
// every call is one request and ends with the result map screens show.
// Registered on first need (the screen, the receipt branding, the images).
class SignatureCachetApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/signatures-cachets");
    static inline const QString kReceiptType = QStringLiteral("recu");

    explicit SignatureCachetApiService(RestContext context = RestContext::fromRegistry(), QObject *parent = nullptr);

    // Later calls make no second client.
    QCoro::Task<SignatureCachetApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static SignatureCachetApiService &ensureRegistered();

    // One page: `data` (record maps), `types`, `current_page`, `last_page`,
    // `per_page`, `total`; else `success` false with the message.
    QCoro::Task<QVariantMap> getAll(int page, int perPage, QString typeSignature = {}, QString search = {});
    // The newest record of the receipt kind, or none (no record, refusal,
    // no answer).
    QCoro::Task<std::optional<SignatureCachet>> getLatestForType();
    // Only the files given are sent; a record's other files stay as stored.
    QCoro::Task<QVariantMap> create(QString nomComplet, std::optional<QString> poste, QString typeSignature,
                                    std::optional<PickedFile> signature, std::optional<PickedFile> cachet);
    QCoro::Task<QVariantMap> update(qint64 id, QString nomComplet, std::optional<QString> poste,
                                    QString typeSignature, std::optional<PickedFile> signature,
                                    std::optional<PickedFile> cachet);
    QCoro::Task<QVariantMap> deleteSignature(qint64 id);
    QCoro::Task<QVariantMap> genererCertificat(qint64 id);
    // The bytes of a stored image through the configuration service's
    // image rule (token only to the back end, local files only from the data
    // folder); none when missing or on any failure.
    QCoro::Task<std::optional<QByteArray>> loadImage(QString reference);

    // The file part of a picked or drawn image: its own name, else
    // `defaultName`; its file read from disk, else its bytes. None without
    // a file or without any content.
    static std::optional<MultipartPart> multipartFromFile(const QString &field, const std::optional<PickedFile> &file,
                                                          const QString &defaultName);
    // The failure map of a request that got no usable answer.
    static QVariantMap failureOfError(const HttpError &error);

private:
    QCoro::Task<QVariantMap> listPage(QUrlQuery query, int page, int perPage);
    QList<MultipartPart> formParts(const QString &nomComplet, const std::optional<QString> &poste,
                                   const QString &typeSignature, bool forUpdate,
                                   const std::optional<PickedFile> &signature,
                                   const std::optional<PickedFile> &cachet) const;
    QCoro::Task<QVariantMap> write(HttpRequest request, QList<int> okStatuses, QString fallbackSuccess,
                                   QString fallbackFailure, bool keepErrors);

    bool m_clientMade = false;
};

} // namespace app
