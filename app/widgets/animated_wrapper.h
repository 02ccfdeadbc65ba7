#pragma once

#include <QPointer>
#include <QWidget>

namespace app {

class AnimationClock;
class TransformEffect;

// A widget that shows one child and can move it (hit testing follows the
// move), scale it about its centre and fade it. The animated components
// build on it.
class AnimatedWrapper : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedWrapper(QWidget *child, QWidget *parent = nullptr, AnimationClock *clock = nullptr);

    QWidget *child() const { return m_child; }
    AnimationClock *clock() const;
    double childScale() const;
    double childOpacity() const;
    QPointF childOffset() const { return m_offset; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A child whose height follows its width (wrapped text, chips) keeps
    // that rule through the wrapper.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void setChildScale(double scale);
    void setChildOpacity(double opacity);
    void setChildOffset(const QPointF &offset);
    // Room kept above the child (the floating element rises into it).
    void setTopRoom(int room);
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Called once, the first time the widget is shown.
    virtual void firstShown() {}

private:
    void placeChild();

    QPointer<QWidget> m_child;
    QPointer<AnimationClock> m_clock;
    TransformEffect *m_effect = nullptr;
    QPointF m_offset;
    int m_topRoom = 0;
    bool m_shown = false;
};

} // namespace app
