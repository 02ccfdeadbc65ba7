#pragma once

#include "app/widgets/app_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class ClasseListController;

// The class form's dialog content: its title follows the mode, the name
// (required) and the cycle choice ("Aucun cycle", then the cycles known),
// the submit button (busy while the form is sent) and cancel. It closes
// itself when the controller reports the class saved.
class ClasseFormPanel : public AppForm
{
    Q_OBJECT
public:
    explicit ClasseFormPanel(ClasseListController &controller, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QComboBox *cycleChoice() const { return m_cycle; }
    QPushButton *submitButton() const { return m_submit; }
    QLabel *titleLabel() const { return m_title; }

    void submit();

private:
    void refreshMode();
    void applyStyle();

    ClasseListController &m_controller;
    QLabel *m_title = nullptr;
    QLabel *m_icon = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_cycle = nullptr;
    QPushButton *m_submit = nullptr;
};

} // namespace app
