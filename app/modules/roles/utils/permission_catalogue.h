#pragma once

#include "app/data/models/permission.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// How the assignment screen reads the back end's catalogue: the groups a
// user may see (the two platform-only keys for the platform's staff only),
// the groups as shown (name and keys, in catalogue order) and the display
// name of a key or a group.
class PermissionCatalogue
{
public:
    struct Group
    {
        QString name;
        QStringList keys;
        bool operator==(const Group &) const = default;
    };

    // "créer_ecole" and "supprimer_ecole", trimmed, letter case kept.
    static bool isPlatformOnly(const QString &key);
    // The platform's staff get the list as it is. Anyone else: a group made
    // only of platform-only keys goes, a mixed group keeps its other keys.
    static QList<Permission> visibleTo(const QList<Permission> &groups, bool platformStaff);
    // One entry per group name holding keys, in catalogue order; a later
    // group of the same name replaces the keys at the earlier place.
    static QList<Group> grouped(const QList<Permission> &groups);
    // "créer_role" shows as "Créer Role": underscores become blanks, each
    // word capitalised and the rest in small letters.
    static QString displayName(const QString &key);
};

} // namespace app
