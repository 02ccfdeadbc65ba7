/*
 * Resolves the project folder once, at construction, and derives the asset, locale data and module
 * paths from it by joining fixed names.
 */
#include "engine/engine_project.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace engine {

EngineProject::EngineProject(const QString &folder)
{
    QFileInfo info(folder);
    // applicationDirPath() needs an application object; without one the folder stays relative.
    // With the executable in /opt/app, "data" becomes /opt/app/data.
    if (info.isRelative() && QCoreApplication::instance())
        m_folder = QDir(QCoreApplication::applicationDirPath()).filePath(folder);
    else
        m_folder = folder;
    m_folder = QDir::cleanPath(m_folder);
}

QString EngineProject::assetsPath() const
{
    return QDir(m_folder).filePath(assetsFolderName());
}

QString EngineProject::icuDataPath() const
{
    return QDir(m_folder).filePath(icuDataFileName());
}

QString EngineProject::aotLibraryPath() const
{
    return QDir(m_folder).filePath(applicationModuleFileName());
}

} // namespace engine
