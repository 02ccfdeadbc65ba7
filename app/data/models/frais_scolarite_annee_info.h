#pragma once

#include <QJsonObject>
#include <QVariantMap>

namespace app::frais_scolarite {

// The school year of a tuition fee setting: the calendar years at which it
// starts and ends.
struct AnneeInfo
{
    qint64 id = 0;
    qint64 anneePrecedente = 0;
    qint64 anneeEnCours = 0;

    // Throws json::FormatError when "id" is not an integer (or integer text)
    // or a year is not an integer.
    static AnneeInfo fromMap(const QVariantMap &map);
    static AnneeInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    bool operator==(const AnneeInfo &) const = default;
};

} // namespace app::frais_scolarite
