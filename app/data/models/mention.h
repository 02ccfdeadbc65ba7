#pragma once

#include "app/utils/precise_date_time.h"
#include "app/utils/row_shape.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// Optional changes of Mention::copyWith: a field given replaces the old one.
struct MentionChanges
{
    std::optional<QString> cycle{};
    std::optional<QString> moyenneMin{};
    std::optional<QString> moyenneMax{};
    std::optional<QString> moyenneAdmissionClasseSuperieure{};
    std::optional<QString> commentaire{};
};

// One band of an establishment's mention scale. The bounds stay text, as the
// back end sends them.
struct Mention
{
    std::optional<QString> id;
    std::optional<QString> uuid;
    QString mention; // the label, e.g. "Assez Bien"
    std::optional<QString> cycle;
    std::optional<QString> moyenneMin;
    std::optional<QString> moyenneMax;
    std::optional<QString> moyenneAdmissionClasseSuperieure;
    std::optional<QString> commentaire;
    bool isActive = false;
    std::optional<QString> instanceId;
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();

    // Never fails.
    static Mention fromMap(const QVariantMap &map);
    static Mention fromJson(const QJsonObject &json);
    // What a back-end row must hold before it is stored.
    static RowShape shape();
    QVariantMap toMap() const;
    QJsonObject toJson() const;
    // The body of a create or update request: the label, the set fields and
    // the activity flag; no ids, establishment or dates.
    QVariantMap toPayload() const;

    using Changes = MentionChanges;
    Mention copyWith(const QString &mention, bool isActive, const PreciseDateTime &updatedAt,
                     const Changes &changes = {}) const;
};

} // namespace app
