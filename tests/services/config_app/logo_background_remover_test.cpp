// The background of a picked logo made transparent, and the image brought
// under the upload size, off the UI thread.
#include "tests/support/test_registry.h"

#include "app/services/config_app/logo_background_remover.h"

#include <QBuffer>
#include <QCoroTask>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

using namespace app;

namespace {

// A white square logo with a blue ring whose inside is white too.
QImage ringLogo()
{
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0x1A, 0x52, 0x76), 6));
    painter.drawEllipse(QRect(10, 10, 40, 40));
    return image;
}

bool transparentAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 0;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    return image;
}

PickedFile pickedBytes(const QByteArray &bytes)
{
    PickedFile file;
    file.bytes = bytes;
    file.name = QStringLiteral("logo.png");
    return file;
}

} // namespace

class LogoBackgroundRemoverTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void backgroundPixels_data()
    {
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::addColumn<bool>("background");
        QTest::newRow("white") << 255 << 255 << 255 << true;
        QTest::newRow("very light") << 250 << 250 << 250 << true;
        QTest::newRow("light, nearly grey") << 200 << 205 << 210 << true;
        QTest::newRow("pale yellow") << 255 << 255 << 200 << false;
        QTest::newRow("pale red") << 255 << 200 << 200 << false;
        QTest::newRow("mid grey") << 90 << 90 << 90 << true;
        QTest::newRow("dark grey") << 70 << 70 << 70 << false;
        QTest::newRow("too bright for the grey rule") << 251 << 210 << 206 << false;
        QTest::newRow("luminance 80 exactly") << 80 << 80 << 80 << true;
        QTest::newRow("luminance 79") << 79 << 79 << 79 << false;
        QTest::newRow("saturated blue") << 0x1A << 0x52 << 0x76 << false;
        QTest::newRow("spread 28 at 199") << 199 << 227 << 210 << true;
        QTest::newRow("black") << 0 << 0 << 0 << false;
    }
    void backgroundPixels()
    {
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QFETCH(bool, background);
        QCOMPARE(LogoBackgroundRemover::isBackgroundColor(red, green, blue), background);
    }

    // From the corners only the white around the ring goes; the white inside
    // stays. The whole-image pass clears both.
    void cornerFillKeepsEnclosedWhite()
    {
        const QImage logo = ringLogo();
        const QImage corners = LogoBackgroundRemover::removeBackground(logo, false);
        QVERIFY(transparentAt(corners, 0, 0));
        QVERIFY(transparentAt(corners, 59, 30));
        QVERIFY(!transparentAt(corners, 30, 30));
        QCOMPARE(QColor(corners.pixel(30, 30)), QColor(Qt::white));
        QVERIFY(!transparentAt(corners, 30, 10)); // the ring itself
        const QImage whole = LogoBackgroundRemover::removeBackground(logo, true);
        QVERIFY(transparentAt(whole, 0, 0));
        QVERIFY(transparentAt(whole, 30, 30));
        QVERIFY(!transparentAt(whole, 30, 10));
    }

    // A nearly transparent pixel is cleared where the fill reaches it, and
    // kept as it is inside the ring.
    void nearlyTransparentPixelsFollowTheFill()
    {
        QImage logo = ringLogo();
        logo.setPixel(5, 5, qRgba(200, 0, 0, 20));
        logo.setPixel(30, 30, qRgba(200, 0, 0, 20));
        const QImage out = LogoBackgroundRemover::removeBackground(logo, false);
        QCOMPARE(out.pixel(5, 5), qRgba(0, 0, 0, 0));
        QCOMPARE(out.pixel(30, 30), qRgba(200, 0, 0, 20));
        QCOMPARE(LogoBackgroundRemover::removeBackground(logo, true).pixel(30, 30), qRgba(0, 0, 0, 0));
    }

    // A transparent corner is cleared but spreads nothing: with four of them
    // the white background stays.
    void transparentCornersDoNotSpread()
    {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        for (const QPoint corner : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 19), QPoint(19, 19)})
            image.setPixel(corner, qRgba(255, 255, 255, 10));
        const QImage out = LogoBackgroundRemover::removeBackground(image, false);
        QVERIFY(transparentAt(out, 0, 0));
        QVERIFY(transparentAt(out, 19, 19));
        QVERIFY(!transparentAt(out, 1, 0));
        QVERIFY(!transparentAt(out, 10, 10));
    }

    void sizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("landscape photo") << QSize(4000, 3000) << 1200 << QSize(1200, 900);
        QTest::newRow("portrait") << QSize(900, 1800) << 1200 << QSize(600, 1200);
        QTest::newRow("under the limit") << QSize(500, 500) << 1200 << QSize(500, 500);
        QTest::newRow("square") << QSize(1300, 1300) << 1000 << QSize(1000, 1000);
    }
    void sizes()
    {
        QFETCH(QSize, size);
        QFETCH(int, limit);
        QFETCH(QSize, expected);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QCOMPARE(LogoBackgroundRemover::resizeToMaxDimension(image, limit).size(), expected);
    }

    // A plain logo compresses: its PNG is a small part of its pixels.
    void plainImagesCompress()
    {
        QImage image(1200, 900, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(QRect(400, 300, 400, 300), QColor(0x2E, 0x7D, 0x32));
        painter.end();
        const QByteArray png = LogoBackgroundRemover::encodePng(image);
        QVERIFY(!QImage::fromData(png).isNull());
        QVERIFY2(png.size() < 50000, qPrintable(QString::number(png.size())));
    }

    // Noise does not compress: 1200 and 1000 px are still over 1.9 MB, 800 px
    // is under.
    void heavyImagesShrinkUntilUnderTheLimit()
    {
        const QImage optimised = LogoBackgroundRemover::optimizeForUpload(noise(1500, 1000));
        QCOMPARE(optimised.width(), 800);
        QVERIFY(LogoBackgroundRemover::encodePng(optimised).size() <= LogoBackgroundRemover::kMaxPngBytes);
        const QImage small = LogoBackgroundRemover::optimizeForUpload(noise(500, 500));
        QCOMPARE(small.size(), QSize(500, 500));
    }

    // The work runs on another thread; the result is a PNG in the temporary
    // folder, the empty file comes back as it was, a text gives none and the
    // portrait form then gives the picked file.
    void processedFiles()
    {
        const QImage logo = ringLogo();
        const auto processed =
            QCoro::waitFor(LogoBackgroundRemover::process(pickedBytes(pngOf(logo)), false, QStringLiteral("logo")));
        QVERIFY(processed);
        QVERIFY(processed->name.startsWith(QLatin1String("logo_")));
        QVERIFY(processed->name.endsWith(QLatin1String(".png")));
        QCOMPARE(processed->contentType, QByteArray("image/png"));
        QFile written(processed->path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QImage read = QImage::fromData(written.readAll());
        QVERIFY(transparentAt(read, 0, 0));
        QVERIFY(!transparentAt(read, 30, 30));
        QFile::remove(processed->path);

        const PickedFile empty = pickedBytes({});
        const auto unchanged = QCoro::waitFor(LogoBackgroundRemover::process(empty, false, QStringLiteral("logo")));
        QVERIFY(unchanged);
        QCOMPARE(unchanged->name, empty.name);
        QVERIFY(unchanged->bytes.isEmpty());

        const PickedFile text = pickedBytes("pas une image");
        QVERIFY(!QCoro::waitFor(LogoBackgroundRemover::process(text, true, QStringLiteral("cachet"))));
        const PickedFile original = QCoro::waitFor(LogoBackgroundRemover::processPortraitOrOriginal(text));
        QCOMPARE(original.bytes, text.bytes);
        QCOMPARE(original.name, text.name);
    }
};

TAVELO_TEST(LogoBackgroundRemoverTest)
#include "logo_background_remover_test.moc"
