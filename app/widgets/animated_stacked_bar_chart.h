#pragma once

#include "app/documents/chart_data.h"

#include <QWidget>

namespace app {

class AnimationClock;
class AnimationController;

// A bar chart whose bars grow from the axis (1200 ms, ease-out-cubic) after
// a delay; the caller's axis range stays fixed while they grow.
class AnimatedStackedBarChart : public QWidget {
    Q_OBJECT
public:
    AnimatedStackedBarChart(BarChartData data, int width, int height, int delayMilliseconds,
                            QWidget *parent = nullptr, AnimationClock *clock = nullptr);

    // A later rebuild: drawn at the current progress, not replayed.
    void setData(BarChartData data);
    const BarChartData &data() const { return m_data; }
    // The eased progress t, 0 before the start.
    double progress() const;
    // The copy that is drawn: every rod's values times t, nothing else changed.
    static BarChartData scaled(const BarChartData &data, double t);
    AnimationController *controller() const { return m_controller; }
    QSize sizeHint() const override { return m_size; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    BarChartData m_data;
    QSize m_size;
    int m_delay;
    bool m_started = false;
    AnimationController *m_controller;
};

} // namespace app
