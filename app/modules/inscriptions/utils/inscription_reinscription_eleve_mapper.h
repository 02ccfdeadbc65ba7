#pragma once

#include "app/data/models/eleve.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace app {

// Turns a student on file into the student map a re-enrolment starts from,
// and holds the readings of that map the enrolment form shares (texts,
// gender, birth date). Stateless.
class InscriptionReinscriptionEleveMapper
{
public:
    // Where the parent fields of a student map go, one setter per field.
    struct ParentSetters
    {
        std::function<void(const QString &)> parentId;
        std::function<void(const QString &)> nom;
        std::function<void(const QString &)> prenom;
        std::function<void(const QString &)> telephone;
        std::function<void(const QString &)> email;
        std::function<void(const QString &)> adresse;
        std::function<void(const QString &)> profession;
    };

    // The key of the student's parent: the parent map's id, else the
    // parent user id; none without either. Students of one family share it.
    static std::optional<QString> parentKeyFromEleve(const Eleve &eleve);

    // The student map of a re-enrolment: identity fields as held (no
    // matricule), the parent ("utilisateur") and the latest enrolment.
    static QVariantMap buildDataFromEleve(const Eleve &eleve);

    // Hands the parent fields of `data` ("utilisateur") to the setters;
    // nothing when it holds no parent map.
    static void populateParentFromEleveData(const QVariantMap &data, const ParentSetters &setters);

    // ---- Readings shared with the form ----

    // The value's text; the empty text for a missing key or none.
    static QString textOf(const QVariantMap &map, const QString &key);
    static QString textOf(const QVariant &value);
    // Whether the key holds a value (not missing, not none).
    static bool has(const QVariantMap &map, const QString &key);
    // "Masculin" or "Féminin" from a stored gender ("F", "femme"...);
    // "Masculin" for none.
    static QString genreFrom(const QVariant &value);
    // An ISO-8601 date or date-time; none when it does not read.
    static std::optional<QDate> parseBirthDate(const QString &text);
    // Day and month on two digits, separated by "/".
    static QString formatBirthDate(const QDate &date);
};

} // namespace app
