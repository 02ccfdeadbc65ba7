#pragma once

#include "app/data/models/matiere_classe.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace app {

class ClasseDetailController;

// The competences of one subject of the class, added one at a time: the
// subject's context (name, session, option), its current competences
// (removable by those who may edit), a field and the add button. After an
// addition the field empties and keeps the focus.
class CompetencesPanel : public QWidget
{
    Q_OBJECT
public:
    CompetencesPanel(ClasseDetailController &controller, MatiereClasse matiere, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *addButton() const { return m_add; }
    void tryAppend();

private:
    void refresh();
    void applyStyle();

    ClasseDetailController &m_controller;
    MatiereClasse m_matiere;
    qint64 m_rowId = 0;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QLineEdit *m_field = nullptr;
    QPushButton *m_add = nullptr;
};

// The context block both competence dialogs show: the subject's name, its
// session and option, and that the competences belong to this session.
QWidget *buildCompetenceContext(const MatiereClasse &matiere, QWidget *parent);

} // namespace app
