/*
 * Finds a font family that receipts can be drawn with and registers its files in Qt's application
 * font database. The candidate folders are tried in order, and one is accepted when both its
 * regular and its bold file register. The bundled fonts come next, and an exception ends the
 * search. Registration results sit in a process-wide table shared by all callers, so a repeated
 * load does not register the same file again.
 */
#include "app/documents/receipts/receipt_faces.h"

#include "app/utils/assets_dir.h"
#include "app/utils/font_loader.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <stdexcept>

namespace app {

namespace {

// Font id per absolute path: builds run on worker threads and each loads
// the faces, so a file is registered once per process.
int registerReceiptFaceFile(const QString &path)
{
    // The lock covers both the lookup and the registration, so two threads asking for the same
    // path cannot both add it.
    static QMutex mutex;
    static QHash<QString, int> registered;
    const QMutexLocker lock(&mutex);
    const auto known = registered.constFind(path);
    if (known != registered.cend())
        return *known;
    // A failure is stored as -1 like any other result, so a font file that appears later is not
    // picked up until the process restarts.
    const int id = QFileInfo::exists(path) ? QFontDatabase::addApplicationFont(path) : -1;
    registered.insert(path, id);
    return id;
}

} // namespace

QStringList ReceiptFaces::searchFolders()
{
    return {AssetsDir::filePath(QStringLiteral("fonts/static")),
            QStringLiteral("/usr/share/fonts/truetype/open-sans")};
}

ReceiptFaces ReceiptFaces::load()
{
    for (const QString &folder : searchFolders()) {
        const QDir dir(folder);
        const QString regular = dir.filePath(QStringLiteral("OpenSans-Regular.ttf"));
        const int regularId = registerReceiptFaceFile(regular);
        const int boldId = registerReceiptFaceFile(dir.filePath(QStringLiteral("OpenSans-Bold.ttf")));
        // One face of the pair is not enough: a folder holding just the regular file is passed
        // over.
        if (regularId < 0 || boldId < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(regularId);
        if (families.isEmpty())
            continue;
        ReceiptFaces faces;
        faces.m_family = families.first();
        faces.m_regularFile = regular;
        return faces;
    }
    // Without Open Sans: the fonts shipped with the module.
    const QStringList bundled = FontLoader::registerBundledFonts();
    if (bundled.contains(FontLoader::latinFamily())) {
        ReceiptFaces faces;
        faces.m_family = FontLoader::latinFamily();
        faces.m_regularFile = AssetsDir::filePath(FontLoader::fontFiles().first());
        return faces;
    }
    throw std::runtime_error("Police du reçu introuvable (OpenSans-Regular.ttf, OpenSans-Bold.ttf)");
}

} // namespace app
