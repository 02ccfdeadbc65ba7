#pragma once

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace app {

// A layer over a whole window, above every page: it paints a barrier
// colour, takes every pointer event the content above it does not, and
// keeps the keyboard focus among its own widgets. Dialogs, anchored panels
// and bottom sheets are built on it. It closes once, with a value, and is
// then deleted.
class WindowOverlay : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Dialog, Panel, Sheet };

    WindowOverlay(QWidget *window, Kind kind, const QColor &barrier, bool barrierDismissible);
    ~WindowOverlay() override;

    Kind kind() const { return m_kind; }
    QColor barrierColor() const { return m_barrier; }
    bool barrierDismissible() const { return m_dismissible; }
    bool isClosed() const { return m_closed; }

    // Places the content each time the window changes size.
    void setPlacement(std::function<void(const QSize &window)> place);
    // Closes with a value (none: dismissed).
    void closeWith(const QVariant &value = {});

    // The open dialog on top, if any (panels and sheets are not dialogs).
    static WindowOverlay *topDialog();
    // The window that hosts overlays and messages when the caller names none:
    // the current page's window, else the active window, else the
    // application's window.
    static QWidget *defaultHost();
    static void setApplicationHost(QWidget *host);

Q_SIGNALS:
    void closed(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();

    Kind m_kind;
    QColor m_barrier;
    bool m_dismissible;
    bool m_closed = false;
    std::function<void(const QSize &)> m_place;
};

} // namespace app
