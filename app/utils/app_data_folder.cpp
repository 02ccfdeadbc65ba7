#include "app/utils/app_data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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

} // namespace app
