#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// An external payment account as a daily account lists it.
struct ApiExterneCompte
{
    std::optional<qint64> id;
    QString nom;
    std::optional<QString> type;
    std::optional<QString> url;
    bool isDefault = false; // the daily account's default receiving account

    // "is_default" of the "pivot" object when there is one, else the
    // top-level one; true for true or 1.
    static ApiExterneCompte fromMap(const QVariantMap &map);
    static ApiExterneCompte fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
