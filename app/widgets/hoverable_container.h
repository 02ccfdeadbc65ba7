#pragma once

#include "app/widgets/animated_wrapper.h"

#include <QColor>
#include <QPointF>

#include <optional>

namespace app {

class AnimationController;

// One box shadow: colour, blur and offset.
struct BoxShadow {
    QColor color = QColor(0, 0, 0, 40);
    double blur = 12.0;
    QPointF offset = QPointF(0, 4);
};

// A card that grows under the mouse pointer (ease-out-cubic) and, when a
// shadow is given, casts it while hovered.
class HoverableContainer : public AnimatedWrapper {
    Q_OBJECT
public:
    HoverableContainer(QWidget *child, double hoverScale, int durationMs = 200,
                       std::optional<BoxShadow> hoverShadow = std::nullopt, QWidget *parent = nullptr,
                       AnimationClock *clock = nullptr);

    bool isHovered() const { return m_hovered; }
    // 0 to 1: how much of the shadow is drawn.
    double shadowStrength() const;
    AnimationController *controller() const { return m_controller; }

    void setHovered(bool hovered);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void apply();

    double m_hoverScale;
    std::optional<BoxShadow> m_shadow;
    bool m_hovered = false;
    AnimationController *m_controller;
    AnimationController *m_shadowController;
};

} // namespace app
