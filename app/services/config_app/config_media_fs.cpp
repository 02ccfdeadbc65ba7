/*
 * Stores picked images in one folder under the application's data and reads them back from a
 * textual reference. A reference is first recognised by its prefix, then resolved to a path and
 * checked against the folder; reading goes through that check, while "data:" texts carry their own
 * bytes and skip the disk. Writing takes a ready file name, which `mediaFilename` can build. The
 * class keeps no state, so each call works out the folder again.
 */
#include "app/services/config_app/config_media_fs.h"

#include "app/utils/app_data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <stdexcept>

namespace app {

namespace {

bool startsWithDriveLetter(const QString &text)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return drive.match(text).hasMatch();
}

// Splits on both separators whatever the platform, so "C:\img\a.png" gives "a.png" on any system.
// Empty parts are skipped, so a trailing slash does not hide the last name.
QString lastPathSegment(const QString &path)
{
    const QStringList parts = path.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

} // namespace

QString ConfigMediaFs::folder()
{
    return QDir(AppDataFolder::path()).filePath(folderName());
}

bool ConfigMediaFs::isLocalConfigMediaRef(const QString &reference)
{
    const QString text = reference.trimmed();
    if (text.isEmpty())
        return false;
    return text.startsWith(QLatin1String("data:")) || text.startsWith(QLatin1String("file://")) ||
           text.startsWith(QLatin1Char('/')) || startsWithDriveLetter(text);
}

QString ConfigMediaFs::toLocalMediaDisplayUrl(const QString &reference)
{
    if (reference.startsWith(QLatin1String("data:")) || reference.startsWith(QLatin1String("file://")))
        return reference;
    return QUrl::fromLocalFile(reference).toString();
}

std::optional<QString> ConfigMediaFs::storedMediaPath(const QString &reference)
{
    const QString text = reference.trimmed();
    // "data:" counts as a local reference but has no path, so it is turned away here and handled
    // by the callers.
    if (!isLocalConfigMediaRef(text) || text.startsWith(QLatin1String("data:")))
        return std::nullopt;
    const QString path = text.startsWith(QLatin1String("file://")) ? QUrl(text).toLocalFile() : text;
    // A path this system cannot place absolutely (a drive letter here) is
    // never taken inside the folder.
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    return AppDataFolder::fileInside(folder(), path);
}

bool ConfigMediaFs::isStoredMedia(const QString &reference)
{
    const QString text = reference.trimmed();
    return text.startsWith(QLatin1String("data:")) || storedMediaPath(text).has_value();
}

std::optional<QByteArray> ConfigMediaFs::readConfigMediaBytes(const QString &reference)
{
    const QString text = reference.trimmed();
    if (text.startsWith(QLatin1String("data:"))) {
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma < 0)
            return std::nullopt;
        // Decoding stops at the first illegal character and gives none, instead of skipping it and
        // returning altered bytes. "data:image/png;base64,AAEC" gives the bytes 0, 1 and 2.
        const auto decoded =
            QByteArray::fromBase64Encoding(text.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }
    const std::optional<QString> path = storedMediaPath(text);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString ConfigMediaFs::writeConfigMediaBytes(const QByteArray &bytes, const QString &fileName)
{
    const QString dir = folder();
    // mkpath also succeeds when the folder already exists, so every write can call it.
    if (!QDir().mkpath(dir))
        throw std::runtime_error("dossier config_app_media impossible à créer");
    const QString path = QDir(dir).filePath(fileName);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place only on commit. A failed or short
    // write therefore leaves an earlier file of the same name untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("écriture impossible: %1").arg(fileName).toStdString());
    return path;
}

QString ConfigMediaFs::mediaFilename(const QString &kind, const PickedFile &file, std::optional<qint64> instanceId,
                                     qint64 millisecondsSinceEpoch)
{
    QString source = file.name;
    if (source.isEmpty() && !file.path.isEmpty())
        source = lastPathSegment(file.path);
    if (source.isEmpty())
        source = kind + QStringLiteral(".png");
    // Only the final extension is taken from the source name, so "a.tar.gz" gives ".gz" and
    // "photo.jp-g" falls back to ".png".
    static const QRegularExpression extension(QStringLiteral("\\.[A-Za-z0-9]+$"));
    const QRegularExpressionMatch match = extension.match(source);
    const QString ext = match.hasMatch() ? match.captured(0).toLower() : QStringLiteral(".png");
    // Kind "logo", name "Photo.JPEG", instance 7 and time 1700000000000 give
    // "logo_7_1700000000000.jpeg".
    return QStringLiteral("%1_%2_%3%4").arg(kind).arg(instanceId.value_or(0)).arg(millisecondsSinceEpoch).arg(ext);
}

} // namespace app
