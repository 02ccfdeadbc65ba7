#pragma once

#include "app/widgets/app_form.h"

#include <QVariant>

class QComboBox;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace app {

class EmploiDuTempsController;

// The course form's dialog content: class (locked when the form opened
// with one), group, subject, teacher (the teachers of the chosen class),
// day, start and end times, cancel and save. Every choice goes to the
// controller, which checks and saves; the dialog closes once saved.
class CourFormPanel : public AppForm
{
    Q_OBJECT
public:
    explicit CourFormPanel(EmploiDuTempsController &controller, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QComboBox *classeChoice() const { return m_classe; }
    QComboBox *groupeChoice() const { return m_groupe; }
    QComboBox *matiereChoice() const { return m_matiere; }
    QComboBox *enseignantChoice() const { return m_enseignant; }
    QComboBox *jourChoice() const { return m_jour; }
    QTimeEdit *debutEdit() const { return m_debut; }
    QTimeEdit *finEdit() const { return m_fin; }
    QPushButton *saveButton() const { return m_save; }

    void submit();

private:
    void fillAll();
    void fillEnseignants();
    void refreshSaving();
    void applyStyle();

    EmploiDuTempsController &m_controller;
    bool m_filling = false;
    QLabel *m_title = nullptr;
    QComboBox *m_classe = nullptr;
    QComboBox *m_groupe = nullptr;
    QComboBox *m_matiere = nullptr;
    QComboBox *m_enseignant = nullptr;
    QComboBox *m_jour = nullptr;
    QTimeEdit *m_debut = nullptr;
    QTimeEdit *m_fin = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace app
