/*
 * Displays one pixmap in a graphics scene, scaled to the viewport. A new image, a zoom step and a
 * resize all end in applyZoom, which rebuilds the transform from the fitted scale and m_zoom, so
 * rounding does not build up and the relative zoom survives a resize.
 */
#include "app/modules/eleves/views/eleve_photo_zoom_view.h"

#include "app/core/constants/eleve_palette.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QWheelEvent>

#include <algorithm>

namespace app {

ElevePhotoZoomView::ElevePhotoZoomView(QWidget *parent)
    : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("eleve_photo_zoom"));
    setScene(new QGraphicsScene(this));
    setDragMode(QGraphicsView::ScrollHandDrag);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(ElevePalette::viewerBackdrop());
}

void ElevePhotoZoomView::setImage(const QImage &image)
{
    // Clearing the scene deletes the former item, so m_item dangles until the next line replaces
    // it.
    scene()->clear();
    m_item = scene()->addPixmap(QPixmap::fromImage(image));
    m_item->setTransformationMode(Qt::SmoothTransformation);
    const QRectF bounds = m_item->boundingRect();
    scene()->setSceneRect(bounds.adjusted(-kBoundaryMargin, -kBoundaryMargin, kBoundaryMargin, kBoundaryMargin));
    m_zoom = 1.0;
    applyZoom();
}

void ElevePhotoZoomView::zoomBy(double factor)
{
    // Only the lower end is bounded. Two wheel steps out from 1 give 0.87, then 0.756, which is
    // raised to 0.85.
    m_zoom = std::max(kMinScale, m_zoom * factor);
    applyZoom();
}

void ElevePhotoZoomView::applyZoom()
{
    if (!m_item)
        return;
    const QRectF bounds = m_item->boundingRect();
    if (bounds.isEmpty() || viewport()->width() <= 0 || viewport()->height() <= 0)
        return;
    // The smaller ratio keeps the whole picture visible: 800 by 400 in a 400 by 300 viewport gives
    // min(0.5, 0.75) = 0.5.
    const double fit = std::min(viewport()->width() / bounds.width(), viewport()->height() / bounds.height());
    resetTransform();
    scale(fit * m_zoom, fit * m_zoom);
    centerOn(m_item);
}

void ElevePhotoZoomView::wheelEvent(QWheelEvent *event)
{
    if (!m_item)
        return;
    zoomBy(event->angleDelta().y() > 0 ? 1.15 : 1.0 / 1.15);
    event->accept();
}

void ElevePhotoZoomView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    applyZoom();
}

} // namespace app
