#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace app {

class ClasseDetailController;

// The add-subjects dialog's content: the session (then, in a lycée class,
// the option), the subjects that may still be linked for them, ticked one
// by one, and the add button (enabled once a session and a subject are
// chosen, with the edit right). A failed load says so; offline the
// subjects kept on this device are offered.
class AddMatieresPanel : public QWidget
{
    Q_OBJECT
public:
    explicit AddMatieresPanel(ClasseDetailController &controller, QWidget *parent = nullptr);

    QComboBox *sessionChoice() const { return m_session; }
    QComboBox *optionChoice() const { return m_option; }
    QPushButton *addButton() const { return m_add; }
    QLabel *stateLabel() const { return m_state; }

private:
    void refresh();
    void rebuildRows();
    void applyStyle();

    ClasseDetailController &m_controller;
    QComboBox *m_session = nullptr;
    QComboBox *m_option = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_selected = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<qint64> m_shownIds;
    QPushButton *m_add = nullptr;
};

} // namespace app
