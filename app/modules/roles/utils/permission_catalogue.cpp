/*
 * Turns the back end's permission groups into what the assignment screen can show, through
 * functions that keep no state. visibleTo() filters and returns Permission objects, so its result
 * can go straight into grouped(), which reduces them to names and trimmed keys.
 */
#include "app/modules/roles/utils/permission_catalogue.h"

#include "app/services/roles/permission_api_service.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace app {

bool PermissionCatalogue::isPlatformOnly(const QString &key)
{
    return PermissionApiService::kPlatformOnlyKeys.contains(key.trimmed());
}

QList<Permission> PermissionCatalogue::visibleTo(const QList<Permission> &groups, bool platformStaff)
{
    if (platformStaff)
        return groups;
    QList<Permission> out;
    for (const Permission &group : groups) {
        const QStringList keys = group.descriptions();
        QStringList allowed;
        for (const QString &key : keys)
            if (!isPlatformOnly(key))
                allowed << key;
        // Equal sizes mean that nothing was taken out, so the group is passed on untouched. A
        // group without keys also lands here (0 equals 0) and is kept; grouped() is what drops it.
        if (allowed.size() == keys.size()) {
            out << group;
        } else if (!allowed.isEmpty()) {
            // The remaining keys are written back as a compact JSON array: "créer_ecole" with
            // "créer_role" leaves ["créer_role"].
            const QString description =
                QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(allowed)).toJson(QJsonDocument::Compact));
            out << group.copyWith(description);
        }
    }
    return out;
}

QList<PermissionCatalogue::Group> PermissionCatalogue::grouped(const QList<Permission> &groups)
{
    QList<Group> out;
    for (const Permission &group : groups) {
        QStringList keys;
        for (const QString &key : group.descriptions()) {
            const QString trimmed = key.trimmed();
            if (!trimmed.isEmpty())
                keys << trimmed;
        }
        if (keys.isEmpty())
            continue;
        auto same = std::find_if(out.begin(), out.end(), [&group](const Group &g) { return g.name == group.nom; });
        if (same != out.end())
            same->keys = keys;
        else
            out << Group{group.nom, keys};
    }
    return out;
}

QString PermissionCatalogue::displayName(const QString &key)
{
    QStringList words = QString(key).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '));
    // Empty words are skipped but stay in the list, so "a__b" keeps both blanks when joined.
    for (QString &word : words)
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

} // namespace app
