/*
 * Reads the generated icon file as raw bytes, walks its directory entries and decodes the PNG
 * image each one points to.
 */
#include "tests/support/test_registry.h"

#include <QFile>
#include <QImage>
#include <QTest>

// The executable's icon group: six 32-bit images of 16 to 256 pixels.
class IconTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void iconGroupHasSixSizes()
    {
        QFile file(QStringLiteral(TAVELO_BUILD_DIR "/app_icon.ico"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        // Multi-byte fields are little-endian; the quint8 cast keeps bytes above 127 from turning
        // negative.
        auto u16 = [&](int at) { return int(quint8(data[at])) | (int(quint8(data[at + 1])) << 8); };
        auto u32 = [&](int at) { return quint32(u16(at)) | (quint32(u16(at + 2)) << 16); };
        QCOMPARE(u16(2), 1); // icon
        QCOMPARE(u16(4), 6);
        const int sizes[] = {16, 32, 48, 64, 128, 256};
        for (int i = 0; i < 6; ++i) {
            // The header takes 6 bytes and each entry 16, so entry 2 starts at byte 38.
            const int entry = 6 + 16 * i;
            // One byte cannot hold 256, so 0 stands for it.
            const int side = quint8(data[entry]) == 0 ? 256 : quint8(data[entry]);
            QCOMPARE(side, sizes[i]);
            QCOMPARE(u16(entry + 6), 32);
            const QImage image = QImage::fromData(data.mid(int(u32(entry + 12)), int(u32(entry + 8))), "PNG");
            QCOMPARE(image.size(), QSize(sizes[i], sizes[i]));
        }
    }
};

TAVELO_TEST(IconTest)
#include "icon_test.moc"
