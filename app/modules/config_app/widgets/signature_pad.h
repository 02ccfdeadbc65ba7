#pragma once

#include <QList>
#include <QPolygonF>
#include <QWidget>

namespace app {

// A white drawing area that records strokes from the mouse, a pen (tablet
// events) or a finger (delivered as mouse events), and turns them into a PNG
// with black strokes on a transparent background.
class SignaturePad : public QWidget {
    Q_OBJECT
public:
    static constexpr double kStrokeWidth = 2.5;

    explicit SignaturePad(QWidget *parent = nullptr);

    bool isEmpty() const { return m_strokes.isEmpty(); }
    const QList<QPolygonF> &strokes() const { return m_strokes; }
    void clear();

    // The strokes drawn into a PNG as large as their bounds (plus the pen's
    // reach), `scale` pixels per logical pixel, black on transparent;
    // empty bytes without a stroke. Safe on any thread.
    static QByteArray toPng(const QList<QPolygonF> &strokes, double scale = 2.0);

Q_SIGNALS:
    void strokesChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;

private:
    void beginStroke(const QPointF &at);
    void extendStroke(const QPointF &at);
    void endStroke();

    QList<QPolygonF> m_strokes;
    bool m_drawing = false;
};

} // namespace app
