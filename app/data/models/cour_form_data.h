#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace app {

// The reference lists that the course form offers; the lists stay plain
// objects that the form reads by key.
struct CourFormData
{
    std::optional<QVariantMap> annee;
    QList<QVariantMap> classes;
    QList<QVariantMap> groupes;
    QList<QVariantMap> matieres;
    QList<QVariantMap> enseignants;
    QStringList jours;

    static CourFormData fromMap(const QVariantMap &map);
    static CourFormData fromJson(const QJsonObject &json);
};

} // namespace app
