#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace app {

class InscriptionApiController;
class InscriptionParentSection;
class TextController;

// The information step of the enrolment form: the parent section, the
// student's identity (matricule in manual numbering, names, gender, the
// re-enrolment switch or notice) and the programme (cycle, class, group,
// lycée option, school year). Every field is the controller's; the step
// keeps only which fields the user touched and the class list's repair.
//
// The class list repairs itself when it is empty while nothing loads: once
// per cycle and state of the lists it reloads the cycle's classes, or the
// whole form data when there is no class at all; a reload that finds none
// leaves it on "no class available" instead of asking again.
class InscriptionInfosStep : public QWidget {
    Q_OBJECT
public:
    explicit InscriptionInfosStep(InscriptionApiController *controller, QWidget *parent = nullptr);

    // Runs every field's check and shows the messages; true when all pass.
    bool validate();

    static constexpr int kRowLayoutMinWidth = 960;
    bool isRowLayout() const { return m_rowLayout; }

    InscriptionParentSection *parentSection() const { return m_parentSection; }
    QLineEdit *field(const QString &name) const { return m_fields.value(name); }
    QComboBox *combo(const QString &name) const { return m_combos.value(name); }
    // The message under a field ("matricule", "prenom", "nom", "genre",
    // "cycle", "classe", "groupe", "option"); empty when it passes.
    QString fieldError(const QString &name) const;
    QCheckBox *reinscriptionSwitch() const { return m_switch; }
    QWidget *reinscriptionNotice() const { return m_notice; }
    QWidget *matriculeBlock() const { return m_matriculeBlock; }
    // The class dropdown's identity (made anew whenever it changes) and the
    // number of repairs asked so far.
    QString classeIdentity() const { return m_classeIdentity; }
    int classeRepairs() const { return m_repairs; }

    // The section card, text field and dropdown look the parent section
    // shares.
    static QWidget *identityCard(const QString &icon, const QString &title, const QString &subtitle,
                                 const QList<QWidget *> &body, QWidget *trailing = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildEleveSection();
    QWidget *buildProgrammeSection();
    QLineEdit *textField(const QString &name, const char *labelKey, const QString &icon, TextController *text,
                         bool required, bool readOnly = false);
    QWidget *labelled(const QString &name, const char *labelKey, QWidget *input);
    QComboBox *comboField(const QString &name);
    void arrange();
    void refreshMatricule();
    void refreshReinscriptionLine();
    void refreshGenre();
    void refreshCycle();
    void refreshClasses();
    void refreshGroupes();
    void refreshOptionRow();
    void refreshAnnee();
    void scheduleClasseRepair();
    void runClasseRepair();
    void showError(const QString &name, const QString &message);
    QString check(const QString &name) const;
    void touched(const QString &name);

    QPointer<InscriptionApiController> m_controller;
    InscriptionParentSection *m_parentSection = nullptr;
    QWidget *m_eleveSection = nullptr;
    QWidget *m_programmeSection = nullptr;
    QBoxLayout *m_outer = nullptr;
    QBoxLayout *m_rightColumn = nullptr;
    QWidget *m_right = nullptr;
    bool m_rowLayout = false;
    QWidget *m_matriculeBlock = nullptr;
    QLabel *m_eleveSubtitle = nullptr;
    QCheckBox *m_switch = nullptr;
    QWidget *m_switchRow = nullptr;
    QWidget *m_notice = nullptr;
    QWidget *m_optionBox = nullptr;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QComboBox *> m_combos;
    QHash<QString, QLabel *> m_errors;
    QHash<QString, bool> m_touched;
    QString m_classeIdentity;
    QString m_classeShown;
    bool m_filling = false;
    // The class repair: the cycle, form data and classes it last ran for,
    // and whether one of its reloads is running.
    int m_listsRevision = 0;
    QString m_repairedFor;
    bool m_repairScheduled = false;
    bool m_repairRunning = false;
    int m_repairs = 0;
};

} // namespace app
