#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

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
    std::vector<Field> m_fields;
};

} // namespace app
