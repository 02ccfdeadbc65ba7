#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// Signatory, signature image, stamp image and certificate of an
// establishment for one kind of document.
struct SignatureCachet
{
    std::optional<QString> id;
    std::optional<QString> uuid;
    std::optional<QString> instanceId;
    QString nomCompletSignataire;
    std::optional<QString> posteSignataire;
    QString typeSignature = QStringLiteral("recu");
    std::optional<QString> typeSignatureLabel;
    std::optional<QString> signature;
    std::optional<QString> signatureUrl;
    std::optional<QString> cachet;
    std::optional<QString> cachetUrl;
    std::optional<QString> certificat;
    std::optional<QString> certificatUrl;
    bool isDeleted = false;
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();

    bool hasCertificat() const;
    // The back end's label, else the French name of the kind.
    QString typeLabel() const;

    static SignatureCachet fromMap(const QVariantMap &map);
    static SignatureCachet fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
