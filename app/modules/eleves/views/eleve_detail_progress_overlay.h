#pragma once

#include <QFrame>
#include <QPointer>

namespace app {

class WindowOverlay;

// The student page's blocking wait: a card with a turning bar over the
// window, which a tap outside does not close. Its opener closes it through
// the handle `open` gave, once.
class EleveDetailProgressOverlay : public QFrame
{
    Q_OBJECT
public:
    // Null when there is no window to open it on.
    static EleveDetailProgressOverlay *open(QWidget *host);
    // Closes it (nothing when already closed) and clears the handle.
    static void close(QPointer<EleveDetailProgressOverlay> &handle);

    WindowOverlay *overlay() const { return m_overlay; }

private:
    explicit EleveDetailProgressOverlay(WindowOverlay *overlay);

    WindowOverlay *m_overlay;
};

} // namespace app
