/*
 * Saves finished PNG bytes to the system's temporary folder and describes the saved file as a
 * picked one, with the bytes kept in memory as well.
 */
#include "app/services/config_app/logo_background_remover_file.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace app {

PickedFile persistProcessedPng(const QByteArray &bytes, const QString &fileName)
{
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(fileName);
    QSaveFile out(path);
    // The checks run in order, and commit comes last because only then does the file appear under
    // its name.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw std::runtime_error("image traitée impossible à écrire");
    PickedFile file;
    file.bytes = bytes;
    file.name = fileName;
    file.path = path;
    file.contentType = "image/png";
    return file;
}

} // namespace app
