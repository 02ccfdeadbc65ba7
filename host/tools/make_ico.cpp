// Renders the application's SVG icon into a Windows .ico file holding one
// 32-bit image of each size the program's icon group needs.
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QBuffer>
#include <QtEndian>

#include <cstdio>

int main(int argc, char **argv)
{
    // Set before the QGuiApplication is built, since Qt picks its platform plugin there; without
    // it the tool would need a display on the build machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_ico INPUT.svg OUTPUT.ico\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "make_ico: cannot read %s\n", argv[1]);
        return 1;
    }
    const int sizes[] = {16, 32, 48, 64, 128, 256};
    QList<QByteArray> images;
    for (int size : sizes) {
        // ARGB32 gives the 32 bits per pixel that the directory entry declares. A new QImage has
        // undefined pixels, so it is filled before drawing.
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        // The painter lets go of the image before it is encoded.
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        images << png;
    }

    QByteArray out;
    // Both helpers write the low byte first, as the format requires: put32(256) appends 00 01 00
    // 00.
    auto put16 = [&out](quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    put16(0);                   // reserved
    put16(1);                   // icon
    put16(quint16(images.size()));
    // The first image starts after the 6-byte header and one 16-byte entry for each image: six
    // images give 6 + 96 = 102.
    quint32 offset = 6 + 16 * quint32(images.size());
    // Entry i describes images[i] at sizes[i], so both lists must keep one order, and the data
    // below is appended in that order too.
    for (int i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        out.append(char(size >= 256 ? 0 : size)); // 0 stands for 256
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(0)); // no palette
        out.append(char(0));
        put16(1);  // planes
        put16(32); // bits per pixel
        put32(quint32(images[i].size()));
        put32(offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &png : images)
        out.append(png);

    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "make_ico: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
