#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

namespace app {

// The share of each instalment as one bar: a segment per instalment in its
// colour, widths in proportion to the weights (the percent times 10, within
// 1 to 1000, so a 0 % instalment still shows).
class AnneeTrancheBar : public QWidget {
    Q_OBJECT
public:
    AnneeTrancheBar(const QList<double> &percentages, const QList<QColor> &colors, QWidget *parent = nullptr);

    static int weightOf(double percent);
    int segmentCount() const { return int(m_weights.size()); }
    const QList<int> &weights() const { return m_weights; }
    QSize sizeHint() const override { return QSize(120, 12); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<int> m_weights;
    QList<QColor> m_colors;
};

} // namespace app
