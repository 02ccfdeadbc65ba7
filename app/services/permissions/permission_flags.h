#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The rights of the signed-in user on one resource, as a screen's
// controller exposes them. Exports follow the view right.
struct PermissionFlags {
    bool view = false;
    bool create = false;
    bool edit = false;
    bool remove = false;

    bool exportData() const { return view; }
    bool operator==(const PermissionFlags &) const = default;

    // The four keys of a resource, in the order view, create, edit, delete.
    static QStringList keysOf(const QString &resource);
};

} // namespace app
