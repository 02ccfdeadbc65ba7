#pragma once

#include <QByteArray>
#include <QString>

namespace app {

// An image the user picked (or one rebuilt from stored media): its bytes,
// its name and its path, either of which may be empty.
struct PickedFile
{
    QByteArray bytes;
    QString name;
    QString path;
    // Empty: told by the name or the bytes where needed.
    QByteArray contentType;

    // The file at `path` (no bytes when it cannot be read), named after it.
    static PickedFile fromPath(const QString &path);
};

} // namespace app
