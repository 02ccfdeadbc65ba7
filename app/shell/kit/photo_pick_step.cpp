/*
 * Turns a file the user picks into a bounded, upright JPEG copy and gives back its path. The UI
 * port supplies the file, `scaled` moves the work to the thread pool, and `scaleNow` decodes,
 * shrinks, flattens and saves. A picture that cannot be prepared yields its own path, so the
 * caller can't assume a JPEG.
 */
#include "app/shell/kit/photo_pick_step.h"

#include "app/shell/kit/ui_port.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <stdexcept>

namespace app {

const char *const PhotoPickStep::kCameraUnavailable = "caméra non disponible";

QCoro::Task<std::optional<QString>> PhotoPickStep::pick(Source source, UiPort &ui, QString title,
                                                         QStringList filters)
{
    // Thrown inside a coroutine, so the caller meets the exception when awaiting the task.
    if (source == Source::camera)
        throw std::runtime_error(kCameraUnavailable);
    const std::optional<QString> picked = co_await ui.pickFile(title, filters);
    if (!picked || picked->isEmpty())
        co_return std::nullopt;
    const QString prepared = co_await scaled(*picked);
    co_return prepared;
}

QCoro::Task<QString> PhotoPickStep::scaled(QString path)
{
    // The JPEG codec is a plug-in: loaded here, on the UI thread, its
    // objects are not made from a pool thread.
    static const bool jpegLoaded = []() {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        return QImage(1, 1, QImage::Format_RGB32).save(&buffer, "JPEG");
    }();
    Q_UNUSED(jpegLoaded);
    QFuture<QString> future = QtConcurrent::run([path]() { return scaleNow(path); });
    const QString prepared = co_await future;
    co_return prepared;
}

QString PhotoPickStep::scaleNow(const QString &path)
{
    QImageReader reader(path);
    // Must be set before read(), which then applies the orientation stored in the file to the
    // pixels.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return path;
    // Only shrinks: 4096 x 3072 becomes 2048 x 1536, while 1000 x 800 keeps its size but is still
    // written again.
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: what was transparent becomes white.
        QImage flat(image.size(), QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so it is filled before anything is drawn over it.
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        // Ended before `flat` is shared with `image`, so no active painter still refers to it.
        painter.end();
        image = flat;
    }
    // Two picks within one millisecond still get files of their own.
    static std::atomic<int> sequence{0};
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString out = QDir(dir).filePath(QStringLiteral("picked_%1_%2.jpg")
                                               .arg(QDateTime::currentMSecsSinceEpoch())
                                               .arg(sequence.fetch_add(1)));
    return image.save(out, "JPEG", kJpegQuality) ? out : path;
}

} // namespace app
