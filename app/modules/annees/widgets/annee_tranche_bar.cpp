/*
 * Draws the instalment shares as one rounded strip, from weights fixed at construction.
 */
#include "app/modules/annees/widgets/annee_tranche_bar.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace app {

AnneeTrancheBar::AnneeTrancheBar(const QList<double> &percentages, const QList<QColor> &colors, QWidget *parent)
    : QWidget(parent)
    , m_colors(colors)
{
    for (double p : percentages)
        m_weights.append(weightOf(p));
    setFixedHeight(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Rounds to tenths of a percent, then clamps: 33.333 gives 333, 0 gives 1 and 150 gives 1000. With
// no weight below 1, the sum that paintEvent divides by is above zero.
int AnneeTrancheBar::weightOf(double percent)
{
    const double scaled = std::round(percent * 10.0);
    return int(std::clamp(scaled, 1.0, 1000.0));
}

void AnneeTrancheBar::paintEvent(QPaintEvent *)
{
    if (m_weights.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    painter.setClipPath(clip);
    constexpr double gap = 1.5;
    // Gaps come off first: three segments in 120 pixels share 117, so weights 500, 300 and 200 get
    // 58.5, 35.1 and 23.4.
    const double room = std::max(0.0, width() - gap * (m_weights.size() - 1));
    double sum = 0;
    for (int w : m_weights)
        sum += w;
    double x = 0;
    for (int i = 0; i < m_weights.size(); ++i) {
        const double w = room * m_weights.at(i) / sum;
        // A segment beyond the colour list takes the first colour.
        painter.fillRect(QRectF(x, 0, w, height()), m_colors.value(i, m_colors.value(0)));
        x += w + gap;
    }
}

} // namespace app
