#pragma once

#include <QGraphicsView>
#include <QImage>

class QGraphicsPixmapItem;

namespace app {

// The picture in a pan-and-zoom view: fitted at first, never smaller than
// 0.85 of that, dragged freely within 48 px around it; the wheel zooms.
class ElevePhotoZoomView : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr double kMinScale = 0.85;
    static constexpr int kBoundaryMargin = 48;

    explicit ElevePhotoZoomView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    bool hasImage() const { return m_item != nullptr; }
    // The zoom relative to the fitted picture (1 when fitted).
    double zoom() const { return m_zoom; }
    void zoomBy(double factor);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyZoom();

    QGraphicsPixmapItem *m_item = nullptr;
    double m_zoom = 1.0;
};

} // namespace app
