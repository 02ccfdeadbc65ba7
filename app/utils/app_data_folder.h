#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace app {

// The application's data folder, and the one rule for a local file named by
// the back end or a cached row: it is opened only when its real path (after
// "..", symbolic links) lies inside that folder.
class AppDataFolder {
public:
    // QStandardPaths::AppDataLocation, or the override.
    static QString path();
    // For tests: another folder; empty: the standard one.
    static void setOverride(const QString &folder);

    // The canonical path of an existing regular file inside the folder; a
    // relative name is taken inside the folder. None otherwise.
    static std::optional<QString> containedFile(const QString &name);
    // The same test against another folder.
    static std::optional<QString> fileInside(const QString &folder, const QString &name);
    // The bytes of a file `containedFile` accepts; none when refused or
    // unreadable.
    static std::optional<QByteArray> readContainedFile(const QString &name);

    // Owner-only access (nothing on a system without Unix modes). A folder
    // becomes 0700; a file loses every right of its group and of others and
    // gains none (0644 gives 0600, a read-only 0444 stays read-only as 0400).
    // False when the mode cannot be read or set; a missing path is no fault.
    static bool keepFolderToOwner(const QString &folder);
    static bool keepFileToOwner(const QString &file);
    // Creates an empty file readable and writable by its owner only, unless
    // it exists; false when it cannot be made.
    static bool createOwnerOnlyFile(const QString &file);
};

} // namespace app
