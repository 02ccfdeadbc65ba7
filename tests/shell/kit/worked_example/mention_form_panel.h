#pragma once

#include "app/widgets/app_form.h"

class QPushButton;
class QLineEdit;

namespace example {

class MentionForm;

// The creation form's view: one editor and error line per field, bound to
// the form controller (typing clears a field's error; a 422 shows under
// its field), and the save button.
class MentionFormPanel : public app::AppForm
{
    Q_OBJECT
public:
    MentionFormPanel(MentionForm &form, QWidget *parent = nullptr);

    QLineEdit *editor(const QString &field) const;
    QLabel *errorLabel(const QString &field) const;
    QPushButton *saveButton() const { return m_save; }

Q_SIGNALS:
    void saveRequested();

private:
    QPushButton *m_save = nullptr;
};

} // namespace example
