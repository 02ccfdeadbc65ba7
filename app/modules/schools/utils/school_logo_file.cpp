/*
 * Turns a picked image into a bounded, opaque JPEG under a fresh name in the logo folder and
 * returns the path that AppDataFolder gives for it.
 */
#include "app/modules/schools/utils/school_logo_file.h"

#include "app/services/schools/school_api_service.h"
#include "app/utils/app_data_folder.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QUuid>

namespace app {

QString SchoolLogoFile::folder()
{
    // The service's own folder: it uploads these copies as they are.
    return SchoolApiService::logoFolder();
}

std::optional<QString> SchoolLogoFile::importPicked(const QString &source)
{
    QImageReader reader(source);
    // Applies the rotation stored in a photo's metadata, so the sides are measured and saved
    // upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Shrinks only: 2000 by 1000 becomes 512 by 256, while 300 by 200 keeps its size.
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!QDir().mkpath(folder()))
        return std::nullopt;
    const QString target = QDir(folder()).filePath(QStringLiteral("school_logo_%1.jpg")
                                                       .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // JPEG has no transparency: a transparent logo lies on white.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    if (!flat.save(target, "JPEG", kQuality))
        return std::nullopt;
    return AppDataFolder::containedFile(target);
}

} // namespace app
