#include "app/utils/app_data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#endif

namespace app {

namespace {
QString &appDataFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString AppDataFolder::path()
{
    if (!appDataFolderOverride().isEmpty())
        return appDataFolderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void AppDataFolder::setOverride(const QString &folder)
{
    appDataFolderOverride() = folder;
}

std::optional<QString> AppDataFolder::containedFile(const QString &name)
{
    return fileInside(path(), name);
}

std::optional<QString> AppDataFolder::fileInside(const QString &folder, const QString &name)
{
    if (name.trimmed().isEmpty() || folder.isEmpty())
        return std::nullopt;
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return std::nullopt;
    const QFileInfo info(QDir(folder).filePath(name));
    // Empty when the file does not exist; links and ".." are resolved.
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isFile())
        return std::nullopt;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!real.startsWith(prefix))
        return std::nullopt;
    return real;
}

std::optional<QByteArray> AppDataFolder::readContainedFile(const QString &name)
{
    const std::optional<QString> real = containedFile(name);
    if (!real)
        return std::nullopt;
    // The resolved path, not the name given.
    QFile file(*real);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

namespace {

#ifdef Q_OS_UNIX
// Sets the mode of an existing path from its current one; true when the
// path is missing or its mode is as wanted.
bool narrowMode(const QString &path, mode_t (*wanted)(mode_t))
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // lstat: a link is not followed to a file elsewhere.
    if (::lstat(native.constData(), &info) != 0)
        return errno == ENOENT;
    if (S_ISLNK(info.st_mode))
        return false;
    const mode_t current = info.st_mode & 07777;
    const mode_t target = wanted(current);
    if (current == target)
        return true;
    return ::chmod(native.constData(), target) == 0;
}
#endif

} // namespace

bool AppDataFolder::keepFolderToOwner(const QString &folder)
{
#ifdef Q_OS_UNIX
    return narrowMode(folder, [](mode_t) -> mode_t { return S_IRWXU; });
#else
    Q_UNUSED(folder);
    return true;
#endif
}

bool AppDataFolder::keepFileToOwner(const QString &file)
{
#ifdef Q_OS_UNIX
    return narrowMode(file, [](mode_t mode) -> mode_t { return mode & S_IRWXU; });
#else
    Q_UNUSED(file);
    return true;
#endif
}

bool AppDataFolder::createOwnerOnlyFile(const QString &file)
{
    if (QFileInfo::exists(file))
        return true;
    QFile made(file);
    // NewOnly: never opens (and so never truncates) a file made meanwhile.
    if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QFileInfo::exists(file);
    made.close();
    return true;
}

} // namespace app
