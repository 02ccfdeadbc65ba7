/*
 * Shows a form in a card over a window and hands the dialog's result back to a coroutine. The
 * overlay calls the card's placement with the window size; the card then sets its padding,
 * measures its content and centres itself. A layout request from the content repeats this with the
 * last size. Free functions open the dialog, close it or the current page, and validate the form
 * around or below a widget.
 */
#include "app/widgets/app_form_dialog.h"

#include "app/core/navigation/router.h"
#include "app/widgets/app_form.h"
#include "app/widgets/window_overlay.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QTimer>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoroSignal>

#include <algorithm>

namespace app {

AppFormDialog::Frame AppFormDialog::frameFor(const QSize &window, int keyboardInset,
                                             const std::optional<QMargins> &padding)
{
    // From 600 pixels on, the card gets the wider margins and padding. A padding given by the
    // caller replaces only the inner one, not the margins around the card.
    const bool wide = window.width() >= 600;
    Frame f;
    f.horizontalMargin = wide ? 40 : 16;
    f.verticalMargin = wide ? 24 : 16;
    const int p = wide ? 24 : 16;
    f.padding = padding.value_or(QMargins(p, p, p, p));
    const int h = window.height();
    // An 800 by 600 window without a keyboard leaves 600 - 48 = 552. At 400 by 180 only 148
    // remain, and the clamp raises that to 160. The separate case for low windows is needed
    // because clamp requires its lower bound not to exceed the upper one.
    const int available = h - keyboardInset - 2 * f.verticalMargin;
    // Below 160 the window's own height is all there is.
    f.maxHeight = h < 160 ? std::max(0, h) : std::clamp(available, 160, h);
    return f;
}

QRect AppFormDialog::cardGeometry(const QSize &window, int keyboardInset, double maxWidth, int contentHeight,
                                  bool scrollable)
{
    const Frame f = frameFor(window, keyboardInset, std::nullopt);
    const int width = std::max(0, std::min(int(maxWidth), window.width() - 2 * f.horizontalMargin));
    // A scrollable card is as high as its content up to the limit; any other card takes the whole
    // limit. In an 800 by 600 window, a scrollable card with a maximum width of 480 and content
    // 300 high lies at x = 160, y = 150.
    const int height = scrollable ? std::min(std::max(0, contentHeight), f.maxHeight) : f.maxHeight;
    const int x = (window.width() - width) / 2;
    const int y = std::max(0, (window.height() - keyboardInset - height) / 2);
    return QRect(x, y, width, height);
}

AppFormDialog::AppFormDialog(QWidget *content, double maxWidth, std::optional<QMargins> padding, bool scrollable,
                             QWidget *parent)
    : QFrame(parent)
    , m_content(content)
    , m_maxWidth(maxWidth)
    , m_padding(padding)
    , m_scrollable(scrollable)
{
    setObjectName(QStringLiteral("app_form_dialog"));
    setAttribute(Qt::WA_StyledBackground);
    // Read once, so a later palette change does not recolour the card.
    const QColor surface = palette().color(QPalette::Base);
    setStyleSheet(QStringLiteral("QFrame#app_form_dialog { background: %1; border-radius: 16px; }").arg(surface.name()));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgba(0x42000000));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_inner = new QWidget();
    m_inner->setObjectName(QStringLiteral("app_form_dialog_inner"));
    auto *innerLayout = new QVBoxLayout(m_inner);
    if (content)
        innerLayout->addWidget(content);
    // Content that grows or shrinks (an error text shown) resizes the card.
    m_inner->installEventFilter(this);
    if (m_scrollable) {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("app_form_dialog_scroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        m_scroll->setWidget(m_inner);
        outer->addWidget(m_scroll);
    } else {
        // This card is as high as the window allows, and the stretch takes the spare height so
        // that the content stays at the top.
        innerLayout->addStretch(1);
        outer->addWidget(m_inner);
    }
}

QMargins AppFormDialog::padding() const
{
    return m_inner->layout()->contentsMargins();
}

int AppFormDialog::naturalHeight(int width) const
{
    QLayout *layout = m_inner->layout();
    // Wrapped text gets higher as the card gets narrower, so the plain size hint would not fit
    // every width.
    if (layout->hasHeightForWidth())
        return layout->totalHeightForWidth(width);
    return layout->totalSizeHint().height();
}

bool AppFormDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Requests that come before a valid window size is known are ignored, as there is nothing to
    // place the card in yet.
    if (watched == m_inner && event->type() == QEvent::LayoutRequest && m_window.isValid()) {
        // Deferred to the event loop, so that the geometry does not change while the layout is
        // still handling the request. The call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, this, [this]() { placeIn(m_window); });
    }
    return QFrame::eventFilter(watched, event);
}

void AppFormDialog::placeIn(const QSize &window)
{
    m_window = window;
    const Frame f = frameFor(window, 0, m_padding);
    // Must come before the measuring below, because the layout's height includes these margins.
    m_inner->layout()->setContentsMargins(f.padding);
    // Only the width of this rectangle is used; it does not depend on the content height, which
    // can then be measured for it.
    const QRect probe = cardGeometry(window, 0, m_maxWidth, 0, false);
    const QRect g = cardGeometry(window, 0, m_maxWidth, naturalHeight(probe.width()), m_scrollable);
    setGeometry(g);
    raise();
}

QCoro::Task<QVariant> showAppFormDialog(std::function<QWidget *(QWidget *dialog)> builder,
                                        AppFormDialog::Options options, QWidget *window)
{
    // One dialog at a time: while another is open, the caller gets an empty value at once and the
    // builder is not called.
    if (WindowOverlay::topDialog())
        co_return QVariant();
    QWidget *host = window ? window->window() : WindowOverlay::defaultHost();
    if (!host)
        co_return QVariant();
    auto *overlay = new WindowOverlay(host, WindowOverlay::Kind::Dialog,
                                      options.barrierColor.value_or(AppFormDialog::defaultBarrier()),
                                      options.barrierDismissible);
    overlay->setObjectName(QStringLiteral("app_form_dialog_overlay"));
    // The builder receives the overlay, as the card does not exist yet; the card's layout takes
    // the content over afterwards.
    QWidget *content = builder ? builder(overlay) : nullptr;
    auto *card = new AppFormDialog(content, options.maxWidth, options.padding, options.scrollable, overlay);
    // The card is a child of the overlay, so the captured pointer is meant for the overlay's
    // lifetime.
    overlay->setPlacement([card](const QSize &size) { card->placeIn(size); });
    overlay->show();
    card->show();
    overlay->setFocus();
    QPointer<WindowOverlay> guard(overlay);
    // The coroutine is suspended here until the overlay emits closed, and the signal's value
    // becomes the result.
    const QVariant result = co_await qCoro(overlay, &WindowOverlay::closed);
    co_return result;
}

void closeAppDialog(QWidget *context, const QVariant &value)
{
    // An open dialog goes first; a page is left only when there is none.
    if (WindowOverlay *dialog = WindowOverlay::topDialog()) {
        dialog->closeWith(value);
        return;
    }
    Router *router = Router::current();
    // With or without a context, the app has one page stack to go back in.
    Q_UNUSED(context);
    // The last page on the stack is kept, so the call has no effect there.
    if (router && router->depth() > 1)
        router->back(value);
}

bool validateAppForm(QWidget *context)
{
    AppForm *form = AppForm::enclosing(context);
    if (!form)
        form = AppForm::firstBelow(context);
    // No form found counts as not valid, so a caller does not go on to submit.
    return form ? form->validate() : false;
}

} // namespace app
