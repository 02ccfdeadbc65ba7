#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace app {

class AnimationClock;
class AnimationController;
class ShimmerEffect;

// A placeholder that shows a light band sweeping from left to right over
// its child while data loads.
class LoadingShimmer : public QWidget {
    Q_OBJECT
public:
    LoadingShimmer(QWidget *child, bool isLoading, const QColor &baseColor = QColor(0xE0, 0xE0, 0xE0),
                   const QColor &highlightColor = QColor(0xF5, 0xF5, 0xF5), QWidget *parent = nullptr,
                   AnimationClock *clock = nullptr);

    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    // The band's position, −1 to 2; none while not loading.
    double bandPosition() const;
    bool isMasked() const;
    AnimationController *controller() const { return m_controller; }

private:
    QPointer<QWidget> m_child;
    QColor m_base;
    QColor m_highlight;
    bool m_loading = false;
    AnimationController *m_controller;
    QPointer<ShimmerEffect> m_effect;
};

} // namespace app
