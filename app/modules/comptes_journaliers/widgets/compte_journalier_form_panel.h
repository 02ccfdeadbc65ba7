#pragma once

#include "app/widgets/app_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace app {

class CompteJournalierController;

// The daily account dialog's content: name, number, balance, the type (the
// choices fill in when they arrive) and the external payment accounts to
// tick, each ticked one with its default star. A save closes the dialog; a
// refusal leaves it open.
class CompteJournalierFormPanel : public AppForm
{
    Q_OBJECT
public:
    explicit CompteJournalierFormPanel(CompteJournalierController &controller, QWidget *parent = nullptr);

    QComboBox *typeBox() const { return m_type; }
    QPushButton *saveButton() const { return m_save; }
    void submit();

private:
    void refreshTypes();
    void refreshExternes();
    void refreshSubmitting();
    void applyStyle();

    CompteJournalierController &m_controller;
    QComboBox *m_type = nullptr;
    QWidget *m_externes = nullptr;
    QVBoxLayout *m_externesColumn = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace app
