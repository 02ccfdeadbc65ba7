#pragma once

#include "app/widgets/app_form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {

class MatiereApiController;

// The subject form's dialog content: a heading (create or edit) with a
// close button, the name, the submit button across the width (disabled
// while saving) and a cancel button. Closing or cancelling empties the
// form; it closes itself once the controller reports the subject saved.
class MatiereFormPanel : public AppForm
{
    Q_OBJECT
public:
    explicit MatiereFormPanel(MatiereApiController &controller, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLineEdit *nameEdit() const { return m_name; }
    QLabel *nameError() const { return m_nameError; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QToolButton *closeButton() const { return m_close; }

    void submit();
    // Empties the form and closes the dialog.
    void dismiss();

private:
    void refreshSubmitting();
    void applyStyle();

    MatiereApiController &m_controller;
    QLabel *m_title = nullptr;
    QToolButton *m_close = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameError = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace app
