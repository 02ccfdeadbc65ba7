/*
 * Gives the host Win32-style windows made of Qt widgets. createWindow makes a hidden
 * TopLevelWindow, records the procedure of its class and sends it kWmNcCreate; from then on the
 * widget turns Qt events into messages, which sendMessage delivers through that record.
 * destroyWindow sends kWmDestroy, drops the record and deletes the widget later. Callers give
 * positions and sizes, and receive client rectangles, in physical pixels, while Qt works in
 * logical ones, so these calls convert by the screen's ratio.
 */
#include "host/platform/window_system_qt.h"

#if !defined(_WIN32)

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#include "engine/engine.h"

#include <cmath>

namespace host::platform {

namespace {

// A null widget, or one without a screen, takes the primary screen's ratio; with no screen at all
// the ratio is 1.
double ratioOf(const QWidget *widget)
{
    if (widget && widget->screen())
        return widget->screen()->devicePixelRatio();
    if (auto *screen = QGuiApplication::primaryScreen())
        return screen->devicePixelRatio();
    return 1.0;
}

// Rounding can cost a pixel on the way back: 1000 at a ratio of 1.5 becomes 667, and toPhysical
// turns 667 (1000.5) into 1001.
int toLogical(int physical, double ratio)
{
    return static_cast<int>(std::lround(physical / ratio));
}

long toPhysical(int logical, double ratio)
{
    return std::lround(logical * ratio);
}

// A top-level window whose events become window messages.
class TopLevelWindow : public QWidget {
public:
    TopLevelWindow(QtWindowSystem *system)
        : m_system(system)
    {
        // Closing must not delete the widget, because destroyWindow schedules that itself.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }

    void watchScreen()
    {
        // The QWindow exists only once winId() has been called, which createWindow does first.
        if (!windowHandle())
            return;
        m_dpi = m_system->dpiForMonitor(windowHandle()->screen());
        QObject::connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen *screen) {
            const unsigned dpi = m_system->dpiForMonitor(screen);
            // Screens of equal DPI need no message, and a stored DPI of 0 could not serve as the
            // divisor below.
            if (dpi == m_dpi || m_dpi == 0)
                return;
            // Suggest the same logical rectangle at the new scale.
            const double factor = double(dpi) / double(m_dpi);
            const QRect g = geometry();
            Rect suggested{std::lround(g.left() * factor), std::lround(g.top() * factor),
                           std::lround((g.left() + g.width()) * factor), std::lround((g.top() + g.height()) * factor)};
            // Stored before sending, so a further screen change during the handling is compared
            // with the new value.
            m_dpi = dpi;
            // As in Win32, the DPI fills both words of WPARAM: 144 gives 0x00900090. LPARAM points
            // to a local, so the procedure must read the rectangle before it returns.
            m_system->sendMessage(this, kWmDpiChanged, (WParam(dpi) << 16) | dpi, reinterpret_cast<LParam>(&suggested));
        });
    }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Close:
            // The window procedure decides; by default it destroys the window.
            event->ignore();
            m_system->sendMessage(this, kWmClose);
            return true;
        case QEvent::Resize:
            // The widget handles the event first, so the procedure sees it already updated. The
            // message carries no size; the procedure has to ask clientRect.
            QWidget::event(event);
            m_system->sendMessage(this, kWmSize);
            return true;
        case QEvent::WindowActivate:
            QWidget::event(event);
            // The 1 is Win32's WA_ACTIVE.
            m_system->sendMessage(this, kWmActivate, 1);
            return true;
        case QEvent::ApplicationFontChange:
            QWidget::event(event);
            m_system->sendMessage(this, kWmFontChange);
            return true;
        case QEvent::ThemeChange:
            QWidget::event(event);
            m_system->sendMessage(this, kWmDwmColorizationColorChanged);
            return true;
        default:
            return QWidget::event(event);
        }
    }

private:
    QtWindowSystem *m_system;
    unsigned m_dpi = 0;
};

} // namespace

bool QtWindowSystem::registerClass(const std::u16string &className, WindowProcedure procedure)
{
    m_classes.insert(QString::fromStdU16String(className), procedure);
    return true;
}

void QtWindowSystem::unregisterClass(const std::u16string &className)
{
    m_classes.remove(QString::fromStdU16String(className));
}

MonitorHandle QtWindowSystem::monitorFromPoint(Point point)
{
    QScreen *screen = QGuiApplication::screenAt(QPoint(int(point.x), int(point.y)));
    // A point outside all screens falls back to the primary one, which is null when there are no
    // screens.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen;
}

unsigned QtWindowSystem::dpiForMonitor(MonitorHandle monitor)
{
    return engine::dpiForMonitor(monitor);
}

WindowHandle QtWindowSystem::createWindow(const std::u16string &className, const std::u16string &title, int x, int y,
                                          int width, int height, void *creationParameter)
{
    // An unregistered class name yields a null procedure, and no window is made.
    const auto procedure = m_classes.value(QString::fromStdU16String(className));
    if (!procedure)
        return nullptr;
    auto *window = new TopLevelWindow(this);
    window->setObjectName(QStringLiteral("hostWindow"));
    window->setWindowTitle(QString::fromStdU16String(title));
    window->setWindowIcon(QIcon(QStringLiteral(":/host/app_icon.svg")));
    const double ratio = ratioOf(nullptr);
    window->setGeometry(toLogical(x, ratio), toLogical(y, ratio), toLogical(width, ratio), toLogical(height, ratio));
    window->winId(); // the native window exists, hidden, as after CreateWindowExW
    // Recorded before kWmNcCreate is sent, since setUserData ignores a window without a record.
    // Events that Qt raises earlier find no record and are dropped.
    m_windows.insert(window, WindowRecord{procedure, nullptr});

    CreateStruct create{creationParameter};
    // The structure is a local, so creationParameter works only while this message is handled. The
    // result is not looked at: unlike in Win32, the procedure cannot refuse the window here.
    procedure(window, kWmNcCreate, 0, reinterpret_cast<LParam>(&create));
    window->watchScreen();
    return window;
}

void *QtWindowSystem::creationParameter(LParam ncCreateParam)
{
    return reinterpret_cast<CreateStruct *>(ncCreateParam)->createParams;
}

Rect QtWindowSystem::suggestedRect(LParam dpiChangedParam)
{
    return *reinterpret_cast<Rect *>(dpiChangedParam);
}

void QtWindowSystem::setUserData(WindowHandle window, void *data)
{
    auto it = m_windows.find(window);
    if (it != m_windows.end())
        it->userData = data;
}

void *QtWindowSystem::userData(WindowHandle window)
{
    // An unknown window gives a default record, hence null.
    return m_windows.value(window).userData;
}

void QtWindowSystem::enableNonClientDpiScaling(WindowHandle) {}

LResult QtWindowSystem::defWindowProc(WindowHandle window, unsigned message, WParam, LParam)
{
    // Closing destroys the window unless the procedure handles kWmClose itself; other messages
    // have no default action.
    if (message == kWmClose && window)
        destroyWindow(window);
    return 0;
}

LResult QtWindowSystem::sendMessage(WindowHandle window, unsigned message, WParam wparam, LParam lparam)
{
    const auto it = m_windows.constFind(window);
    if (it == m_windows.constEnd() || !it->procedure)
        return 0;
    // The iterator is not touched once the procedure runs, as the procedure may destroy the window
    // and so remove this record.
    return it->procedure(window, message, wparam, lparam);
}

bool QtWindowSystem::destroyWindow(WindowHandle window)
{
    if (!m_windows.contains(window))
        return false;
    // Sent while the record still exists, so the procedure can read its user data. Once the record
    // is gone, later events of the widget reach nobody.
    sendMessage(window, kWmDestroy);
    m_windows.remove(window);
    auto *widget = static_cast<QWidget *>(window);
    widget->hide();
    // The call may come from inside the widget's own event handler, as it does on Close, so the
    // deletion waits for the event loop.
    widget->deleteLater();
    return true;
}

bool QtWindowSystem::showWindow(WindowHandle window)
{
    auto *widget = static_cast<QWidget *>(window);
    if (!widget)
        return false;
    const bool wasVisible = widget->isVisible();
    widget->showNormal();
    return wasVisible;
}

Rect QtWindowSystem::clientRect(WindowHandle window)
{
    auto *widget = static_cast<QWidget *>(window);
    if (!widget)
        return {};
    const double ratio = ratioOf(widget);
    return Rect{0, 0, toPhysical(widget->width(), ratio), toPhysical(widget->height(), ratio)};
}

void QtWindowSystem::setParent(WindowHandle child, WindowHandle parent)
{
    auto *widget = static_cast<QWidget *>(child);
    widget->setParent(static_cast<QWidget *>(parent));
    // Changing the parent hides a widget in Qt, so it has to be shown again.
    widget->show();
}

void QtWindowSystem::moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint)
{
    auto *widget = static_cast<QWidget *>(window);
    const double ratio = ratioOf(widget);
    // For an embedded child, x and y count from the parent's top left corner.
    widget->setGeometry(toLogical(x, ratio), toLogical(y, ratio), toLogical(width, ratio), toLogical(height, ratio));
    if (repaint && widget->isVisible())
        widget->update();
}

void QtWindowSystem::setWindowPos(WindowHandle window, int x, int y, int width, int height)
{
    auto *widget = static_cast<QWidget *>(window);
    const double ratio = ratioOf(widget);
    widget->setGeometry(toLogical(x, ratio), toLogical(y, ratio), toLogical(width, ratio), toLogical(height, ratio));
}

void QtWindowSystem::setFocus(WindowHandle window)
{
    static_cast<QWidget *>(window)->setFocus(Qt::ActiveWindowFocusReason);
}

std::optional<std::uint32_t> QtWindowSystem::readAppsUseLightTheme()
{
    // The desktop's palette stands for the user's app theme.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255, so a window colour with all channels at 32 gives 0, dark. This
    // version always has a value to return.
    return window.lightness() < 128 ? 0u : 1u;
}

void QtWindowSystem::setImmersiveDarkMode(WindowHandle window, bool dark)
{
    // No title-bar attribute outside Windows; kept on the window for its frame.
    static_cast<QWidget *>(window)->setProperty("darkTitleBar", dark);
}

void QtWindowSystem::postQuitMessage(int exitCode)
{
    m_quitPending = true;
    m_quitCode = exitCode;
    // Exiting has no effect before the event loop runs. Queued, the call waits for exec() and ends
    // it even when the quit was posted beforehand.
    QMetaObject::invokeMethod(qApp, [exitCode]() { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

int QtWindowSystem::runMessageLoop()
{
    // Without an application object there is no loop to run, so the posted code is returned
    // directly.
    if (m_quitPending && !QCoreApplication::instance())
        return m_quitCode;
    const int code = QCoreApplication::exec();
    m_quitPending = false;
    return code;
}

namespace {
WindowSystem *g_override = nullptr;
}

WindowSystem &windowSystem()
{
    if (g_override)
        return *g_override;
    static QtWindowSystem native;
    return native;
}

void setWindowSystem(WindowSystem *system)
{
    // Only the pointer is kept, so the installed object must outlive its use.
    g_override = system;
}

WindowHandle windowHandleOf(QWidget *widget)
{
    // The widget pointer is itself the handle, which is why the calls above can cast it back.
    return widget;
}

} // namespace host::platform

#endif
