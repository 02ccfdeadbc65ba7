#include "app/widgets/app_form.h"

#include <QLabel>

namespace app {

AppForm::AppForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("app_form"));
}

void AppForm::addField(QWidget *field, Rule rule, QLabel *errorLabel)
{
    if (errorLabel) {
        errorLabel->setStyleSheet(QStringLiteral("color:#E74C3C;font-size:12px;"));
        errorLabel->hide();
    }
    m_fields.push_back(Field{field, std::move(rule), errorLabel});
}

bool AppForm::validate()
{
    bool valid = true;
    for (const Field &f : m_fields) {
        if (!f.field || !f.rule)
            continue;
        const QString error = f.rule();
        if (f.error) {
            f.error->setText(error);
            f.error->setVisible(!error.isEmpty());
        }
        valid = valid && error.isEmpty();
    }
    return valid;
}

AppForm *AppForm::enclosing(QWidget *context)
{
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *form = qobject_cast<AppForm *>(w))
            return form;
    }
    return nullptr;
}

AppForm *AppForm::firstBelow(QWidget *context)
{
    if (!context)
        return nullptr;
    for (QObject *child : context->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget)
            continue;
        if (auto *form = qobject_cast<AppForm *>(widget))
            return form;
        if (AppForm *found = firstBelow(widget))
            return found;
    }
    return nullptr;
}

} // namespace app
