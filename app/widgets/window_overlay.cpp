/*
 * Covers a window with a child widget that catches the mouse and keyboard and reports its end
 * through one closed signal. A shared list records the open overlays in order of opening; the
 * constructor adds to it, closeWith and the destructor remove from it, and topDialog searches it.
 * The window's resize events arrive through an event filter and lead to fit, which resizes the
 * overlay and calls the placement function. m_closed ensures that the signal is sent once,
 * whichever way the overlay ends.
 */
#include "app/widgets/window_overlay.h"

#include "app/core/navigation/router.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <vector>

namespace app {

namespace {
std::vector<QPointer<WindowOverlay>> &openOverlays()
{
    static std::vector<QPointer<WindowOverlay>> list;
    return list;
}

QPointer<QWidget> &applicationHost()
{
    static QPointer<QWidget> host;
    return host;
}
} // namespace

WindowOverlay::WindowOverlay(QWidget *window, Kind kind, const QColor &barrier, bool barrierDismissible)
    : QWidget(window)
    , m_kind(kind)
    , m_barrier(barrier)
    , m_dismissible(barrierDismissible)
{
    setObjectName(QStringLiteral("window_overlay"));
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    // The window must not be null. Its resizes are seen through this filter, as a child gets no
    // event of its own for them.
    window->installEventFilter(this);
    openOverlays().push_back(this);
    fit();
}

WindowOverlay::~WindowOverlay()
{
    auto &list = openOverlays();
    std::erase_if(list, [this](const QPointer<WindowOverlay> &p) { return !p || p == this; });
    if (!m_closed) {
        // Removed with its window: whoever awaits it still gets an answer.
        m_closed = true;
        Q_EMIT closed(QVariant());
    }
}

void WindowOverlay::setPlacement(std::function<void(const QSize &)> place)
{
    m_place = std::move(place);
    // The constructor's fit ran before a placement existed, so the content is placed now without
    // waiting for a resize.
    fit();
}

void WindowOverlay::closeWith(const QVariant &value)
{
    if (m_closed)
        return;
    // Set before the signal, so a listener that calls closeWith again returns at once. The overlay
    // also leaves the list first, so a listener asking for topDialog gets the one beneath.
    m_closed = true;
    hide();
    std::erase_if(openOverlays(), [this](const QPointer<WindowOverlay> &p) { return !p || p == this; });
    Q_EMIT closed(value);
    // Deferred because closeWith can be running inside this widget's own mouse or key handler.
    deleteLater();
}

WindowOverlay *WindowOverlay::topDialog()
{
    const auto &list = openOverlays();
    // Walks from the latest opened to the earliest, passing over panels and sheets.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it && !(*it)->m_closed && (*it)->m_kind == Kind::Dialog)
            return it->data();
    }
    return nullptr;
}

QWidget *WindowOverlay::defaultHost()
{
    if (Router *router = Router::current()) {
        if (QWidget *page = router->currentPage())
            return page->window();
    }
    if (QWidget *active = QApplication::activeWindow()) {
        if (!(active->windowFlags() & Qt::Popup))
            return active;
    }
    // Null if no host was registered or the registered one has been destroyed; callers must allow
    // for it.
    return applicationHost().data();
}

void WindowOverlay::setApplicationHost(QWidget *host)
{
    applicationHost() = host;
}

void WindowOverlay::fit()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    setGeometry(window->rect());
    if (m_place)
        m_place(window->size());
    raise();
}

void WindowOverlay::paintEvent(QPaintEvent *)
{
    // A fully transparent barrier paints nothing, yet the overlay still takes the presses.
    if (m_barrier.alpha() == 0)
        return;
    QPainter(this).fillRect(rect(), m_barrier);
}

void WindowOverlay::mousePressEvent(QMouseEvent *event)
{
    // Presses that the content let through end here too; only those that
    // fell on the barrier itself close it.
    event->accept();
    if (m_dismissible && !childAt(event->position().toPoint()))
        closeWith();
}

void WindowOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_dismissible)
            closeWith();
        // Accepted even when the overlay may not be dismissed, so Escape does not travel on to the
        // page.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool WindowOverlay::focusNextPrevChild(bool next)
{
    // Tab cycles through the overlay's own widgets, never the page below.
    QList<QWidget *> chain;
    // The focus chain is a ring through the whole window; the walk ends when it comes back to the
    // overlay.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain << w;
    }
    // True even with nothing to focus: it reports the key as handled, so focus is not moved
    // elsewhere.
    if (chain.isEmpty())
        return true;
    const int at = int(chain.indexOf(QApplication::focusWidget()));
    const int n = int(chain.size());
    // Adding n − 1 steps back without going negative: with three widgets, back from 0 gives (0 +
    // 2) % 3 = 2. When focus is outside the chain, Tab takes the first and Backtab the last.
    const int target = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    chain.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool WindowOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            fit();
        else if (event->type() == QEvent::ChildAdded && !m_closed)
            QTimer::singleShot(0, this, [this]() { raise(); });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app
