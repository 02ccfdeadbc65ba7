/*
 * Builds the styled Qt widgets of the payment screens from style sheet strings, theme colours and
 * shared icons. The functions are static and keep no state: they return new widgets, and card,
 * alert and tintedBox also hand back an inner layout or label through an optional out pointer for
 * the caller to fill. Frames and buttons come back without a parent, so the caller has to put them
 * in a layout or give them one. A badge or button can later be changed in place through
 * restyleBadge and setBusy.
 */
#include "app/modules/djomy/widgets/djomy_widgets.h"

#include "app/core/constants/djomy_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/djomy/utils/djomy_presentation.h"
#include "app/widgets/app_card.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/plain_widget_kit.h"
#include "app/widgets/snackbar_helper.h"
#include "app/widgets/text_controller.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Writes a colour with its own alpha, ignoring the one in the QColor: pure red with 0.3 gives
// "rgba(255,0,0,0.3)".
QString djomyRgba(const QColor &color, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

} // namespace

QFrame *DjomyWidgets::card(const QString &icon, const QString &title, QVBoxLayout **body, QWidget *trailing)
{
    auto *frame = new AppCard;
    QVBoxLayout *layout = frame->contentLayout();
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(AppIcons::label(icon, QStringLiteral("primary"), 20, frame));
    auto *heading = plainLabel(title, frame);
    heading->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("font-weight:700; font-size:16px; color:{primary};")));
    heading->setWordWrap(true);
    // The ignored horizontal size hint lets a long title wrap in the width left over instead of
    // widening the card; the stretch of 1 below then gives the heading all the free space and
    // pushes `trailing` to the end.
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(heading, 1);
    if (trailing)
        row->addWidget(trailing);
    layout->addLayout(row);
    auto *content = new QVBoxLayout;
    content->setSpacing(12);
    layout->addLayout(content);
    // The out pointer may be null, for a caller that wants the card without filling it.
    if (body)
        *body = content;
    return frame;
}

QFrame *DjomyWidgets::alert(const QString &icon, const QColor &fill, const QColor &text, QLabel **message)
{
    auto *box = new QFrame;
    // A QLabel is itself a QFrame, so the first rule would also draw a border and fill around the
    // icon and the message; the QLabel rule switches both off.
    box->setStyleSheet(QStringLiteral("QFrame{background:%1; border:1px solid %2; border-radius:8px;}"
                                      "QLabel{border:none; background:transparent; color:%3;}")
                           .arg(StyleSheetBuilder::css(fill), djomyRgba(text, 0.3), StyleSheetBuilder::css(text)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    auto *glyph = new QLabel(box);
    glyph->setPixmap(AppIcons::pixmap(icon, text, 20));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *label = plainLabel(QString(), box);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    if (message)
        *message = label;
    return box;
}

QLabel *DjomyWidgets::statusBadge(const QString &status, bool compact)
{
    auto *badge = new QLabel;
    badge->setTextFormat(Qt::PlainText);
    // A new badge takes its look from the same function that updates one, so the two cannot drift
    // apart.
    restyleBadge(badge, status, compact);
    return badge;
}

void DjomyWidgets::restyleBadge(QLabel *badge, const QString &status, bool compact)
{
    const QColor color = DjomyPresentation::statusColor(status);
    badge->setText(DjomyPresentation::statusLabel(status));
    // The first arg call fills %1 to %3 with colours, then the four single calls fill %4 to %7 in
    // order: font size, radius, vertical and horizontal padding. A compact badge gets 11px text,
    // radius 8 and padding 4px 8px. Adding a marker means keeping this order.
    badge->setStyleSheet(QStringLiteral("QLabel{background:%1; border:1px solid %2; border-radius:%5px; color:%3;"
                                        " font-weight:700; font-size:%4px; padding:%6px %7px;}")
                             .arg(djomyRgba(color, 0.12), djomyRgba(color, 0.4), StyleSheetBuilder::css(color))
                             .arg(compact ? 11 : 13)
                             .arg(compact ? 8 : 10)
                             .arg(compact ? 4 : 6)
                             .arg(compact ? 8 : 12));
    // The status is kept in upper case on the widget, so it can be read back without parsing the
    // label shown.
    badge->setProperty("djomyStatus", status.toUpper());
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QWidget *DjomyWidgets::detailRow(const QString &label, const QString &value)
{
    const PlainWidgetKit::LabelValueRow parts = PlainWidgetKit::labelValueRow(label, value, 140, 0);
    parts.caption->setStyleSheet(
        QStringLiteral("font-size:13px; color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::mutedText())));
    parts.value->setStyleSheet(QStringLiteral("font-size:13px; font-weight:500;"));
    return parts.row;
}

QFrame *DjomyWidgets::tintedBox(const QColor &fill, const QColor &border, QVBoxLayout **body)
{
    auto *box = new QFrame;
    // Marked by a property: the box keeps its look whatever name it is given.
    box->setProperty("djomyBox", true);
    // The selector asks for the property, so frames placed inside the box do not inherit its fill
    // and border, as a plain QFrame rule would make them.
    box->setStyleSheet(QStringLiteral("QFrame[djomyBox=\"true\"]{background:%1; border:1px solid %2; border-radius:8px;}"
                                      "QLabel{background:transparent;}")
                           .arg(StyleSheetBuilder::css(fill), StyleSheetBuilder::css(border)));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    if (body)
        *body = layout;
    return box;
}

QLabel *DjomyWidgets::plainLabel(const QString &text, QWidget *parent)
{
    return PlainWidgetKit::plainLabel(text, parent);
}

QPushButton *DjomyWidgets::filledButton(const QString &icon, const QString &text, const QColor &fill)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    // An invalid colour leaves the {primary} token in the sheet. It is inserted before themed()
    // runs, which then resolves it with the other tokens; calling arg after themed() would leave
    // it unresolved.
    const QString background = fill.isValid() ? StyleSheetBuilder::css(fill) : QStringLiteral("{primary}");
    button->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:%1; color:white; border:none; border-radius:8px; padding:12px 16px;"
                       " font-weight:600;} QPushButton:disabled{background:{textDisabled}; color:white;}")
            .arg(background)));
    button->setIcon(AppIcons::icon(icon, Qt::white, 18));
    button->setProperty("djomyIcon", icon);
    return button;
}

QPushButton *DjomyWidgets::outlinedButton(const QString &icon, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:transparent; color:{primary}; border:1px solid {primary};"
                       " border-radius:8px; padding:10px 14px; font-weight:600;}")));
    AppIcons::setButtonIcon(button, icon, QStringLiteral("primary"), 18);
    return button;
}

void DjomyWidgets::bindField(QLineEdit *field, TextController &text)
{
    PlainWidgetKit::bindField(field, text);
}

void DjomyWidgets::copyWithNotice(const QString &text, const QString &title, const QString &notice)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    SnackbarHelper::show(notice, title, SnackbarHelper::toneColor(WriteOutcome::Tone::Success));
}

void DjomyWidgets::clearLayout(QLayout *layout)
{
    PlainWidgetKit::clearLayout(layout);
}

void DjomyWidgets::setBusy(QPushButton *button, bool busy, const QString &busyText, const QString &idleText,
                           const QString &idleIcon)
{
    // Idle enables the button unconditionally, so a caller with another reason to keep it disabled
    // has to apply that after this call.
    button->setEnabled(!busy);
    button->setText(busy ? busyText : idleText);
    // The icon is drawn in white, which suits the filled buttons; `idleIcon` has to be passed on
    // both faces because the button's own icon is replaced.
    button->setIcon(AppIcons::icon(busy ? QStringLiteral("refresh") : idleIcon, Qt::white, 18));
    button->setProperty("djomyBusy", busy);
}

} // namespace app
