#pragma once

#include "app/data/models/classement_recap.h"

#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace app {

// A student's totals over their marks. Its keys are camel case.
struct NoteStatistics
{
    std::optional<double> sommeNote = 0.0;
    std::optional<qint64> nbreMatiere;
    std::optional<double> moyenneGenerale = 0.0;
    std::optional<ClassementRecap> classement;

    static NoteStatistics fromMap(const QVariantMap &map);
    static NoteStatistics fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
