#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

namespace app {

class AnimationClock;
class AnimationController;

// An icon that grows to 1.2 and shrinks back, without end, while shown.
class PulsingIcon : public QWidget {
    Q_OBJECT
public:
    PulsingIcon(const QIcon &icon, const QColor &color, int size, int durationMs, QWidget *parent = nullptr,
                AnimationClock *clock = nullptr);

    double currentScale() const;
    AnimationController *controller() const { return m_controller; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

    // The icon drawn in one colour.
    static QPixmap tinted(const QIcon &icon, const QColor &color, int size, double devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_icon;
    QColor m_color;
    int m_size;
    AnimationController *m_controller;
};

} // namespace app
