#include "app/widgets/plain_widget_kit.h"

#include "app/widgets/text_controller.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>

namespace app {

QLabel *PlainWidgetKit::plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void PlainWidgetKit::bindField(QLineEdit *field, TextController &text)
{
    field->setText(text.text());
    QPointer<QLineEdit> guarded(field);
    QObject::connect(field, &QLineEdit::textEdited, &text, [&text](const QString &typed) { text.setText(typed); });
    QObject::connect(&text, &TextController::textChanged, field, [guarded](const QString &value) {
        if (guarded && guarded->text() != value)
            guarded->setText(value);
    });
}

void PlainWidgetKit::clearLayout(QLayout *layout)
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

} // namespace app
