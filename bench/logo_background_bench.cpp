// A 4000 x 3000 photo of a logo on a light background, as a phone takes it:
// its background removed and the result brought under the upload size, off
// the UI thread. Prints the time (target under 2 s), the output size
// (target at most 1.9 MB) and the UI timer's longest gap meanwhile.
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
QByteArray cameraPhoto()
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
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPG", 90);
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    app::PickedFile picked;
    picked.bytes = cameraPhoto();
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
        std::printf("the photo could not be processed\n");
        return 1;
    }
    const QImage result = QImage::fromData(processed->bytes);
    std::printf("4000 x 3000 photo (%lld bytes of JPEG) to a %d x %d PNG of %lld bytes (%s %lld) in %.0f ms (%s %.0f ms); "
                "UI timer of 10 ms, longest gap %.1f ms\n",
                static_cast<long long>(picked.bytes.size()), result.width(), result.height(),
                static_cast<long long>(processed->bytes.size()),
                processed->bytes.size() <= kTargetBytes ? "at most" : "NOT at most",
                static_cast<long long>(kTargetBytes), ms, ms < kTargetMs ? "under" : "NOT under", kTargetMs,
                longestGap);
    QFile::remove(processed->path);
    return 0;
}
