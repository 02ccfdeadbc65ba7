#pragma once

#include "app/widgets/app_form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class TypeDocumentController;

// The document type dialog's content: its title, the name and description
// with their errors, cancel and save. A save closes the dialog; a refusal
// leaves it open with what was typed.
class TypeDocumentFormPanel : public AppForm
{
    Q_OBJECT
public:
    explicit TypeDocumentFormPanel(TypeDocumentController &controller, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QPushButton *saveButton() const { return m_save; }
    void submit();

private:
    void refreshSubmitting();
    void applyStyle();

    TypeDocumentController &m_controller;
    QLineEdit *m_name = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace app
