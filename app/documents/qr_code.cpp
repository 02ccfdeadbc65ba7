/*
 * Turns bytes into a square matrix of dark and light modules through libqrencode, then draws it
 * with a QPainter or into a QImage. The encoder copies the library's result into its own vector,
 * so a symbol does not depend on the library's memory. Both drawing routes read modules through
 * the same bounds-checked lookup and add the quiet zone themselves, since the matrix holds only
 * the symbol.
 */
#include "app/documents/qr_code.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace app {

namespace {
QRecLevel qrencodeLevel(QrCode::ErrorCorrection level)
{
    switch (level) {
    case QrCode::ErrorCorrection::Low:
        return QR_ECLEVEL_L;
    case QrCode::ErrorCorrection::Medium:
        return QR_ECLEVEL_M;
    case QrCode::ErrorCorrection::Quartile:
        return QR_ECLEVEL_Q;
    case QrCode::ErrorCorrection::High:
        return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_M;
}
} // namespace

// The vector must hold size x size values, row by row, because isDark computes its index from the
// size alone.
QrCode::QrCode(int version, int size, QVector<bool> modules)
    : m_version(version)
    , m_size(size)
    , m_modules(std::move(modules))
{
}

std::optional<QrCode> QrCode::encode(const QByteArray &data, ErrorCorrection level, int minimumVersion)
{
    if (minimumVersion < 0 || minimumVersion > 40 || data.isEmpty())
        return std::nullopt;
    // 8-bit mode takes the bytes as they are (UTF-8 text, NUL included).
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), minimumVersion,
                          qrencodeLevel(level)),
        &QRcode_free);
    // Null stands for data too long for the largest symbol as well as for any other failure of the
    // library.
    if (!code)
        return std::nullopt;
    const int size = code->width;
    QVector<bool> modules(qsizetype(size) * size);
    // Only the lowest bit of each library byte says dark or light; the higher bits describe the
    // module's role and must be masked off.
    for (qsizetype i = 0; i < modules.size(); ++i)
        modules[i] = (code->data[i] & 1) != 0;
    return QrCode(code->version, size, std::move(modules));
}

bool QrCode::isDark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        return false;
    return m_modules[qsizetype(y) * m_size + x];
}

void QrCode::paint(QPainter &painter, const QRectF &area, int quietZone, const QColor &dark, const QColor &light) const
{
    if (m_size == 0 || area.isEmpty())
        return;
    quietZone = std::max(0, quietZone);
    const double side = std::min(area.width(), area.height());
    // The quiet zone counts on both sides: 21 modules with a zone of 4 divide the side by 29, so a
    // 290-point square has 10-point modules and the symbol starts 40 points in.
    const double module = side / (m_size + 2 * quietZone);
    const QPointF origin(area.center().x() - side / 2 + quietZone * module,
                         area.center().y() - side / 2 + quietZone * module);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side), light);
    // One path of runs of dark modules: small in a PDF, no seams between
    // neighbouring modules.
    QPainterPath path;
    for (int y = 0; y < m_size; ++y) {
        int x = 0;
        while (x < m_size) {
            if (!isDark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            // Extends the run to the first light module or the end of the row: dark modules at 3,
            // 4 and 5 become one rectangle, three modules wide.
            while (x < m_size && isDark(x, y))
                ++x;
            path.addRect(QRectF(origin.x() + start * module, origin.y() + y * module, (x - start) * module, module));
        }
    }
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path, dark);
    painter.restore();
}

QImage QrCode::toImage(int modulePixels, int quietZone) const
{
    modulePixels = std::max(1, modulePixels);
    quietZone = std::max(0, quietZone);
    const int side = (m_size + 2 * quietZone) * modulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < m_size; ++y) {
        for (int x = 0; x < m_size; ++x) {
            if (!isDark(x, y))
                continue;
            for (int dy = 0; dy < modulePixels; ++dy) {
                // Format_RGB32 stores one QRgb per pixel, which is what allows the scan line to be
                // filled as an array.
                auto *line = reinterpret_cast<QRgb *>(image.scanLine((y + quietZone) * modulePixels + dy));
                std::fill_n(line + (x + quietZone) * modulePixels, modulePixels, qRgb(0, 0, 0));
            }
        }
    }
    return image;
}

} // namespace app
