#pragma once

#include <QColor>
#include <QGraphicsEffect>

namespace app {

// Multiplies a widget's colours by a horizontal band: base, highlight,
// base at p − 0.3, p and p + 0.3 (each limited to 0…1).
class ShimmerEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    ShimmerEffect(const QColor &base, const QColor &highlight, QObject *parent = nullptr);

    double position() const { return m_position; }
    void setPosition(double p);

protected:
    void draw(QPainter *painter) override;

private:
    QColor m_base;
    QColor m_highlight;
    double m_position = -1.0;
};

} // namespace app
