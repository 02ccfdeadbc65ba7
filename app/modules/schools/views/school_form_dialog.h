#pragma once

#include "app/widgets/app_form.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class SchoolLogoView;
class SchoolsController;

// The establishment form's dialog: the establishment's fields in up to three
// columns with the logo, the first administrator's fields for a creation,
// and the footer with the save. It shows and edits the controller's form;
// the save is the controller's, and the dialog tells its outcome.
class SchoolFormDialog : public AppForm
{
    Q_OBJECT
public:
    enum class SizeClass { Small, Medium, Large };

    SchoolFormDialog(SchoolsController &controller, bool editing, int windowWidth, QWidget *parent = nullptr);

    // Opens it for the form the controller prepared; a tap outside does not
    // close it.
    static QCoro::Task<void> open(SchoolsController &controller, bool editing, QWidget *window = nullptr);
    static SizeClass sizeClassFor(int windowWidth);
    static int dialogWidthFor(int windowWidth);

    // Checks, saves, closes on success and tells the outcome.
    QCoro::Task<void> save();

    bool isEditing() const { return m_editing; }
    SizeClass sizeClass() const { return m_size; }
    QLineEdit *editor(const QString &field) const { return m_editors.value(field); }
    QLabel *errorLabel(const QString &field) const { return m_errors.value(field); }
    QComboBox *genderChoice() const { return m_gender; }
    QWidget *adminSection() const { return m_admin; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *chooseLogoButton() const { return m_choose; }
    QPushButton *deleteLogoButton() const { return m_deleteLogo; }
    QLabel *logoCaption() const { return m_logoCaption; }

private:
    QWidget *header();
    QWidget *body();
    QWidget *footer();
    QWidget *field(const QString &name, const char *labelKey, const QString &icon, bool required,
                   int maxLength = 0);
    QWidget *phoneField(const QString &name, const char *labelKey, bool required);
    QWidget *logoColumn();
    void showLogo();
    void showSaving(bool saving);

    QPointer<SchoolsController> m_controller;
    bool m_editing;
    SizeClass m_size;
    QHash<QString, QLineEdit *> m_editors;
    QHash<QString, QLabel *> m_errors;
    QComboBox *m_gender = nullptr;
    QWidget *m_admin = nullptr;
    SchoolLogoView *m_logo = nullptr;
    QLabel *m_logoCaption = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_deleteLogo = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace app
