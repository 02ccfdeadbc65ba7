#pragma once

#include "app/widgets/app_form.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class FormController;

// What a name-and-description form shows: translation keys, and the prefix
// of its widgets' object names ("type_compte_form" gives
// "type_compte_form_nom", "type_compte_form_save", ...).
struct NameDescriptionTexts
{
    QString objectPrefix;
    const char *createTitle = "";
    const char *editTitle = "";
    const char *nameLabel = "";
    const char *descriptionLabel = "";
    const char *cancel = "common_cancel";
    const char *save = "common_save";
    const char *saving = "common_save";
};

// The dialog content of a record known by a name and a description (an
// account type, a document type): the title of its mode, both fields with
// their errors, the form's error, cancel and save. A save closes the
// dialog; a refusal leaves it open with what was typed; cancel empties the
// form and closes it.
class NameDescriptionFormPanel : public AppForm
{
    Q_OBJECT
public:
    static inline const QString kNom = QStringLiteral("nom");
    static inline const QString kDescription = QStringLiteral("description");

    NameDescriptionFormPanel(FormController *form, bool editing, NameDescriptionTexts texts,
                             std::function<QCoro::Task<bool>()> submitForm, std::function<void()> clearForm,
                             QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QPushButton *saveButton() const { return m_save; }
    void submit();

private:
    void refreshSubmitting();
    void applyStyle();

    FormController *m_form = nullptr;
    NameDescriptionTexts m_texts;
    std::function<QCoro::Task<bool>()> m_submitForm;
    std::function<void()> m_clearForm;
    QLineEdit *m_name = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace app
