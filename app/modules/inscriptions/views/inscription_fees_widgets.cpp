/*
 * Builds the small labels, rows, notices and joined buttons that the fees panels put in their
 * layouts, and the colour strings their style sheets need. The functions keep no state: callers
 * pick a colour family or grey shade, pass it in and get back a styled widget tree. The notice and
 * row builders return their top widget without a parent, so the caller must place it in a layout
 * or give it one. Text labels, field binding and layout clearing are handed on to PlainWidgetKit,
 * so their behaviour is changed there.
 */
#include "app/modules/inscriptions/views/inscription_fees_widgets.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/plain_widget_kit.h"
#include "app/widgets/text_controller.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSizePolicy>

namespace app {

QString InscriptionFeesWidgets::css(const QColor &color)
{
    return StyleSheetBuilder::css(color);
}

QString InscriptionFeesWidgets::rgba(const QColor &color, double alpha)
{
    // The alpha is written with two decimals and a point whatever the locale, so red 10, green 20,
    // blue 30 at 0.3 gives "rgba(10,20,30,0.30)".
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(alpha, 'f', 2));
}

QFrame *InscriptionFeesWidgets::notice(const Family &family, const QString &icon, const QString &message, QLabel **text)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("inscription_notice"));
    // The frame is matched by object name because QLabel is itself a QFrame: a plain QFrame rule
    // would draw the border and background around the icon and the text as well.
    box->setStyleSheet(QStringLiteral("QFrame#inscription_notice{background:%1; border:1px solid %2; border-radius:10px;}"
                                      "QLabel{border:none; background:transparent;}")
                           .arg(rgba(family.base, 0.08), rgba(family.base, 0.30)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    auto *glyph = new QLabel(box);
    glyph->setPixmap(AppIcons::pixmap(icon, family.dark, 18));
    // Top alignment keeps the icon beside the first line when the message wraps.
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *label = plainLabel(message, box);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:%1; font-size:12.5px;").arg(StyleSheetBuilder::css(family.darkest)));
    row->addWidget(label, 1);
    // The label belongs to the box, so the pointer handed back is valid only as long as the box
    // lives.
    if (text)
        *text = label;
    return box;
}

QWidget *InscriptionFeesWidgets::snapRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto *caption = plainLabel(label, row);
    caption->setWordWrap(true);
    caption->setStyleSheet((QStringLiteral("color:") + css(greyShade(800)) + QStringLiteral(";")));
    auto *amount = plainLabel(value, row);
    amount->setObjectName(QStringLiteral("snap_value"));
    amount->setStyleSheet(QStringLiteral("font-weight:600;"));
    layout->addWidget(caption, 1);
    layout->addWidget(amount, 0, Qt::AlignRight);
    return row;
}

QWidget *InscriptionFeesWidgets::infoRow(const QString &label, const QString &value)
{
    const PlainWidgetKit::LabelValueRow parts = PlainWidgetKit::labelValueRow(label, value, 120, 3);
    parts.caption->setStyleSheet((QStringLiteral("color:") + css(greyShade(600)) + QStringLiteral("; font-size:12px;")));
    parts.value->setObjectName(QStringLiteral("info_value"));
    parts.value->setStyleSheet(QStringLiteral("font-weight:600;"));
    return parts.row;
}

QLabel *InscriptionFeesWidgets::plainLabel(const QString &text, QWidget *parent)
{
    return PlainWidgetKit::plainLabel(text, parent);
}

void InscriptionFeesWidgets::bindField(QLineEdit *field, TextController &text)
{
    PlainWidgetKit::bindField(field, text);
}

void InscriptionFeesWidgets::clearLayout(QLayout *layout)
{
    PlainWidgetKit::clearLayout(layout);
}

void InscriptionFeesWidgets::letShrink(QWidget *widget)
{
    // The policy is copied and changed so that the vertical behaviour stays as it was. Ignored
    // makes the layout disregard the width hints; an explicit minimum width would still hold.
    QSizePolicy policy = widget->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    widget->setSizePolicy(policy);
}

void InscriptionFeesWidgets::styleSegment(QPushButton *segment, bool selected, const QColor &color, bool left)
{
    // Only the two outer corners are rounded, so the edges where the segments meet stay square.
    const QString radius = left ? QStringLiteral("border-top-left-radius:10px; border-bottom-left-radius:10px;")
                                : QStringLiteral("border-top-right-radius:10px; border-bottom-right-radius:10px;");
    if (selected) {
        segment->setStyleSheet(QStringLiteral("QPushButton{background:%1; border:1.5px solid %2; color:%2;"
                                              " font-weight:700; padding:10px; %3}")
                                   .arg(rgba(color, 0.10), StyleSheetBuilder::css(color), radius));
    } else {
        segment->setStyleSheet((QStringLiteral("QPushButton{background:") + css(greyShade(100)) + QStringLiteral("; border:1px solid ") + css(greyShade(400)) + QStringLiteral("; color:") + css(greyShade(700)) + QStringLiteral("; font-weight:400; padding:10px; %1}"))
                                   .arg(radius));
    }
    // The state is also kept as a property, so it can be read back without parsing the style
    // sheet.
    segment->setProperty("selected", selected);
}

} // namespace app
