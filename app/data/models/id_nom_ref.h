#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A short reference by id and name, embedded by other records: the year of a
// mark, expense or petty-cash entry (AnneeInfo), a group (GroupeInfo), a
// class of a registration payment (ClasseShortInfo).
struct IdNomRef
{
    std::optional<qint64> id;
    std::optional<QString> nom;

    // "id": an integer, or its text parsed (none when that fails); "nom": a
    // text or null, any other kind throws json::FormatError.
    static IdNomRef fromMap(const QVariantMap &map);
    static IdNomRef fromJson(const QJsonObject &json);
    QVariantMap toMap() const; // "id", "nom"
    QJsonObject toJson() const;
};

} // namespace app
