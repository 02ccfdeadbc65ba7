/*
 * Turns a path into a picked image held whole in memory, name and path set even when reading
 * fails.
 */
#include "app/services/config_app/picked_file.h"

#include <QFile>
#include <QFileInfo>

namespace app {

PickedFile PickedFile::fromPath(const QString &path)
{
    PickedFile file;
    file.path = path;
    file.name = QFileInfo(path).fileName();
    QFile source(path);
    if (source.open(QIODevice::ReadOnly))
        file.bytes = source.readAll();
    return file;
}

} // namespace app
