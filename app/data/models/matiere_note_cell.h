#pragma once

#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace app {

// One cell of the grade grid: one student's marks in one subject.
struct MatiereNoteCell
{
    std::optional<qint64> id; // the mark's id
    std::optional<double> note1;
    std::optional<double> note2;
    std::optional<double> moyenne;

    static MatiereNoteCell fromMap(const QVariantMap &map);
    static MatiereNoteCell fromJson(const QJsonObject &json);
};

} // namespace app
