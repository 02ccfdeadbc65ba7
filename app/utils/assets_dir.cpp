/*
 * Asks for the current engine on each call and builds file paths from whichever folder that gives.
 */
#include "app/utils/assets_dir.h"

#include "engine/engine.h"

#include <QCoreApplication>
#include <QDir>

namespace app {

QString AssetsDir::path()
{
    if (engine::Engine *running = engine::Engine::current())
        return running->project().assetsPath();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/assets"));
}

QString AssetsDir::filePath(const QString &relative)
{
    // QDir::filePath returns an absolute name unchanged, without joining it.
    return QDir(path()).filePath(relative);
}

} // namespace app
