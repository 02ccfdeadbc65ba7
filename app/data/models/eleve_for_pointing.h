#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A student row of a roll-call; the roll-call changes its status in place.
struct EleveForPointing
{
    qint64 id = 0;
    std::optional<QString> uuid;
    std::optional<QString> matricule;
    std::optional<QString> nom;
    std::optional<QString> prenom;
    std::optional<QVariantMap> classe;
    std::optional<QVariantMap> groupe;
    std::optional<QVariantMap> presence; // the day's recorded attendance
    QString typePresence = QStringLiteral("present");
    std::optional<QString> motif;

    // Throws json::FormatError when "id" is missing or not an integer.
    static EleveForPointing fromMap(const QVariantMap &map);
    static EleveForPointing fromJson(const QJsonObject &json);

    QString classeNom() const; // empty when unknown
    QString groupeNom() const; // empty when unknown
    bool hasExistingPresence() const { return presence.has_value(); }
};

} // namespace app
