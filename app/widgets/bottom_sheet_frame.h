#pragma once

#include <QFrame>

namespace app {

// The body of a modal bottom sheet: a drag downwards over a quarter of its
// height asks for it to be closed; a shorter drag springs back.
class BottomSheetFrame : public QFrame {
    Q_OBJECT
public:
    explicit BottomSheetFrame(QWidget *parent = nullptr);

Q_SIGNALS:
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    double m_startY = 0;
    int m_restingY = 0;
};

} // namespace app
