#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace app {

// The subject reference of marks, grade forms and the grade grid.
struct MatiereInfo
{
    std::optional<qint64> id;
    std::optional<QString> nom;
    std::optional<qint64> coefficient;
    std::optional<qint64> coefficientSe;
    std::optional<qint64> coefficientSs;
    std::optional<qint64> coefficientSm;
    std::optional<QString> session;
    std::optional<QStringList> competences; // never an empty list

    // Throws json::FormatError when "nom" is neither text nor null.
    static MatiereInfo fromMap(const QVariantMap &map);
    static MatiereInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
