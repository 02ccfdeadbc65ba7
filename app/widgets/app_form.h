#pragma once

#include "app/utils/validation/form_controller.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace app {

// The state of one form: its fields' rules and where each shows its error.
// Validation runs every rule, shows each field's own error text and tells
// whether all passed.
class AppForm : public QWidget {
    Q_OBJECT
public:
    // Empty text: valid.
    using Rule = std::function<QString()>;

    explicit AppForm(QWidget *parent = nullptr);

    void addField(QWidget *field, Rule rule, QLabel *errorLabel);
    // Shows the field `name` of `controller` in `editor`: what the user types
    // goes to the controller (which clears the field's error), values the
    // controller loads come back, and `errorLabel` shows the field's error.
    // A form follows one controller, the last one bound.
    void bind(FormController *controller, const QString &name, QLineEdit *editor, QLabel *errorLabel);
    // A choice: the item's data as text (its text when it has none).
    void bind(FormController *controller, const QString &name, QComboBox *editor, QLabel *errorLabel);
    // Where the error that belongs to no field shows.
    void bindFormError(FormController *controller, QLabel *label);
    FormController *controller() const { return m_controller; }
    // The rules of addField, then the controller's checks.
    bool validate();

    // The form around `context` (itself included), if any.
    static AppForm *enclosing(QWidget *context);
    // The first form below `context`, depth first.
    static AppForm *firstBelow(QWidget *context);

private:
    struct Field {
        QPointer<QWidget> field;
        Rule rule;
        QPointer<QLabel> error;
    };
    void followErrors(FormController *controller, const QString &name, QLabel *errorLabel);

    std::vector<Field> m_fields;
    QPointer<FormController> m_controller;
};

} // namespace app
