/*
 * Opens a month calendar on an overlay, next to an anchor widget or in the middle of the window.
 * open() builds the overlay and the popup, gives the overlay a placement callback and then shows
 * both. A chosen date is passed on as picked() without closing anything here, so the receiver
 * decides when to call close(). The overlay's own closed signal is passed on as closed().
 */
#include "app/widgets/calendar_popup.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/widgets/window_overlay.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// These are upper limits; place() shrinks the popup to fit a small window.
constexpr int kCalendarWidth = 320;
constexpr int kCalendarHeight = 300;

} // namespace

// The overlay is the Qt parent, so it owns the popup and deletes it along with itself.
CalendarPopup::CalendarPopup(WindowOverlay *overlay)
    : QFrame(overlay)
    , m_overlay(overlay)
    , m_calendar(new QCalendarWidget(this))
    , m_hint(new QLabel(this))
{
    setObjectName(QStringLiteral("calendar_popup"));
    setAttribute(Qt::WA_StyledBackground);
    m_calendar->setObjectName(QStringLiteral("calendar_popup_calendar"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    m_hint->setObjectName(QStringLiteral("calendar_popup_hint"));
    m_hint->hide();
    auto *column = new QVBoxLayout(this);
    const int pad = ThemeTokens::current().spacing.sm;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(pad);
    column->addWidget(m_hint);
    column->addWidget(m_calendar, 1);
    connect(m_calendar, &QCalendarWidget::clicked, this, &CalendarPopup::picked);
    // Qt emits activated for Enter and for a double click, which also counts as a click. Receivers
    // of picked() must therefore accept the same date more than once.
    connect(m_calendar, &QCalendarWidget::activated, this, &CalendarPopup::picked);
    connect(m_overlay, &WindowOverlay::closed, this, &CalendarPopup::closed);
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

CalendarPopup *CalendarPopup::open(QWidget *anchor, const QDate &selected, const QDate &minimum, const QDate &maximum)
{
    QWidget *window = anchor ? anchor->window() : WindowOverlay::defaultHost();
    // Callers must handle null, returned when there is no window to show the popup on.
    if (!window)
        return nullptr;
    auto *overlay = new WindowOverlay(window, WindowOverlay::Kind::Panel, Qt::transparent, true);
    overlay->setObjectName(QStringLiteral("calendar_popup_overlay"));
    auto *popup = new CalendarPopup(overlay);
    // The limits are set before the selection so that the selected date is applied within the
    // final range. Invalid dates leave the calendar's defaults.
    if (minimum.isValid())
        popup->m_calendar->setMinimumDate(minimum);
    if (maximum.isValid())
        popup->m_calendar->setMaximumDate(maximum);
    if (selected.isValid())
        popup->m_calendar->setSelectedDate(selected);
    QPointer<QWidget> anchorGuard(anchor);
    // The anchor may be deleted while the popup is open; the guard then turns null and place()
    // centres the popup. The popup itself is a child of the overlay that holds this callback.
    overlay->setPlacement([popup, anchorGuard](const QSize &size) { popup->place(anchorGuard, size); });
    overlay->show();
    popup->show();
    popup->m_calendar->setFocus();
    return popup;
}

void CalendarPopup::setHint(const QString &text)
{
    m_hint->setText(text);
    m_hint->setVisible(!text.isEmpty());
}

void CalendarPopup::close()
{
    // closed() comes from the overlay's signal and is not emitted here, so it also reports the
    // overlay being closed in another way.
    m_overlay->closeWith();
}

void CalendarPopup::place(QWidget *anchor, const QSize &window)
{
    const int margin = ThemeTokens::current().spacing.sm;
    const int width = std::min(kCalendarWidth, window.width() - 2 * margin);
    // A visible hint raises the wanted height from 300 to 328, still limited by the window.
    const int height = std::min(kCalendarHeight + (m_hint->isVisible() ? 28 : 0), window.height() - 2 * margin);
    // The centred position stands when there is no anchor or the window has a phone width.
    QPoint at((window.width() - width) / 2, (window.height() - height) / 2);
    if (anchor && !ResponsiveLayout::isMobile(window.width())) {
        const QPoint below = anchor->mapTo(anchor->window(), QPoint(0, anchor->height() + margin / 2));
        const QPoint above = anchor->mapTo(anchor->window(), QPoint(0, -height - margin / 2));
        // The inner max keeps the upper bound from falling below the margin, as std::clamp
        // requires. With a margin of 8, a popup 320 wide in a window of 1000 can start at 672 at
        // most.
        at.setX(std::clamp(below.x(), margin, std::max(margin, window.width() - width - margin)));
        // Below the anchor is preferred. With a margin of 8 and a window 700 high, a popup of 300
        // starting at 500 would end at 800, past 692, so it goes above, but no higher than the
        // margin.
        at.setY(below.y() + height <= window.height() - margin ? below.y() : std::max(margin, above.y()));
    }
    setGeometry(QRect(at, QSize(width, height)));
}

void CalendarPopup::applyStyle()
{
    // The navigation bar is an internal child of QCalendarWidget, reachable from a style sheet
    // only through the object name Qt gives it.
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#calendar_popup"),
                            QStringLiteral("background:{surface};border:1px solid {border};border-radius:{radius.lg};"))
                      .rule(QStringLiteral("#calendar_popup_hint"),
                            QStringLiteral("color:{textSecondary};font-size:{type.small};font-weight:600;"))
                      .rule(QStringLiteral("#calendar_popup QWidget#qt_calendar_navigationbar"),
                            QStringLiteral("background:{primary};"))
                      .rule(QStringLiteral("#calendar_popup QToolButton"),
                            QStringLiteral("color:{onPrimary};background:transparent;font-weight:600;"))
                      .rule(QStringLiteral("#calendar_popup QAbstractItemView"),
                            QStringLiteral("selection-background-color:{primary};selection-color:{onPrimary};"
                                           "color:{textPrimary};background:{surface};"))
                      .build());
}

} // namespace app
