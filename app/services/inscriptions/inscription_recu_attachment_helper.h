#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A receipt file attached to an enrolment, carried inside the queued
// payload as a data URL until the save reaches the back end.
class InscriptionRecuAttachmentHelper
{
public:
    static constexpr qint64 kMaxBytes = 2 * 1024 * 1024;

    // {"data": "data:<mime>;base64,...", "filename": base name}; none when
    // the file is unreadable or larger than 2 MiB.
    static std::optional<QVariantMap> toBase64Payload(const QString &path);
    // By extension, lower case: pdf, png, webp, gif; anything else is JPEG.
    static QString mimeFromName(const QString &fileName);
    // The last segment of a path, split at "/" and at "\" alike, so that a
    // path written on any system gives the same name.
    static QString baseName(const QString &path);
};

} // namespace app
