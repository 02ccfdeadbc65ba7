#pragma once

#include "app/data/models/matiere_ref.h"
#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace app {

// One subject of one class for one session (and lycée option), with its
// coefficients and competences.
struct MatiereClasse
{
    std::optional<QString> id;
    std::optional<QString> uuid;
    std::optional<QString> classeId;
    std::optional<QString> matiereId;
    std::optional<QString> instanceId;
    std::optional<QString> session;     // e.g. "1er_trimetre"
    std::optional<QString> optionLycee; // "SS", "SE", "SM"
    std::optional<qint64> ordre;
    bool exclureMoyenne = false;
    std::optional<qint64> coefficient;
    std::optional<qint64> coefficientSs;
    std::optional<qint64> coefficientSe;
    std::optional<qint64> coefficientSm;
    std::optional<MatiereRef> matiere;
    std::optional<QStringList> competences; // never an empty list
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();

    // Throws json::FormatError when "matiere" is present and not an object.
    static MatiereClasse fromMap(const QVariantMap &map);
    static MatiereClasse fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // Texts and "competence" entries of objects, trimmed, empty ones
    // dropped, from a list or an object's values; none when nothing is left.
    static std::optional<QStringList> readCompetences(const QVariant &value);
};

} // namespace app
