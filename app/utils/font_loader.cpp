/*
 * Registers the bundled fonts with Qt and returns their family names. Font ids stay in a static
 * table for the life of the process, so a later call skips the loading and still gets the family
 * list.
 */
#include "app/utils/font_loader.h"

#include "app/utils/assets_dir.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace app {

QStringList FontLoader::fontFiles()
{
    return {QStringLiteral("fonts/NotoSans-Regular.ttf"), QStringLiteral("fonts/NotoSans-Bold.ttf"),
            QStringLiteral("fonts/NotoSansNKo-Regular.ttf")};
}

QStringList FontLoader::registerBundledFonts(const QString &assetsDir)
{
    // Font id per absolute file path: a second call adds nothing twice.
    // Documents are drawn on worker threads, which register too.
    static QMutex mutex;
    static QHash<QString, int> registered;
    // Held for the whole loop, so two threads cannot both miss a path and add it twice.
    const QMutexLocker lock(&mutex);
    const QDir dir(assetsDir.isEmpty() ? AssetsDir::path() : assetsDir);
    QStringList families;
    for (const QString &relative : fontFiles()) {
        // Made absolute so that a relative and an absolute name of one folder share an entry.
        const QString path = QFileInfo(dir.filePath(relative)).absoluteFilePath();
        int id = registered.value(path, -1);
        if (id < 0) {
            id = QFontDatabase::addApplicationFont(path);
            // A failure is not recorded, so a later call tries the file again, and the remaining
            // fonts are still loaded.
            if (id < 0) {
                qDebug().noquote() << "⚠️ Police introuvable ou illisible:" << path;
                continue;
            }
            registered.insert(path, id);
        }
        for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
            // Files of one family, such as a regular and a bold, would otherwise list its name
            // twice.
            if (!families.contains(family))
                families.append(family);
        }
    }
    return families;
}

} // namespace app
