#pragma once

#include "app/documents/entete_recu_content.h"

#include <QRectF>

class QPainter;
class QPaintDevice;

namespace app {

// Draws an establishment header from its style records on any painter (a
// PDF page, an image, a preview): the banner in mode "image", otherwise the
// two image slots framing the free lines (column "left", then "center" and
// "right" side by side, "full" across), the footer line and the frame.
// Sizes in the records are points.
class EnteteRecuPainter {
public:
    // Height the header takes at that width on that device.
    static double height(const EnteteRecuContent &content, double width, QPaintDevice *device);
    // Draws from the top of `area` at its width; returns the height used.
    static double paint(QPainter &painter, const QRectF &area, const EnteteRecuContent &content);
};

} // namespace app
