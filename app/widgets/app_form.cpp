/*
 * Ties input widgets to a form controller and runs the form's checks. Edits by the user go to the
 * controller, and its change signals bring values and error texts back to the widgets. Validation
 * joins the rules added here with the controller's own checks. Two static searches find a form
 * above or below a given widget.
 */
#include "app/widgets/app_form.h"

#include "app/utils/validation/form_controller.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace app {

namespace {

void styleAppFormErrorLabel(QLabel *label)
{
    label->setStyleSheet(QStringLiteral("color:#E74C3C;font-size:12px;"));
    label->hide();
}

void showAppFormError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// An item without data has an invalid variant, and its visible text is used in its place.
QString comboFieldValue(const QComboBox *box)
{
    const QVariant data = box->currentData();
    return data.isValid() ? data.toString() : box->currentText();
}

} // namespace

AppForm::AppForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("app_form"));
}

void AppForm::addField(QWidget *field, Rule rule, QLabel *errorLabel)
{
    if (errorLabel)
        styleAppFormErrorLabel(errorLabel);
    m_fields.push_back(Field{field, std::move(rule), errorLabel});
}

bool AppForm::validate()
{
    bool valid = true;
    for (const Field &f : m_fields) {
        // Fields whose widget has been destroyed, or that came without a rule, do not count.
        if (!f.field || !f.rule)
            continue;
        const QString error = f.rule();
        if (f.error) {
            f.error->setText(error);
            f.error->setVisible(!error.isEmpty());
        }
        // The rule has already run above, so one failure does not keep later fields from showing
        // their errors.
        valid = valid && error.isEmpty();
    }
    // The controller comes first in the condition, so that it still validates and shows its errors
    // when a rule has failed.
    if (m_controller)
        valid = m_controller->validate() && valid;
    return valid;
}

void AppForm::followErrors(FormController *controller, const QString &name, QLabel *errorLabel)
{
    // Set before the label check, because validate needs the controller even for a field that
    // shows no error.
    m_controller = controller;
    if (!errorLabel)
        return;
    styleAppFormErrorLabel(errorLabel);
    showAppFormError(errorLabel, controller->errorText(name));
    QPointer<QLabel> label(errorLabel);
    // The label is the connection's context, so the connection ends with it. The controller can be
    // captured as a plain pointer because it is the sender.
    connect(controller, &FormController::errorChanged, errorLabel, [controller, name, label](const QString &changed) {
        if (changed == name && label)
            showAppFormError(label, controller->errorText(name));
    });
}

void AppForm::bind(FormController *controller, const QString &name, QLineEdit *editor, QLabel *errorLabel)
{
    if (!controller || !editor)
        return;
    // The controller's value wins at binding time and replaces whatever the editor held.
    if (editor->text() != controller->value(name))
        editor->setText(controller->value(name));
    // textEdited: only the user's changes, not those the controller makes.
    connect(editor, &QLineEdit::textEdited, controller,
            [controller, name](const QString &text) { controller->setValue(name, text); });
    QPointer<QLineEdit> target(editor);
    // Text that already matches is left alone; setting it again while the user types would move
    // the cursor to the end.
    connect(controller, &FormController::valueChanged, editor, [controller, name, target](const QString &changed) {
        if (changed == name && target && target->text() != controller->value(name))
            target->setText(controller->value(name));
    });
    followErrors(controller, name, errorLabel);
}

void AppForm::bind(FormController *controller, const QString &name, QComboBox *editor, QLabel *errorLabel)
{
    if (!controller || !editor)
        return;
    QPointer<QComboBox> target(editor);
    const auto select = [controller, name, target]() {
        if (!target)
            return;
        // The index is -1 when no item carries the value, and the box then keeps its selection.
        const int index = target->findData(controller->value(name));
        if (index >= 0 && index != target->currentIndex())
            target->setCurrentIndex(index);
    };
    select();
    // The activated signal comes from the user's choice only, so setCurrentIndex in select does
    // not write back to the controller.
    connect(editor, &QComboBox::activated, controller,
            [controller, name, target](int) { if (target) controller->setValue(name, comboFieldValue(target)); });
    connect(controller, &FormController::valueChanged, editor, [name, select](const QString &changed) {
        if (changed == name)
            select();
    });
    followErrors(controller, name, errorLabel);
}

void AppForm::bindFormError(FormController *controller, QLabel *label)
{
    if (!controller || !label)
        return;
    // This alone also makes validate run the controller's checks, even if no field is bound.
    m_controller = controller;
    styleAppFormErrorLabel(label);
    showAppFormError(label, controller->formError());
    QPointer<QLabel> target(label);
    connect(controller, &FormController::formErrorChanged, label, [controller, target]() {
        if (target)
            showAppFormError(target, controller->formError());
    });
}

AppForm *AppForm::enclosing(QWidget *context)
{
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *form = qobject_cast<AppForm *>(w))
            return form;
    }
    return nullptr;
}

// The context itself is not tested. A child is tested before its own descendants, and these before
// the next sibling, so a form deep inside the first child wins over one that is the second child.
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
