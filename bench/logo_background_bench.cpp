// Two 4000 x 3000 photos as a phone takes them, a logo on a light
// background and a busy outdoor scene: the background removed and the
// result brought under the upload size, off the UI thread. Prints for each
// the time (target under 2 s), the output size (target at most 1.9 MB) and
// the UI timer's longest gap meanwhile.
#include "app/services/config_app/logo_background_remover.h"

#include <QBuffer>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kTargetMs = 2000.0;
constexpr qsizetype kTargetBytes = 1900000;

// A light, slightly uneven background with sensor noise, and a coloured
// emblem with a white inside in the middle; saved as a camera JPEG.
QByteArray jpegOf(const QImage &photo)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPG", 90);
    return bytes;
}

QByteArray logoPhoto()
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(2024);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int shade = 238 + (x + y) * 12 / 7000 + int(random.bounded(5)) - 2;
            line[x] = qRgb(shade, shade, std::min(255, shade + 2));
        }
    }
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1A, 0x52, 0x76), 120));
    painter.setBrush(QColor(0x2E, 0x7D, 0x32));
    painter.drawEllipse(QPoint(2000, 1500), 900, 900);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(2000, 1500), 450, 450);
    painter.setPen(QPen(QColor(0xC0, 0x39, 0x2B), 60));
    painter.drawLine(1300, 1500, 2700, 1500);
    painter.end();
    return jpegOf(photo);
}

// A saturated sky over green ground with leaves: nothing is background, and
// the sensor noise keeps the PNG large.
QByteArray outdoorPhoto()
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int n = int(random.bounded(13)) - 6;
            if (y < 1400)
                line[x] = qRgb(40 + y / 40 + n, 110 + y / 30 + n, 220 + n);
            else
                line[x] = qRgb(50 + (x % 97) / 4 + n, 120 + ((x * 7 + y * 3) % 61) + n, 40 + n);
        }
    }
    return jpegOf(photo);
}

bool runOne(const char *label, const QByteArray &jpeg)
{
    app::PickedFile picked;
    picked.bytes = jpeg;
    picked.name = QStringLiteral("IMG_2024.jpg");

    QElapsedTimer gap;
    double longestGap = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&]() {
        longestGap = std::max(longestGap, gap.nsecsElapsed() / 1e6);
        gap.restart();
    });
    QElapsedTimer timer;
    timer.start();
    gap.start();
    tick.start();
    const std::optional<app::PickedFile> processed =
        QCoro::waitFor(app::LogoBackgroundRemover::process(picked, false, QStringLiteral("logo")));
    const double ms = timer.nsecsElapsed() / 1e6;
    tick.stop();
    if (!processed) {
        std::printf("%s: the photo could not be processed\n", label);
        return false;
    }
    const QImage result = QImage::fromData(processed->bytes);
    std::printf("%s, 4000 x 3000 (%lld bytes of JPEG), to a %d x %d PNG of %lld bytes (%s %lld) in %.0f ms "
                "(%s %.0f ms); UI timer of 10 ms, longest gap %.1f ms\n",
                label, static_cast<long long>(picked.bytes.size()), result.width(), result.height(),
                static_cast<long long>(processed->bytes.size()),
                processed->bytes.size() <= kTargetBytes ? "at most" : "NOT at most",
                static_cast<long long>(kTargetBytes), ms, ms < kTargetMs ? "under" : "NOT under", kTargetMs,
                longestGap);
    QFile::remove(processed->path);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const bool logo = runOne("logo on a light background", logoPhoto());
    const bool outdoor = runOne("outdoor scene", outdoorPhoto());
    return logo && outdoor ? 0 : 1;
}
