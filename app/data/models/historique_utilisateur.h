#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// Short reference of the user who recorded a journal movement.
struct HistoriqueUtilisateur
{
    std::optional<qint64> id;
    QString nom;
    QString prenom;

    static HistoriqueUtilisateur fromMap(const QVariantMap &map);
    static HistoriqueUtilisateur fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    bool operator==(const HistoriqueUtilisateur &) const = default;
};

} // namespace app
