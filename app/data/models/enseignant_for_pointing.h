#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A teacher row of a roll-call; the roll-call changes it in place.
struct EnseignantForPointing
{
    qint64 id = 0; // the teacher's user id
    std::optional<QString> uuid;
    std::optional<QString> code;
    std::optional<QString> nom;
    std::optional<QString> prenom;
    std::optional<QVariantMap> presence;
    QString typePresence = QStringLiteral("present");
    std::optional<QString> motif;
    std::optional<QString> heureArrive; // HH:mm
    std::optional<QString> heureDepart; // HH:mm
    bool isDirty = false;               // changed since last saved

    // Throws json::FormatError when "id" is missing or not an integer.
    static EnseignantForPointing fromMap(const QVariantMap &map);
    static EnseignantForPointing fromJson(const QJsonObject &json);

    QString fullName() const;
    bool hasExistingPresence() const { return presence.has_value(); }

    // "7:05:30" gives "07:05"; a text not starting with H:mm or HH:mm is
    // kept trimmed; blank gives none.
    static std::optional<QString> normalizeTime(const std::optional<QString> &value);
};

} // namespace app
