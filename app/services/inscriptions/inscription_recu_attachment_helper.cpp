/*
 * Turns a file on disk into a base64 data URI paired with its bare name, the type being chosen
 * from the extension alone. An empty path, a read failure or an oversized file gives none.
 */
#include "app/services/inscriptions/inscription_recu_attachment_helper.h"

#include <QFile>

namespace app {

std::optional<QVariantMap> InscriptionRecuAttachmentHelper::toBase64Payload(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.size() > kMaxBytes)
        return std::nullopt;
    // Asking for one byte over the limit catches a file that grew after the size check, without
    // loading all of it.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    const QString name = baseName(path);
    return QVariantMap{
        {QStringLiteral("data"),
         QStringLiteral("data:") + mimeFromName(name) + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64())},
        {QStringLiteral("filename"), name},
    };
}

QString InscriptionRecuAttachmentHelper::mimeFromName(const QString &fileName)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".pdf")))
        return QStringLiteral("application/pdf");
    if (lower.endsWith(QLatin1String(".png")))
        return QStringLiteral("image/png");
    if (lower.endsWith(QLatin1String(".webp")))
        return QStringLiteral("image/webp");
    if (lower.endsWith(QLatin1String(".gif")))
        return QStringLiteral("image/gif");
    // Any other extension, or none, is labelled JPEG.
    return QStringLiteral("image/jpeg");
}

QString InscriptionRecuAttachmentHelper::baseName(const QString &path)
{
    // The later of the two separators wins, so "C:\docs/a.png" gives "a.png"; a path ending in one
    // gives an empty name.
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace app
