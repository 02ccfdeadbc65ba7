#pragma once

#include "app/services/config_app/picked_file.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

#include <optional>

namespace app {

// Prepares a picked image as a logo, stamp or portrait: its plain light
// background made transparent (from the corners, or everywhere), scaled to
// at most 1200 px and smaller again while its PNG is over 1.9 MB, written
// to a temporary PNG. The work runs on the global thread pool: the UI
// thread only awaits it.
class LogoBackgroundRemover
{
public:
    static constexpr qsizetype kMaxPngBytes = 1900000;
    static constexpr int kMaxSide = 1200;
    static constexpr int kMinSide = 600;

    // The processed PNG in the temporary folder; the file itself when it has
    // no bytes; none when it cannot be decoded or processing fails.
    static QCoro::Task<std::optional<PickedFile>> process(PickedFile file, bool wholeImage, QString prefix);
    // The corner fill with the prefix "photo", or the picked file itself
    // when that gives none.
    static QCoro::Task<PickedFile> processPortraitOrOriginal(PickedFile file);

    // What `process` does, on the calling thread.
    static std::optional<PickedFile> processNow(const PickedFile &file, bool wholeImage, const QString &prefix);

    // Very light, light and nearly grey, or greyish and not dark.
    static bool isBackgroundColor(int red, int green, int blue);
    // A new ARGB image of the same size: the background pixels (and the
    // nearly transparent ones) cleared, reached from the four corners or,
    // with `wholeImage`, everywhere.
    static QImage removeBackground(const QImage &source, bool wholeImage);
    // At most 1200 px on the longer side, then 1000, 800 and 600 while the
    // PNG is over the limit.
    static QImage optimizeForUpload(const QImage &image);
    static QImage resizeToMaxDimension(const QImage &image, int limit);
    // PNG at compression level 6.
    static QByteArray encodePng(const QImage &image);
};

} // namespace app
