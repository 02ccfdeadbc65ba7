#pragma once

#include "app/widgets/app_form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {

class GroupeApiController;

// The group dialog's content: the title of its mode, the name with its
// error, the submit button across the width and the cancel button. It
// closes itself when the group is saved; a refusal leaves it open with the
// name typed.
class GroupeFormPanel : public AppForm
{
    Q_OBJECT
public:
    explicit GroupeFormPanel(GroupeApiController &controller, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLineEdit *nameEdit() const { return m_name; }
    QLabel *nameError() const { return m_error; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QToolButton *closeButton() const { return m_close; }

    // Checks the form, then creates or renames.
    void submit();

private:
    void refreshSubmitting();
    void dismiss();
    void applyStyle();

    GroupeApiController &m_controller;
    QLabel *m_title = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_cancel = nullptr;
    QToolButton *m_close = nullptr;
};

} // namespace app
