#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>

class QPainter;
class QPaintDevice;

namespace app {

class QrCode;

// The drawing primitives of a receipt copy, in points. Without a painter
// it only measures, so that a block can be sized (to centre it, or to scale
// a copy to its half page) by the very code that draws it.
class ReceiptCanvas {
public:
    ReceiptCanvas(QPaintDevice *device, QPainter *painter, QString family);

    // The same device and faces, measuring only.
    ReceiptCanvas measuring() const { return ReceiptCanvas(m_device, nullptr, m_family); }
    bool paints() const { return m_painter != nullptr; }

    QFont font(double pointSize, bool bold, double letterSpacing = 0, bool italic = false,
               bool underline = false) const;

    // Text wrapped at `width` from (x, y), at most `maxLines` lines (0: no
    // limit; the rest is left out). Returns the height used.
    double text(double x, double y, double width, const QString &text, const QFont &font, const QColor &color,
                Qt::Alignment alignment, int maxLines = 0) const;
    // Runs of one paragraph with their own formats.
    double richText(double x, double y, double width, const QString &text,
                    const QList<QTextLayout::FormatRange> &formats, const QFont &font, Qt::Alignment alignment) const;
    // Width of the text on one line.
    double naturalWidth(const QString &text, const QFont &font) const;

    // Radii per corner: top-left, top-right, bottom-right, bottom-left.
    void fill(const QRectF &rect, const QColor &color, double radius = 0) const;
    void fillCorners(const QRectF &rect, const QColor &color, double tl, double tr, double br, double bl) const;
    void frame(const QRectF &rect, const QColor &color, double width, double radius = 0) const;
    void frameCorners(const QRectF &rect, const QColor &color, double width, double tl, double tr, double br,
                      double bl) const;
    // An image scaled to fit the box, centred; nothing for a null image.
    void image(const QRectF &box, const QImage &image) const;
    void qrCode(const QRectF &box, const QrCode &code) const;

    QPainter *painter() const { return m_painter; }

private:
    QPaintDevice *m_device = nullptr;
    QPainter *m_painter = nullptr;
    QString m_family;
};

} // namespace app
