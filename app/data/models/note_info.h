#pragma once

#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace app {

// The mark block of one student's row in a grade list.
struct NoteInfo
{
    std::optional<qint64> id;
    std::optional<double> note1; // read from "note" when "note1" gives none
    std::optional<double> note2;
    std::optional<double> moyenne;

    static NoteInfo fromMap(const QVariantMap &map);
    static NoteInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
