#pragma once

#include "app/data/models/matiere_classe.h"

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace app {

class ClasseDetailController;

// One subject of the class: its name, code, exclusion badge and
// coefficient (three for a class with lycée options), its option, its
// competences (folded at first; removable by those who may edit), and
// either its settings (order and exclusion from the averages, for those who
// may edit) or, while it is the subject being edited, the session, option
// and coefficient fields. A menu holds what the user may do with it.
class MatiereClasseCard : public QFrame
{
    Q_OBJECT
public:
    MatiereClasseCard(ClasseDetailController &controller, MatiereClasse matiere, QWidget *parent = nullptr);

    const MatiereClasse &matiere() const { return m_matiere; }
    qint64 rowId() const { return m_rowId; }
    bool editing() const;
    // What the card offers, for the screen and its tests.
    QToolButton *menuButton() const { return m_menu; }
    QToolButton *addCompetenceButton() const { return m_addCompetence; }
    QWidget *settingsPanel() const { return m_settings; }
    QLineEdit *ordreEdit() const { return m_ordre; }
    QPushButton *ordreSaveButton() const { return m_ordreSave; }
    QCheckBox *excludeSwitch() const { return m_exclude; }
    QStringList menuEntries() const;
    void chooseMenuEntry(const QString &entry);

    // Whether the folded panels are open (kept by the screen across rebuilds).
    bool competencesOpen() const { return m_competencesOpen; }
    bool settingsOpen() const { return m_settingsOpen; }
    void setCompetencesOpen(bool open);
    void setSettingsOpen(bool open);

Q_SIGNALS:
    void competencesRequested(const MatiereClasse &matiere);
    void competenceListRequested(const MatiereClasse &matiere);
    void foldChanged();

private:
    void buildTop(QVBoxLayout *column);
    QWidget *buildCompetences();
    QWidget *buildSettings();
    QWidget *buildEditPanel();
    void refreshSaving();
    void applyStyle();

    ClasseDetailController &m_controller;
    MatiereClasse m_matiere;
    qint64 m_rowId = 0;
    QToolButton *m_menu = nullptr;
    QToolButton *m_addCompetence = nullptr;
    QToolButton *m_competencesToggle = nullptr;
    QWidget *m_competencesBody = nullptr;
    QWidget *m_settings = nullptr;
    QToolButton *m_settingsToggle = nullptr;
    QWidget *m_settingsBody = nullptr;
    QLineEdit *m_ordre = nullptr;
    QPushButton *m_ordreSave = nullptr;
    QCheckBox *m_exclude = nullptr;
    bool m_competencesOpen = false;
    bool m_settingsOpen = false;
};

} // namespace app
