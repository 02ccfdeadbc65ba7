#pragma once

#include "app/widgets/app_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {

class ApiExterneController;

// The external account dialog's content: name, type, URL, then method,
// port and time-out on one line, then the credentials, masked, each with
// an eye to show what is typed (never a stored value: an empty field keeps
// it). Save checks the form; a save closes the dialog, a refusal leaves it
// open with what was typed.
class ApiExterneFormPanel : public AppForm
{
    Q_OBJECT
public:
    explicit ApiExterneFormPanel(ApiExterneController &controller, QWidget *parent = nullptr);

    QLineEdit *edit(const QString &field) const;
    QComboBox *methodBox() const { return m_method; }
    QPushButton *saveButton() const { return m_save; }
    QToolButton *tokenEye() const { return m_tokenEye; }
    void submit();

private:
    void refreshMode();
    void refreshSubmitting();
    void applyStyle();

    ApiExterneController &m_controller;
    QLabel *m_title = nullptr;
    QComboBox *m_method = nullptr;
    QPushButton *m_save = nullptr;
    QToolButton *m_tokenEye = nullptr;
    QToolButton *m_secretEye = nullptr;
};

} // namespace app
