#include "app/modules/inscriptions/views/inscription_fees_widgets.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/text_controller.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace app {

InscriptionFeesWidgets::Family InscriptionFeesWidgets::orange()
{
    return {QColor(0xFF, 0x98, 0x00), QColor(0xF5, 0x7C, 0x00), QColor(0xE6, 0x51, 0x00)};
}
InscriptionFeesWidgets::Family InscriptionFeesWidgets::red()
{
    return {QColor(0xF4, 0x43, 0x36), QColor(0xD3, 0x2F, 0x2F), QColor(0xB7, 0x1C, 0x1C)};
}
InscriptionFeesWidgets::Family InscriptionFeesWidgets::green()
{
    return {QColor(0x4C, 0xAF, 0x50), QColor(0x38, 0x8E, 0x3C), QColor(0x1B, 0x5E, 0x20)};
}
InscriptionFeesWidgets::Family InscriptionFeesWidgets::blue()
{
    return {QColor(0x21, 0x96, 0xF3), QColor(0x19, 0x76, 0xD2), QColor(0x0D, 0x47, 0xA1)};
}
InscriptionFeesWidgets::Family InscriptionFeesWidgets::deepOrange()
{
    return {QColor(0xFF, 0x57, 0x22), QColor(0xE6, 0x4A, 0x19), QColor(0xBF, 0x36, 0x0C)};
}
InscriptionFeesWidgets::Family InscriptionFeesWidgets::teal()
{
    return {QColor(0x00, 0x96, 0x88), QColor(0x00, 0x79, 0x6B), QColor(0x00, 0x4D, 0x40)};
}
InscriptionFeesWidgets::Family InscriptionFeesWidgets::purple()
{
    return {QColor(0x9C, 0x27, 0xB0), QColor(0x7B, 0x1F, 0xA2), QColor(0x4A, 0x14, 0x8C)};
}
InscriptionFeesWidgets::Family InscriptionFeesWidgets::amber()
{
    return {QColor(0xFF, 0xC1, 0x07), QColor(0xFF, 0xA0, 0x00), QColor(0xFF, 0x6F, 0x00)};
}
InscriptionFeesWidgets::Family InscriptionFeesWidgets::grey()
{
    return {QColor(0x9E, 0x9E, 0x9E), QColor(0x61, 0x61, 0x61), QColor(0x21, 0x21, 0x21)};
}

QString InscriptionFeesWidgets::rgba(const QColor &color, double alpha)
{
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
    box->setStyleSheet(QStringLiteral("QFrame#inscription_notice{background:%1; border:1px solid %2; border-radius:10px;}"
                                      "QLabel{border:none; background:transparent;}")
                           .arg(rgba(family.base, 0.08), rgba(family.base, 0.30)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    auto *glyph = new QLabel(box);
    glyph->setPixmap(AppIcons::pixmap(icon, family.dark, 18));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *label = plainLabel(message, box);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:%1; font-size:12.5px;").arg(StyleSheetBuilder::css(family.darkest)));
    row->addWidget(label, 1);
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
    caption->setStyleSheet(QStringLiteral("color:#424242;"));
    auto *amount = plainLabel(value, row);
    amount->setObjectName(QStringLiteral("snap_value"));
    amount->setStyleSheet(QStringLiteral("font-weight:600;"));
    layout->addWidget(caption, 1);
    layout->addWidget(amount, 0, Qt::AlignRight);
    return row;
}

QWidget *InscriptionFeesWidgets::infoRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);
    auto *caption = plainLabel(label, row);
    caption->setFixedWidth(120);
    caption->setWordWrap(true);
    caption->setStyleSheet(QStringLiteral("color:#757575; font-size:12px;"));
    auto *text = plainLabel(value, row);
    text->setObjectName(QStringLiteral("info_value"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("font-weight:600;"));
    layout->addWidget(caption, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

QLabel *InscriptionFeesWidgets::plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void InscriptionFeesWidgets::bindField(QLineEdit *field, TextController &text)
{
    field->setText(text.text());
    QPointer<QLineEdit> guarded(field);
    QObject::connect(field, &QLineEdit::textEdited, &text, [&text](const QString &typed) { text.setText(typed); });
    QObject::connect(&text, &TextController::textChanged, field, [guarded](const QString &value) {
        if (guarded && guarded->text() != value)
            guarded->setText(value);
    });
}

void InscriptionFeesWidgets::clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Hidden now, deleted later: the press that asked for the rebuild
        // may come from one of them.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

void InscriptionFeesWidgets::styleSegment(QPushButton *segment, bool selected, const QColor &color, bool left)
{
    const QString radius = left ? QStringLiteral("border-top-left-radius:10px; border-bottom-left-radius:10px;")
                                : QStringLiteral("border-top-right-radius:10px; border-bottom-right-radius:10px;");
    if (selected) {
        segment->setStyleSheet(QStringLiteral("QPushButton{background:%1; border:1.5px solid %2; color:%2;"
                                              " font-weight:700; padding:10px; %3}")
                                   .arg(rgba(color, 0.10), StyleSheetBuilder::css(color), radius));
    } else {
        segment->setStyleSheet(QStringLiteral("QPushButton{background:#F5F5F5; border:1px solid #BDBDBD; color:#616161;"
                                              " font-weight:400; padding:10px; %1}")
                                   .arg(radius));
    }
    segment->setProperty("selected", selected);
}

} // namespace app
