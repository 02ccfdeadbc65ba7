/*
 * Declares a form that fills its fields from the controller's current form at construction, so
 * that form must be prepared before the panel is created.
 */
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class FraisFournitureApiController;
class GroupedAmountField;

// A supplies fee's dialog: name, amount, active flag; delete when editing.
class FournitureFormPanel : public QWidget
{
    Q_OBJECT
public:
    explicit FournitureFormPanel(FraisFournitureApiController &controller, QWidget *parent = nullptr);

    QLineEdit *nom() const { return m_nom; }
    GroupedAmountField *montant() const { return m_montant; }
    QPushButton *saveButton() const { return m_save; }

private:
    // Held by reference, so the controller has to outlive the panel.
    FraisFournitureApiController &m_controller;
    QLineEdit *m_nom = nullptr;
    GroupedAmountField *m_montant = nullptr;
    QCheckBox *m_statut = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace app
