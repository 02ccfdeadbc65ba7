#pragma once

#include "app/services/config_app/picked_file.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace app {

// The establishment's images kept on this computer: one file per picked
// image in "config_app_media" of the application's data folder, named
// "<kind>_<establishment>_<milliseconds>.<ext>". A record refers to one by
// its path (the storage key) and its "file://" address (the display URL).
// Only files inside that folder, or "data:" addresses, are ever read: a
// path named by the back end elsewhere on disk is neither read nor sent.
class ConfigMediaFs
{
public:
    static QString folderName() { return QStringLiteral("config_app_media"); }
    // The folder's path (not created here).
    static QString folder();

    // Trimmed, starts with "data:", "file://" or "/", or with a drive
    // letter, a colon and a slash or backslash.
    static bool isLocalConfigMediaRef(const QString &reference);
    // "data:" and "file://" texts unchanged; any other text is a path,
    // given back as its "file://" address.
    static QString toLocalMediaDisplayUrl(const QString &reference);
    // A "data:" address, or a path (or "file://" address) of an existing
    // file inside the media folder.
    static bool isStoredMedia(const QString &reference);
    // The bytes of a "data:" address (Base64 after the first ","), or of a
    // stored media file; none for anything else, a missing file or bad
    // Base64.
    static std::optional<QByteArray> readConfigMediaBytes(const QString &reference);
    // Writes the bytes whole under `fileName` in the media folder (created
    // when missing) and returns the file's path; throws when it cannot.
    static QString writeConfigMediaBytes(const QByteArray &bytes, const QString &fileName);

    // "<kind>_<establishment or 0>_<milliseconds><.ext>": the extension is
    // the source name's last "." and letters or digits, lower-cased, else
    // ".png"; the source name is the picked file's name, else the last
    // segment of its path, else "<kind>.png".
    static QString mediaFilename(const QString &kind, const PickedFile &file, std::optional<qint64> instanceId,
                                 qint64 millisecondsSinceEpoch);

    // The stored file a reference names, as its canonical path; none when
    // it is no local path or lies outside the folder.
    static std::optional<QString> storedMediaPath(const QString &reference);
};

} // namespace app
