#pragma once

#include "app/data/models/user.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace app {

// The one reading of a back-end user object into a `User`, under one of two
// policies:
// - Store: what the users service stores. A whole number that is not one
//   ("id", "instance_id", "nbre_ecole", the "id" of "instance") or a date
//   that does not read makes the object unreadable.
// - List: what a list shows. A date that does not read is now; the "id" of
//   "instance" that is not a number is none; a label containing "admin"
//   classifies as admin; an "instance" that is present but not an object,
//   when no establishment name key is set, makes the object unreadable.
// The role id never decides the classified role: the label does.
class UserJsonReader
{
public:
    enum class Policy { Store, List };

    // None: unreadable under the policy (the caller skips the object).
    static std::optional<User> read(const QJsonObject &json, Policy policy);

    // "role_label"; else the "nom" of a "role" object; else a "role" text;
    // else empty. Untrimmed.
    static QString roleLabelOf(const QJsonObject &json);
    // The role id: "role_id", else the "id" of a "role" object (a whole
    // number or a text holding one).
    static std::optional<qint64> roleIdOf(const QJsonObject &json);

    // Assignments a payload lists ("classes" objects or ids, then
    // "classe_ids"; "groupes", then "groupe_ids"): ids above 0 in order,
    // each once, with the names the objects give. `present` is false when
    // the payload has neither key (the stored assignments then stay).
    struct Assignments
    {
        bool present = false;
        QList<qint64> ids;
        QHash<qint64, QString> names;
    };
    static Assignments classesOf(const QJsonObject &json);
    static Assignments groupesOf(const QJsonObject &json);
};

} // namespace app
