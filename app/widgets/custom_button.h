#pragma once

#include <QColor>
#include <QIcon>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsDropShadowEffect;

namespace app {

class AnimationClock;
class AnimationController;

// A filled, rounded action button that shrinks a little while held, and
// shows a spinner instead of its caption while the caller's action runs.
class CustomButton : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QString label;
        std::function<void()> onPressed;
        bool isLoading = false;
        std::optional<QColor> backgroundColor;
        // None: the width comes from the surrounding layout.
        std::optional<double> width;
        double height = 50;
        double borderRadius = 8;
        QIcon icon;
        double elevation = 4;
    };

    static QColor defaultColor() { return QColor(0x1A, 0x52, 0x76); }
    static constexpr int kPressDurationMs = 150;
    static constexpr double kPressedScale = 0.95;

    explicit CustomButton(Params params, QWidget *parent = nullptr, AnimationClock *clock = nullptr);
    ~CustomButton() override;

    const Params &params() const { return m_params; }
    // The caller rebuilds the button with its own loading flag.
    void setLoading(bool loading);
    void setLabel(const QString &label);

    bool isPressed() const { return m_pressed; }
    double currentScale() const;
    QColor fillColor() const;
    bool hasShadow() const;
    bool showsSpinner() const { return m_params.isLoading; }
    AnimationController *controller() const { return m_controller; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void press(const QPointF &at);
    void cancelPress();
    void updateLook();
    void applySize();

    Params m_params;
    AnimationController *m_controller = nullptr;
    AnimationController *m_spinner = nullptr;
    QGraphicsDropShadowEffect *m_shadow = nullptr;
    bool m_pressed = false;
    QPointF m_pressPoint;
};

} // namespace app
