#pragma once

#include "app/widgets/app_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace app {

class SectionListController;

// The section form's dialog content: the name chosen among the presets (or
// the edited section's own), the number of sessions, the session codes it
// will save, the cycle and the optional class of that cycle (a thin bar
// while they load), then cancel and submit. It closes itself once the
// controller reports the section saved.
class SectionFormPanel : public AppForm
{
    Q_OBJECT
public:
    explicit SectionFormPanel(SectionListController &controller, QWidget *parent = nullptr);

    QComboBox *nameChoice() const { return m_name; }
    QLineEdit *sessionsEdit() const { return m_sessions; }
    QComboBox *cycleChoice() const { return m_cycle; }
    QComboBox *classeChoice() const { return m_classe; }
    QPushButton *submitButton() const { return m_submit; }
    QStringList shownCodes() const;

    void submit();

private:
    void refreshNames();
    void refreshCodes();
    void refreshClasses();
    void refreshSubmitting();
    void applyStyle();

    SectionListController &m_controller;
    QLabel *m_title = nullptr;
    QComboBox *m_name = nullptr;
    QLineEdit *m_sessions = nullptr;
    QLabel *m_codes = nullptr;
    QLabel *m_codesLabel = nullptr;
    QComboBox *m_cycle = nullptr;
    QLabel *m_classesLoading = nullptr;
    QComboBox *m_classe = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace app
