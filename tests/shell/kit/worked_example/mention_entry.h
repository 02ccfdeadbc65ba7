#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace example {

// One band of the establishment's mention scale ("Assez bien", 12 to 14):
// the record of the worked example. Each field is stated once, in the
// field table of the .cpp; JSON and the local row are read and written
// from it.
struct MentionEntry
{
    std::optional<qint64> id;
    QString libelle;
    std::optional<QString> moyenneMin;
    std::optional<QString> moyenneMax;
    std::optional<QString> commentaire;
    std::optional<qint64> instanceId;
    app::PreciseDateTime createdAt = app::PreciseDateTime::now();
    app::PreciseDateTime updatedAt = app::PreciseDateTime::now();

    static MentionEntry fromJson(const QJsonObject &json);
    static MentionEntry fromRow(const QVariantMap &row);
    QJsonObject toJson() const;
    // The record's own columns (the sync bookkeeping is the DAO's).
    QVariantMap toRow() const;
};

} // namespace example
