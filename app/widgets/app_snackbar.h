#pragma once

#include <QColor>
#include <QFrame>

#include <functional>

namespace app {

// The floating message bar at the bottom of a window: an optional title
// above the message, white on the caller's colour, 12 from every edge.
// It follows its window's size and removes itself when its time is up.
class AppSnackbar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMargin = 12;

    AppSnackbar(const QString &message, const QString &title, const QColor &background, QWidget *host);

    QString message() const { return m_message; }
    QString title() const { return m_title; }
    QColor background() const { return m_background; }
    // Places the bar against the bottom of its window.
    void place();
    // A white button under the message ("snackbar_action"); pressing it
    // closes the bar, then runs `onPressed`.
    void setAction(const QString &label, std::function<void()> onPressed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_message;
    QString m_title;
    QColor m_background;
};

} // namespace app
