#pragma once

#include <QGraphicsEffect>

namespace app {

// Draws a widget scaled about its centre, moved and faded, without changing
// its geometry: the entrance, pulse and hover animations of the shared
// components. At identity it draws the widget unchanged.
class TransformEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit TransformEffect(QObject *parent = nullptr);

    double scale() const { return m_scale; }
    double opacity() const { return m_opacity; }
    QPointF offset() const { return m_offset; }
    void setScale(double scale);
    void setOpacity(double opacity);
    void setOffset(const QPointF &offset);

protected:
    QRectF boundingRectFor(const QRectF &rect) const override;
    void draw(QPainter *painter) override;

private:
    double m_scale = 1.0;
    double m_opacity = 1.0;
    QPointF m_offset;
};

} // namespace app
