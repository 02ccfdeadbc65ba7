#pragma once

#include "app/widgets/app_form.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {

// What a one-name form shows: translation keys, and the prefix of its
// widgets' object names ("groupe_form" gives "groupe_form_name", ...).
struct NameFormTexts
{
    QString objectPrefix;
    const char *createTitle = "";
    const char *editTitle = "";
    const char *label = "";
    const char *hint = "";
    const char *create = "common_add";
    const char *save = "common_save";
    const char *cancel = "common_cancel";
    // Shown inside the field; empty: none.
    QString fieldIcon;
};

// The dialog content of a record known by its name alone (a group, a
// subject, a role): the title of its mode with a close cross, the name with
// its error, the error of the whole form, the submit button across the width
// and cancel. A save closes the dialog; a refusal leaves it open with the
// name typed; cancel and the cross empty the form and close it.
class NameFormPanel : public AppForm
{
    Q_OBJECT
public:
    NameFormPanel(FormController *form, const QString &field, bool editing, NameFormTexts texts,
                  std::function<QCoro::Task<bool>()> submitForm, std::function<void()> clearForm,
                  QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLineEdit *nameEdit() const { return m_name; }
    QLabel *nameError() const { return m_error; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QToolButton *closeButton() const { return m_close; }

    // Checks the form, then creates or renames.
    void submit();
    void dismiss();

private:
    void refreshSubmitting();
    void applyStyle();

    FormController *m_form = nullptr;
    bool m_editing = false;
    NameFormTexts m_texts;
    std::function<QCoro::Task<bool>()> m_submitForm;
    std::function<void()> m_clearForm;
    QLabel *m_title = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_cancel = nullptr;
    QToolButton *m_close = nullptr;
};

} // namespace app
