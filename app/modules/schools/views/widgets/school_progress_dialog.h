#pragma once

#include <QFrame>
#include <QPointer>

namespace app {

class WindowOverlay;

// A blocking wait over the window: a card with a turning bar and a text.
// A tap outside does not close it; its opener closes it on every outcome.
class SchoolProgressDialog : public QFrame
{
    Q_OBJECT
public:
    // Null when there is no window to open it on.
    static SchoolProgressDialog *open(const QString &text, QWidget *host = nullptr);
    // Closes it (nothing when already closed).
    static void close(QPointer<SchoolProgressDialog> &dialog);

    WindowOverlay *overlay() const { return m_overlay; }

private:
    SchoolProgressDialog(const QString &text, WindowOverlay *overlay);

    WindowOverlay *m_overlay;
};

} // namespace app
