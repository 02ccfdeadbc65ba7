#pragma once

#include "app/documents/chart_data.h"

#include <QWidget>

namespace app {

class AnimationClock;
class AnimationController;

// A pie or ring chart that springs open (2 s, elastic-out) 600 ms after it
// is first shown: values, radii and the centre hole grow together; titles
// appear once the growth passes 0.85.
class AnimatedPieChart : public QWidget {
    Q_OBJECT
public:
    AnimatedPieChart(QList<PieSection> sections, int height, double centerSpaceRadius, QWidget *parent = nullptr,
                     AnimationClock *clock = nullptr);

    void setSections(QList<PieSection> sections);
    double progress() const;
    // The sections as drawn at eased progress e.
    static QList<PieSection> scaled(const QList<PieSection> &sections, double e);
    double centerSpaceRadius() const;
    AnimationController *controller() const { return m_controller; }
    QSize sizeHint() const override { return QSize(m_height, m_height); }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<PieSection> m_sections;
    int m_height;
    double m_centerSpace;
    bool m_started = false;
    AnimationController *m_controller;
};

} // namespace app
