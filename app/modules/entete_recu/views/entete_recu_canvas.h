#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace app {

class EnteteRecuController;

// The live preview of the receipt header: the designed header on its paper
// card when the style applies to receipts (every zone, image slot, the
// footer and the banner a tap target that selects it; anywhere else on the
// canvas selects the frame), else the classic header receipts keep, where
// nothing is selected. Laid out in logical pixels, sizes as stored.
class EnteteRecuCanvas : public QWidget
{
    Q_OBJECT
public:
    // One drawn element and the box that selects it.
    struct Item
    {
        QString key;
        QRectF box;
    };

    explicit EnteteRecuCanvas(EnteteRecuController *controller, QWidget *parent = nullptr);

    void setAccent(const QColor &accent);
    // The form shown: the classic header, or the designed one.
    bool isClassic() const;
    // The selectable elements, outermost first ("border", then the others).
    const QList<Item> &items() const { return m_items; }
    // The key a tap at `point` selects; empty where nothing is selected
    // (the classic header, the card's margin).
    QString keyAt(const QPointF &point) const;
    // Lays out again at the current width and repaints.
    void rebuild();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Lays the preview out at `width`; draws it when a painter is given.
    // Returns the height.
    double layOut(double width, class QPainter *painter, QList<Item> *items) const;
    double layOutBuilder(QPainter *painter, const QRectF &area, QList<Item> *items) const;
    double layOutClassic(QPainter *painter, const QRectF &area) const;
    void decodeImages();

    QPointer<EnteteRecuController> m_controller;
    QColor m_accent;
    QList<Item> m_items;
    QImage m_logo, m_banner, m_left, m_right;
};

} // namespace app
