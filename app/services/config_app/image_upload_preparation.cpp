/*
 * Converts a picked image to bytes, a file name and a content type that agree with each other,
 * ready to become a form part. `prepare` tries to decode the bytes and re-encode them as PNG; the
 * signature tests serve to retry with a named decoder and to decide what may pass undecoded.
 * `tryPrepare` wraps it for callers that can go on without the image.
 */
#include "app/services/config_app/image_upload_preparation.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <exception>
#include <stdexcept>

namespace app {

namespace {

QImage decodeUploadImage(const QByteArray &bytes, const char *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Applies the orientation stored in the image's metadata to the pixels, so the re-encoded PNG
    // is upright without it. Only the first frame of an animation is read.
    reader.setAutoTransform(true);
    return reader.read();
}

QByteArray encodeUploadPng(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("encodage PNG impossible");
    return out;
}

} // namespace

MultipartPart ImageUploadPreparation::Upload::part(const QString &name) const
{
    return MultipartPart::file(name, fileName, bytes, contentType);
}

bool ImageUploadPreparation::looksLikeJpeg(const QByteArray &bytes)
{
    // The casts matter where char is signed: a raw 0xFF byte would compare as -1.
    return bytes.size() >= 3 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8 && quint8(bytes[2]) == 0xFF;
}

bool ImageUploadPreparation::looksLikePng(const QByteArray &bytes)
{
    return bytes.size() >= 8 && quint8(bytes[0]) == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

bool ImageUploadPreparation::looksLikeGif(const QByteArray &bytes)
{
    return bytes.size() >= 6 && (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"));
}

bool ImageUploadPreparation::looksLikeWebp(const QByteArray &bytes)
{
    // Bytes 4 to 7 hold the RIFF chunk's size, which varies, so they are left out of the
    // comparison.
    return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

QString ImageUploadPreparation::resolveUploadFilename(const PickedFile &file)
{
    if (!file.name.isEmpty())
        return file.name;
    // Empty parts are kept here, so a path ending in a separator has an empty last part and falls
    // back to "upload.png".
    const QStringList parts = file.path.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    const QString last = parts.isEmpty() ? QString() : parts.last();
    return last.isEmpty() ? QStringLiteral("upload.png") : last;
}

QString ImageUploadPreparation::uploadBasename(const PickedFile &file)
{
    QString name = resolveUploadFilename(file);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "photo.final.heic" becomes "photo.final", while ".png" keeps its leading dot and would be
    // sent as ".png.png".
    if (dot >= 1)
        name = name.left(dot);
    return name.isEmpty() ? QStringLiteral("upload") : name;
}

ImageUploadPreparation::Upload ImageUploadPreparation::prepare(const PickedFile &file)
{
    const QByteArray &bytes = file.bytes;
    if (bytes.isEmpty())
        throw std::invalid_argument("Fichier image vide");
    const QString base = uploadBasename(file);
    QImage image = decodeUploadImage(bytes);
    // Format detection comes first; a decoder is named only when it found nothing and the
    // signature matches, so ordinary images are decoded once.
    if (image.isNull() && looksLikeWebp(bytes))
        image = decodeUploadImage(bytes, "webp");
    if (image.isNull() && looksLikeGif(bytes))
        image = decodeUploadImage(bytes, "gif");
    if (!image.isNull())
        return {encodeUploadPng(image), base + QStringLiteral(".png"), "image/png"};
    // From here the image could not be decoded. The extension follows the signature, not the
    // picked name, so name, type and bytes stay consistent. WebP and GIF have no such way through
    // and are refused.
    if (looksLikePng(bytes))
        return {bytes, base + QStringLiteral(".png"), "image/png"};
    if (looksLikeJpeg(bytes))
        return {bytes, base + QStringLiteral(".jpg"), "image/jpeg"};
    QString shown = file.name;
    if (shown.isEmpty())
        shown = file.path;
    if (shown.isEmpty())
        shown = base;
    throw std::invalid_argument(QStringLiteral("Format image non supporté (%1, %2 octets). Utilisez JPG ou PNG.")
                                    .arg(shown)
                                    .arg(bytes.size())
                                    .toStdString());
}

std::optional<ImageUploadPreparation::Upload> ImageUploadPreparation::tryPrepare(const PickedFile &file)
{
    try {
        return prepare(file);
    } catch (const std::exception &e) {
        // The messages were built with toStdString, which gives UTF-8, so they are read back as
        // UTF-8.
        qDebug().noquote() << QStringLiteral("⚠️ ParametreAppApiService: image ignorée - ") + QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

} // namespace app
