/*
 * Clears the light background of an image, shrinks the result until its PNG is small enough and
 * writes it to a file. `processNow` runs the chain: decode, clear, resize and encode, persist.
 * `process` runs it on a pool thread and resumes its caller with the result. Clearing either tests
 * each pixel alone or classifies the pixels, floods from the corners and derives a mask before
 * changing any pixel. No state is shared between calls, so several may run at once.
 */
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
#include <exception>
#include <vector>

namespace app {

namespace {

// Alpha from 0 to 30 out of 255 counts as transparent, the bound included.
constexpr int kTransparentAlpha = 30;
constexpr int kPngCompressionRatio = 61;

bool isTransparentLike(QRgb pixel)
{
    return qAlpha(pixel) <= kTransparentAlpha;
}

bool isBackgroundPixel(QRgb pixel)
{
    return LogoBackgroundRemover::isBackgroundColor(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

// What each pixel is to the fill.
enum PixelClass : quint8 {
    OtherPixel = 0,
    BackgroundPixel = 1,  // spreads the fill
    TransparentPixel = 2, // cleared when reached, spreads nothing
    ReachedPixel = 3,     // a background pixel the fill reached
};

// Expects 32-bit ARGB pixels, as `removeBackground` supplies. The classes are packed row after row
// at y * width + x, with none of the padding a scan line may have.
std::vector<quint8> classifyPixels(const QImage &image)
{
    const int width = image.width();
    std::vector<quint8> classes(size_t(qsizetype(width) * image.height()), OtherPixel);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        quint8 *out = classes.data() + qsizetype(y) * width;
        for (int x = 0; x < width; ++x) {
            // Alpha is tested before colour: an invisible white pixel would otherwise count as
            // background and spread the fill.
            if (isTransparentLike(line[x]))
                out[x] = TransparentPixel;
            else if (isBackgroundPixel(line[x]))
                out[x] = BackgroundPixel;
        }
    }
    return classes;
}

// The background pixels joined to one corner through background pixels,
// filled span by span.
void fillFrom(std::vector<quint8> &classes, int width, int height, int seedX, int seedY)
{
    auto at = [&](int x, int y) -> quint8 & { return classes[size_t(qsizetype(y) * width + x)]; };
    if (at(seedX, seedY) != BackgroundPixel)
        return;
    std::vector<std::pair<int, int>> stack{{seedX, seedY}};
    while (!stack.empty()) {
        // Copies the coordinates out, since pop_back destroys the stacked pair.
        const auto [x, y] = stack.back();
        stack.pop_back();
        // Two spans can queue the same pixel; the second visit finds it already reached and stops.
        // Each span that is processed marks at least one pixel, so the loop ends.
        if (at(x, y) != BackgroundPixel)
            continue;
        int left = x;
        while (left > 0 && at(left - 1, y) == BackgroundPixel)
            --left;
        int right = x;
        while (right < width - 1 && at(right + 1, y) == BackgroundPixel)
            ++right;
        for (int i = left; i <= right; ++i)
            at(i, y) = ReachedPixel;
        // Only the rows directly above and below are searched, so pixels touching by a corner are
        // not joined.
        for (const int row : {y - 1, y + 1}) {
            if (row < 0 || row >= height)
                continue;
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                const bool open = at(i, row) == BackgroundPixel;
                // One seed is enough for each run, as it widens both ways when popped. For a span
                // from 2 to 8 with background at 2 to 4 and 7 to 8 in the next row, only 2 and 7
                // are pushed.
                if (open && !inRun)
                    stack.emplace_back(i, row);
                inRun = open;
            }
        }
    }
}

// Which pixels the corner fill clears: from each corner over background
// pixels; a nearly transparent pixel is cleared when the fill (or a corner)
// reaches it, and spreads nothing.
std::vector<quint8> cornerFillMask(const QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    std::vector<quint8> classes = classifyPixels(image);
    // Needs a non-empty image, or width - 1 would be -1. In an image one pixel wide or high some
    // corners coincide; the repeated seed is already reached and does nothing.
    const int seeds[4][2] = {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
    for (const auto &seed : seeds)
        fillFrom(classes, width, height, seed[0], seed[1]);
    std::vector<quint8> masked(classes.size(), 0);
    auto reached = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               classes[size_t(qsizetype(y) * width + x)] == ReachedPixel;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t index = size_t(qsizetype(y) * width + x);
            if (classes[index] == ReachedPixel)
                masked[index] = 1;
            else if (classes[index] == TransparentPixel)
                masked[index] = reached(x - 1, y) || reached(x + 1, y) || reached(x, y - 1) || reached(x, y + 1);
        }
    }
    // A transparent corner starts no fill and may have no reached neighbour, so it is marked
    // separately.
    for (const auto &seed : seeds) {
        const size_t index = size_t(qsizetype(seed[1]) * width + seed[0]);
        if (classes[index] == TransparentPixel)
            masked[index] = 1;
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
    // A 3000 x 1500 image starts at 1200 x 600. While the PNG stays too large, pass 0 changes
    // nothing, as its limit is also 1200, and the next passes give 1000 x 500, 800 x 400 and 600 x
    // 300.
    QImage current = LogoBackgroundRemover::resizeToMaxDimension(image, LogoBackgroundRemover::kMaxSide);
    QByteArray encoded;
    bool encodedCurrent = false;
    for (int pass = 0; pass < 4; ++pass) {
        if (!encodedCurrent) {
            encoded = LogoBackgroundRemover::encodePng(current);
            encodedCurrent = true;
        }
        // A failed encoding is empty, so it also ends the loop here; `processNow` then refuses the
        // empty result.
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
    // Reached when the last pass still shrank the image. That final size is encoded and kept
    // whatever its byte count.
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
    // The lowest channel alone decides here, so a pale tint such as (255, 230, 213) passes despite
    // its spread of 42.
    if (low >= 213)
        return true;
    if (high - low <= 28 && low >= 199)
        return true;
    // The luminance 0.299 R + 0.587 G + 0.114 B, rounded half up, is at
    // least 80: in thousandths, at least 79 500.
    const int luminance = 299 * red + 587 * green + 114 * blue;
    // Plain mid greys pass too: (80, 80, 80) gives 80000, while (79, 79, 79) gives 79000 and
    // fails. (255, 212, 212) fails every test, its spread being 43 and its highest channel above
    // 250.
    return high - low <= 45 && luminance >= 79500 && high <= 250;
}

QImage LogoBackgroundRemover::removeBackground(const QImage &source, bool wholeImage)
{
    // Gives every source an alpha channel and plain 32-bit pixels, which the casts below rely on.
    // The colours are not premultiplied, so a translucent pixel is judged by its real colour.
    QImage result = source.convertToFormat(QImage::Format_ARGB32);
    const int width = result.width();
    const int height = result.height();
    if (width == 0 || height == 0)
        return result;
    if (wholeImage) {
        for (int y = 0; y < height; ++y) {
            // Non-const scanLine detaches shared pixel data, so `source` stays unchanged even when
            // the conversion had nothing to do.
            auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
            for (int x = 0; x < width; ++x)
                if (isTransparentLike(line[x]) || isBackgroundPixel(line[x]))
                    line[x] = qRgba(0, 0, 0, 0);
        }
        return result;
    }
    const std::vector<quint8> masked = cornerFillMask(result);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        const quint8 *row = masked.data() + qsizetype(y) * width;
        for (int x = 0; x < width; ++x)
            if (row[x])
                line[x] = qRgba(0, 0, 0, 0);
    }
    return result;
}

QImage LogoBackgroundRemover::resizeToMaxDimension(const QImage &image, int limit)
{
    // Never enlarges. Otherwise the longer side becomes `limit` and the other follows in
    // proportion: 1500 x 3000 at 1200 gives 600 x 1200.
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
    // Qt takes the PNG compression as 0 to 100 and gives zlib value * 9 / 91:
    // 61 is zlib's level 6 (a value under 11 would store the pixels as is).
    writer.setCompression(kPngCompressionRatio);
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
        // No bytes means nothing to process, and the file goes back as a success, not as none.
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
    // The lambda holds its own copies, so the worker does not depend on the coroutine's frame
    // staying alive.
    QFuture<std::optional<PickedFile>> future =
        QtConcurrent::run([file, wholeImage, prefix]() { return processNow(file, wholeImage, prefix); });
    std::optional<PickedFile> processed = co_await future;
    co_return processed;
}

QCoro::Task<PickedFile> LogoBackgroundRemover::processPortraitOrOriginal(PickedFile file)
{
    const QString prefix = QStringLiteral("photo");
    // Passes a copy, so the original is still here for the fallback. Without `wholeImage`, light
    // areas of the portrait not joined to a corner are kept.
    std::optional<PickedFile> processed = co_await process(file, false, prefix);
    co_return processed ? *processed : file;
}

} // namespace app
