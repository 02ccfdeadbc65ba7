/*
 * Makes plain-text labels and rows, ties a line edit to a TextController, and empties layouts
 * before a rebuild. The helpers keep no state of their own, so a bound pair is held together only
 * by its two signal connections.
 */
#include "app/widgets/plain_widget_kit.h"

#include "app/widgets/text_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>

namespace app {

QLabel *PlainWidgetKit::plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Fixed instead of left to detection, so a value such as "<b>" shows as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void PlainWidgetKit::bindField(QLineEdit *field, TextController &text)
{
    field->setText(text.text());
    QPointer<QLineEdit> guarded(field);
    // The controller is the context object, so this connection ends with it and the captured
    // reference is not used afterwards.
    QObject::connect(field, &QLineEdit::textEdited, &text, [&text](const QString &typed) { text.setText(typed); });
    QObject::connect(&text, &TextController::textChanged, field, [guarded](const QString &value) {
        if (guarded && guarded->text() != value)
            guarded->setText(value);
    });
}

PlainWidgetKit::LabelValueRow PlainWidgetKit::labelValueRow(const QString &label, const QString &value,
                                                           int captionWidth, int verticalMargin)
{
    LabelValueRow parts;
    // The row has no parent, so the caller must place it in a layout or delete it.
    parts.row = new QWidget;
    auto *layout = new QHBoxLayout(parts.row);
    layout->setContentsMargins(0, verticalMargin, 0, verticalMargin);
    parts.caption = plainLabel(label, parts.row);
    parts.caption->setFixedWidth(captionWidth);
    parts.caption->setWordWrap(true);
    parts.value = plainLabel(value, parts.row);
    parts.value->setWordWrap(true);
    parts.value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(parts.caption, 0, Qt::AlignTop);
    layout->addWidget(parts.value, 1);
    return parts;
}

void PlainWidgetKit::clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    // takeAt() hands the item over, so it is deleted here. Deleting an item does not delete its
    // widget, which is why widgets are handled apart; a nested layout is its own item and is
    // emptied before it goes.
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

} // namespace app
