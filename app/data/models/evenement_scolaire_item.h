/*
 * Holds one school calendar event and the set of optional edits that can be applied to it. An
 * event is read from a map or JSON, edited by making a copy, and written out either in full or as
 * a request body.
 */
#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// Optional changes of EvenementScolaireItem::copyWith.
struct EvenementScolaireItemChanges
{
    // An empty optional here leaves the event's field as it is; removing the value takes the
    // matching clear flag below.
    std::optional<qint64> classeId{};
    std::optional<QString> dateFin{};
    std::optional<QString> description{};
    std::optional<QString> heureDebut{};
    std::optional<QString> heureFin{};
    std::optional<QString> lieu{};
    // A clear flag wins when a new value is given as well.
    bool clearClasseId = false;
    bool clearDateFin = false;
    bool clearDescription = false;
    bool clearHeureDebut = false;
    bool clearHeureFin = false;
    bool clearLieu = false;
};

// One event of the school calendar.
struct EvenementScolaireItem
{
    qint64 id = 0;
    std::optional<QString> uuid;
    QString titre;
    std::optional<QString> description;
    // Held as text and not parsed here, so nothing in this struct enforces the pattern.
    QString dateDebut; // yyyy-MM-dd
    std::optional<QString> dateFin;
    std::optional<QString> heureDebut; // HH:mm
    std::optional<QString> heureFin;
    std::optional<QString> lieu;
    QString typeEvenement = QStringLiteral("autre");
    QString portee = QStringLiteral("toute_ecole");
    std::optional<qint64> classeId; // for the scope "une_classe"
    std::optional<qint64> anneeId;
    std::optional<QString> classeNom;
    std::optional<QString> classeCycle;
    std::optional<qint64> instanceId;
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();

    // Never fails.
    static EvenementScolaireItem fromMap(const QVariantMap &map);
    static EvenementScolaireItem fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
    // The body of a create or update request, nulls included.
    QVariantMap toPayload() const;

    using Changes = EvenementScolaireItemChanges;
    // The `{}` default needs the member initialisers of Changes at this point. Those of a struct
    // nested in this one would not be usable yet, hence the separate struct above.
    EvenementScolaireItem copyWith(const QString &dateDebut, const QString &portee, const QString &titre,
                                   const QString &typeEvenement, const PreciseDateTime &updatedAt,
                                   const Changes &changes = {}) const;
};

} // namespace app
