#pragma once

#include "app/utils/precise_date_time.h"
#include "app/utils/row_shape.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// Optional changes of ApiExterne::copyWith: a field given replaces the old one.
struct ApiExterneChanges
{
    std::optional<QString> type{};
    std::optional<QString> method{};
    std::optional<QString> token{};
    std::optional<QString> secretKey{};
    std::optional<QString> portApi{};
    std::optional<QString> timeout{};
};

// An external API the establishment configures (SMS, payment provider, ...).
struct ApiExterne
{
    std::optional<QString> id;
    std::optional<QString> uuid;
    QString nom;
    std::optional<QString> type;
    QString url;
    std::optional<QString> method;
    std::optional<QString> token;
    std::optional<QString> secretKey;
    std::optional<QString> portApi;
    std::optional<QString> timeout;
    std::optional<bool> hasToken;
    std::optional<bool> hasSecretKey;
    std::optional<bool> isDeleted;
    std::optional<QString> instanceId;
    std::optional<QVariantMap> utilisateur;
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();

    static ApiExterne fromMap(const QVariantMap &map);
    static ApiExterne fromJson(const QJsonObject &json);
    // What a back-end row must hold before it is stored.
    static RowShape shape();
    // The form handed to the screens; never carries "has_token",
    // "has_secret_key" or "utilisateur".
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    using Changes = ApiExterneChanges;
    ApiExterne copyWith(const QString &nom, const QString &url, const PreciseDateTime &updatedAt,
                        const Changes &changes = {}) const;
};

} // namespace app
