#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace app {

class GroupedAmountField;
class ParametreFraisScolariteApiController;

// The tuition setting's dialog: the class, one grouped amount field per
// instalment and the annual amount, which follows their sum as they are
// typed. Save goes through the controller; an accepted or kept write closes
// the dialog.
class TuitionFormPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TuitionFormPanel(ParametreFraisScolariteApiController &controller, QWidget *parent = nullptr);

    QComboBox *classe() const { return m_classe; }
    const QList<GroupedAmountField *> &tranches() const { return m_tranches; }
    GroupedAmountField *annual() const { return m_annual; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *problem() const { return m_problem; }

private:
    void showForm();

    ParametreFraisScolariteApiController &m_controller;
    QComboBox *m_classe = nullptr;
    QList<GroupedAmountField *> m_tranches;
    GroupedAmountField *m_annual = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace app
