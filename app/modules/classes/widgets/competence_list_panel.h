#pragma once

#include "app/data/models/matiere_classe.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace app {

class ClasseDetailController;

// The competences of one subject as text, one a line: saved trimmed, blank
// lines dropped, in the order of the lines. The dialog stays open when the
// save fails.
class CompetenceListPanel : public QWidget
{
    Q_OBJECT
public:
    CompetenceListPanel(ClasseDetailController &controller, MatiereClasse matiere, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    QPushButton *saveButton() const { return m_save; }
    // The lines as they will be saved.
    static QStringList linesOf(const QString &text);
    void save();

private:
    void applyStyle();

    ClasseDetailController &m_controller;
    MatiereClasse m_matiere;
    QPlainTextEdit *m_editor = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace app
