#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

class UiPort;

// The one way a screen gets a photo from the user: a file chosen through
// the UI port (the gallery), or the camera, then the picture brought to at
// most 2048 px on each side and written as JPEG at quality 90, as a phone's
// image picker hands it over. The profile and the student page both use it.
//
// This build has no capture device support: the camera throws
// std::runtime_error with "caméra non disponible", which the screens report
// as their photo-taking error.
class PhotoPickStep
{
public:
    enum class Source { gallery, camera };

    static constexpr int kMaxSide = 2048;
    static constexpr int kJpegQuality = 90;
    static const char *const kCameraUnavailable;

    // The prepared picture's path; none when the user cancelled.
    static QCoro::Task<std::optional<QString>> pick(Source source, UiPort &ui, QString title, QStringList filters);

    // The picture at `path` prepared off the UI thread (see `scaleNow`).
    static QCoro::Task<QString> scaled(QString path);
    // The picture turned upright, fitted inside 2048 x 2048 and written as
    // "picked_<ms>.jpg" in the temporary folder at quality 90; the path
    // itself when it cannot be decoded or the copy cannot be written.
    static QString scaleNow(const QString &path);
};

} // namespace app
