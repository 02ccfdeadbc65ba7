#include "app/services/config_app/logo_background_remover.h"

#include "app/services/config_app/logo_background_remover_file.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace app {

namespace {

constexpr int kTransparentAlpha = 30;

bool isTransparentLike(QRgb pixel)
{
    return qAlpha(pixel) <= kTransparentAlpha;
}

bool isBackgroundPixel(QRgb pixel)
{
    return LogoBackgroundRemover::isBackgroundColor(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

// Which pixels the corner fill clears: each corner fills from itself over
// background pixels; a nearly transparent pixel is cleared but not spread
// from. A pixel is queued at most once (its colour decides the same way
// whichever side reaches it).
std::vector<quint8> cornerFillMask(const QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    const qsizetype count = qsizetype(width) * height;
    std::vector<quint8> masked(size_t(count), 0);
    std::vector<quint8> queued(size_t(count), 0);
    std::vector<qsizetype> stack;
    const int seeds[4][2] = {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
    for (const auto &seed : seeds) {
        const qsizetype start = qsizetype(seed[1]) * width + seed[0];
        if (queued[size_t(start)])
            continue;
        queued[size_t(start)] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const qsizetype at = stack.back();
            stack.pop_back();
            const int x = int(at % width);
            const int y = int(at / width);
            const QRgb pixel = reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
            if (isTransparentLike(pixel)) {
                masked[size_t(at)] = 1;
                continue;
            }
            if (!isBackgroundPixel(pixel))
                continue;
            masked[size_t(at)] = 1;
            const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            for (const auto &n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= height)
                    continue;
                const qsizetype index = qsizetype(n[1]) * width + n[0];
                if (queued[size_t(index)])
                    continue;
                queued[size_t(index)] = 1;
                stack.push_back(index);
            }
        }
    }
    return masked;
}

QImage decodePicked(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

// The optimised image's PNG: a size already measured for an unchanged
// image is not encoded again.
QByteArray optimizedPng(const QImage &image, QImage *finalImage = nullptr)
{
    QImage current = LogoBackgroundRemover::resizeToMaxDimension(image, LogoBackgroundRemover::kMaxSide);
    QByteArray encoded;
    bool encodedCurrent = false;
    for (int pass = 0; pass < 4; ++pass) {
        if (!encodedCurrent) {
            encoded = LogoBackgroundRemover::encodePng(current);
            encodedCurrent = true;
        }
        if (encoded.size() <= LogoBackgroundRemover::kMaxPngBytes)
            break;
        const int limit = std::clamp(LogoBackgroundRemover::kMaxSide - 200 * pass, LogoBackgroundRemover::kMinSide,
                                     LogoBackgroundRemover::kMaxSide);
        const QImage smaller = LogoBackgroundRemover::resizeToMaxDimension(current, limit);
        if (smaller.size() != current.size()) {
            current = smaller;
            encodedCurrent = false;
        }
    }
    if (!encodedCurrent)
        encoded = LogoBackgroundRemover::encodePng(current);
    if (finalImage)
        *finalImage = current;
    return encoded;
}

} // namespace

bool LogoBackgroundRemover::isBackgroundColor(int red, int green, int blue)
{
    const int high = std::max({red, green, blue});
    const int low = std::min({red, green, blue});
    const long luminance = std::lround(0.299 * red + 0.587 * green + 0.114 * blue);
    if (low >= 213)
        return true;
    if (high - low <= 28 && low >= 199)
        return true;
    return high - low <= 45 && luminance >= 80 && high <= 250;
}

QImage LogoBackgroundRemover::removeBackground(const QImage &source, bool wholeImage)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QImage result = image.copy();
    const int width = image.width();
    const int height = image.height();
    if (width == 0 || height == 0)
        return result;
    if (wholeImage) {
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
            for (int x = 0; x < width; ++x)
                if (isTransparentLike(line[x]) || isBackgroundPixel(line[x]))
                    line[x] = qRgba(0, 0, 0, 0);
        }
        return result;
    }
    const std::vector<quint8> masked = cornerFillMask(image);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x)
            if (masked[size_t(qsizetype(y) * width + x)])
                line[x] = qRgba(0, 0, 0, 0);
    }
    return result;
}

QImage LogoBackgroundRemover::resizeToMaxDimension(const QImage &image, int limit)
{
    if (std::max(image.width(), image.height()) <= limit)
        return image;
    if (image.width() < image.height())
        return image.scaledToHeight(limit, Qt::SmoothTransformation);
    return image.scaledToWidth(limit, Qt::SmoothTransformation);
}

QByteArray LogoBackgroundRemover::encodePng(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(6);
    if (!writer.write(image))
        return {};
    return out;
}

QImage LogoBackgroundRemover::optimizeForUpload(const QImage &image)
{
    QImage out;
    optimizedPng(image, &out);
    return out;
}

std::optional<PickedFile> LogoBackgroundRemover::processNow(const PickedFile &file, bool wholeImage,
                                                            const QString &prefix)
{
    try {
        if (file.bytes.isEmpty())
            return file;
        const QImage decoded = decodePicked(file.bytes);
        if (decoded.isNull())
            return std::nullopt;
        const QByteArray png = optimizedPng(removeBackground(decoded, wholeImage));
        if (png.isEmpty())
            return std::nullopt;
        const QString name = QStringLiteral("%1_%2.png").arg(prefix).arg(QDateTime::currentMSecsSinceEpoch());
        return persistProcessedPng(png, name);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("⚠️ LogoBackgroundRemover: ") + QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

QCoro::Task<std::optional<PickedFile>> LogoBackgroundRemover::process(PickedFile file, bool wholeImage, QString prefix)
{
    QFuture<std::optional<PickedFile>> future =
        QtConcurrent::run([file, wholeImage, prefix]() { return processNow(file, wholeImage, prefix); });
    std::optional<PickedFile> processed = co_await future;
    co_return processed;
}

QCoro::Task<PickedFile> LogoBackgroundRemover::processPortraitOrOriginal(PickedFile file)
{
    const QString prefix = QStringLiteral("photo");
    std::optional<PickedFile> processed = co_await process(file, false, prefix);
    co_return processed ? *processed : file;
}

} // namespace app
