#pragma once

#include "app/widgets/app_form.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {

class AssignmentPanel;
class UsersApiController;
class WindowOverlay;

// The user, teacher or parent form, by the controller's mode: identity,
// contact and the account's role and assignments (a role choice on the
// users list, the teacher's or parent's fixed role elsewhere; classes and
// groups for users and teachers). It holds nothing of its own: every field
// is the controller's form. It closes itself, and only itself, when the
// form closes (a save that went through, cancel, the close button).
class UserFormDialog : public AppForm
{
    Q_OBJECT
public:
    // Opens the dialog of the controller's mode on its form as prepared by
    // addUser or editUser; closing it any way resets the form.
    static void open(UsersApiController &controller, bool isEdit, QWidget *window = nullptr);
    // The widest the dialog may be for a window `windowWidth` wide.
    static double maxWidthFor(UsersApiController &controller, int windowWidth);

    UserFormDialog(UsersApiController &controller, bool isEdit, QWidget *overlay);

    bool isEdit() const { return m_edit; }
    QLineEdit *editor(const QString &field) const;
    QLabel *errorLabel(const QString &field) const;
    QComboBox *roleChoice() const { return m_role; }
    QLabel *roleWarning() const { return m_roleWarning; }
    QWidget *fixedRoleRow() const { return m_fixedRole; }
    AssignmentPanel *classesPanel() const { return m_classes; }
    AssignmentPanel *groupesPanel() const { return m_groupes; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QToolButton *closeButton() const { return m_close; }

    // Checks the fields, then asks the controller to save.
    void submit();

private:
    QWidget *buildHeader();
    QWidget *buildSection(const QString &icon, const QString &title, QWidget *content);
    QWidget *field(const QString &name, const char *labelKey, bool required, const QString &hint);
    QWidget *buildSystem();
    QWidget *buildFooter();
    void fillRoles();
    void syncAssignments();
    void syncSubmitting();
    void applyStyle();
    void closeOwn();

    QPointer<UsersApiController> m_controller;
    QPointer<WindowOverlay> m_overlay;
    bool m_edit;
    bool m_wide;
    QHash<QString, QLineEdit *> m_editors;
    QHash<QString, QLabel *> m_errors;
    QComboBox *m_role = nullptr;
    QLabel *m_roleWarning = nullptr;
    QLabel *m_roleError = nullptr;
    QWidget *m_fixedRole = nullptr;
    AssignmentPanel *m_classes = nullptr;
    AssignmentPanel *m_groupes = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_cancel = nullptr;
    QToolButton *m_close = nullptr;
};

} // namespace app
