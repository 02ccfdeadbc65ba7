#pragma once

#include "app/widgets/app_form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {

class RoleApiController;

// The role form's dialog content: the title (new role or edit), the name
// with its error under it, the submit button (a wait mark while saving)
// and cancel. Cancel and the cross empty the form and close the dialog;
// a save closes it once the controller reports it done.
class RoleFormPanel : public AppForm
{
    Q_OBJECT
public:
    explicit RoleFormPanel(RoleApiController &controller, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QLabel *nameError() const { return m_nameError; }
    QPushButton *submitButton() const { return m_submit; }

    void submit();
    void cancel();

private:
    void refreshSubmitting();
    void applyStyle();

    RoleApiController &m_controller;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameError = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_cancel = nullptr;
    QToolButton *m_close = nullptr;
};

} // namespace app
