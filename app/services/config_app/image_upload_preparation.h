#pragma once

#include "app/services/config_app/picked_file.h"
#include "app/services/http/http_request.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace app {

// An image made ready for a multipart form: any image the codec decodes
// travels as PNG, undecodable PNG or JPEG bytes travel unchanged, anything
// else is refused so that the form goes without it.
class ImageUploadPreparation
{
public:
    struct Upload
    {
        QByteArray bytes;
        QString fileName;
        QByteArray contentType;

        MultipartPart part(const QString &name) const;
    };

    // Throws std::invalid_argument with "Fichier image vide" or the
    // unsupported-format message.
    static Upload prepare(const PickedFile &file);
    // The same, a refusal or failure logged and given as none.
    static std::optional<Upload> tryPrepare(const PickedFile &file);

    // The picked file's name, else the last segment of its path, else
    // "upload.png".
    static QString resolveUploadFilename(const PickedFile &file);
    // That name cut before its last "." (a dot at position 0 is kept);
    // "upload" when empty.
    static QString uploadBasename(const PickedFile &file);

    static bool looksLikeJpeg(const QByteArray &bytes);
    static bool looksLikePng(const QByteArray &bytes);
    static bool looksLikeGif(const QByteArray &bytes);
    static bool looksLikeWebp(const QByteArray &bytes);
};

} // namespace app
