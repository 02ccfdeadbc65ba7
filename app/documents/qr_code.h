#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QVector>

#include <optional>

class QPainter;

namespace app {

// A QR code as its square matrix of modules (libqrencode), to be painted
// onto any QPainter or turned into an image.
class QrCode {
public:
    enum class ErrorCorrection { Low, Medium, Quartile, High };

    // The smallest symbol of at least `minimumVersion` (1 to 40; 0: any)
    // that holds the bytes in 8-bit mode; none when they do not fit.
    static std::optional<QrCode> encode(const QByteArray &data, ErrorCorrection level = ErrorCorrection::Medium,
                                        int minimumVersion = 0);
    // Modules on one side of a symbol of that version: 17 + 4 x version.
    static int sizeForVersion(int version) { return 17 + 4 * version; }

    int version() const { return m_version; }
    int size() const { return m_size; }
    bool isDark(int x, int y) const;

    // Draws the modules (dark on light) filling the largest square centred
    // in `area`, with a light quiet zone of `quietZone` modules around.
    void paint(QPainter &painter, const QRectF &area, int quietZone = 4, const QColor &dark = Qt::black,
               const QColor &light = Qt::white) const;
    // One module is `modulePixels` square pixels; quiet zone as above.
    QImage toImage(int modulePixels, int quietZone = 4) const;

    bool operator==(const QrCode &) const = default;

private:
    QrCode(int version, int size, QVector<bool> modules);

    int m_version = 0;
    int m_size = 0;
    QVector<bool> m_modules; // row by row
};

} // namespace app
