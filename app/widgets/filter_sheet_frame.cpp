/*
 * Builds the common skeleton of a filters sheet and opens, places and closes it on a window
 * overlay. build() creates the parts and hands back plain pointers to them; the caller fills the
 * column, for instance through choice(), and finish() then joins the body, the scroll view and the
 * sheet. The struct owns nothing, since the widgets belong to the Qt parent tree under the sheet.
 * For opening, overlayFor() makes the overlay and show() ties the sheet's placement to it.
 */
#include "app/widgets/filter_sheet_frame.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/theme_tokens.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/window_overlay.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

// The scroll view is created here but enters the sheet's layout only in finish(), so that call
// must follow once the fields are in.
FilterSheetFrame FilterSheetFrame::build(QWidget *sheet, const Look &look)
{
    // Prefix "orders" and part "title" give "orders_sheet_title".
    const auto named = [&look](const char *part) { return look.prefix + QStringLiteral("_sheet_") + QLatin1String(part); };
    FilterSheetFrame frame;
    frame.outer = new QVBoxLayout(sheet);
    frame.outer->setContentsMargins(look.margins);
    frame.outer->setSpacing(look.spacing);

    auto *handle = new QFrame(sheet);
    handle->setObjectName(named("handle"));
    handle->setFixedSize(40, 4);
    frame.outer->addWidget(handle, 0, Qt::AlignHCenter);

    auto *head = new QHBoxLayout();
    auto *title = new QLabel(look.title, sheet);
    title->setObjectName(named("title"));
    head->addWidget(title, 1);
    frame.reload = new QToolButton(sheet);
    frame.reload->setObjectName(named("reload"));
    frame.reload->setAutoRaise(true);
    frame.reload->setToolTip(look.reloadTip);
    frame.reload->setCursor(Qt::PointingHandCursor);
    AppIcons::setButtonIcon(frame.reload, QStringLiteral("refresh"), QStringLiteral("primary"), 18);
    // A hidden widget takes no room in the row, so the title stretches as far as the reset button
    // until a caller shows this one.
    frame.reload->setVisible(false);
    head->addWidget(frame.reload);
    frame.reset = new QPushButton(look.resetText, sheet);
    frame.reset->setObjectName(named("reset"));
    frame.reset->setFlat(true);
    frame.reset->setCursor(Qt::PointingHandCursor);
    head->addWidget(frame.reset);
    frame.outer->addLayout(head);

    frame.scroll = new QScrollArea(sheet);
    frame.scroll->setObjectName(named("scroll"));
    // The body follows the viewport's width. With the horizontal bar off, a field whose minimum
    // width is larger would be cut at the right.
    frame.scroll->setWidgetResizable(true);
    frame.scroll->setFrameShape(QFrame::NoFrame);
    frame.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame.body = new QWidget(frame.scroll);
    frame.body->setObjectName(named("body"));
    frame.column = new QVBoxLayout(frame.body);
    frame.column->setContentsMargins(0, 0, look.bodyRightInset, 0);
    frame.column->setSpacing(look.bodySpacing);
    return frame;
}

void FilterSheetFrame::finish()
{
    // The stretch takes the spare height and keeps the fields packed at the top. A field added
    // later would land below it.
    column->addStretch(1);
    // The body already has its layout from build(), which QScrollArea needs before it is given the
    // widget.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
}

// The label is left without text and the combo without entries, for the caller to fill. `labelOut`
// is written without a check, so it must not be null.
QComboBox *FilterSheetFrame::choice(const QString &name, const QString &labelName, const QString &icon,
                                    QLabel **labelOut, QVBoxLayout *column, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    auto *labelRow = new QHBoxLayout();
    labelRow->setSpacing(6);
    labelRow->addWidget(AppIcons::label(icon, QStringLiteral("primary"), 16, box));
    auto *label = new QLabel(box);
    label->setObjectName(labelName);
    labelRow->addWidget(label, 1);
    lines->addLayout(labelRow);
    auto *combo = new QComboBox(box);
    combo->setObjectName(name);
    combo->setMinimumHeight(36);
    lines->addWidget(combo);
    column->addWidget(box);
    *labelOut = label;
    return combo;
}

WindowOverlay *FilterSheetFrame::overlayFor(QWidget *host, const QString &name)
{
    // With neither a host nor a default window the result is null, which callers must test before
    // show(), as that one uses the overlay unchecked.
    QWidget *window = host ? host->window() : WindowOverlay::defaultHost();
    if (!window)
        return nullptr;
    auto *overlay = new WindowOverlay(window, WindowOverlay::Kind::Sheet, ThemeTokens::current().barrier, true);
    overlay->setObjectName(name);
    return overlay;
}

void FilterSheetFrame::show(WindowOverlay *overlay, QWidget *sheet, const std::function<void(const QSize &)> &place)
{
    overlay->setPlacement(place);
    overlay->show();
    sheet->show();
}

void FilterSheetFrame::close(WindowOverlay *overlay)
{
    if (overlay && !overlay->isClosed())
        overlay->closeWith();
}

void FilterSheetFrame::place(QWidget *sheet, const QSize &window, double heightShare, int maxWidth)
{
    // On a 1000 by 800 window that is not mobile, a share of 0.5 and a maximum of 600 give a 600
    // by 400 sheet at x 200, y 400, its bottom edge on the window's.
    const int width = ResponsiveLayout::isMobile(window.width()) ? window.width() : std::min(window.width(), maxWidth);
    const int height = static_cast<int>(window.height() * heightShare);
    sheet->setGeometry((window.width() - width) / 2, window.height() - height, width, height);
}

} // namespace app
