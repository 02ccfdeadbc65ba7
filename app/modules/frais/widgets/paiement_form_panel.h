#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace app {

class GroupedAmountField;
class ParametrePaiementApiController;

// A payment parameter's dialog: its name (the two registration fees, or
// any name on the payment parameters screen), its class (none: every
// class), its amount and description; the delete button when editing.
class PaiementFormPanel : public QWidget
{
    Q_OBJECT
public:
    PaiementFormPanel(ParametrePaiementApiController &controller, bool registrationOnly, QWidget *parent = nullptr);

    QComboBox *nom() const { return m_nom; }
    QComboBox *classe() const { return m_classe; }
    GroupedAmountField *montant() const { return m_montant; }
    QPushButton *saveButton() const { return m_save; }

private:
    ParametrePaiementApiController &m_controller;
    QComboBox *m_nom = nullptr;
    QComboBox *m_classe = nullptr;
    GroupedAmountField *m_montant = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace app
