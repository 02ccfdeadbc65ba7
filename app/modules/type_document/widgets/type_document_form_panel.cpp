/*
 * Shows the controller's document type form as a dialog's content and sends it when the user
 * saves. The values live in the form object, not in the panel: the line edits are bound to its
 * fields, and the title and save button follow its state. Saving validates, hands over to the
 * controller's coroutine and closes the dialog only on success. Cancelling empties the form before
 * it closes, since the form belongs to the controller and outlives the panel.
 */
#include "app/modules/type_document/widgets/type_document_form_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/type_document/controllers/type_document_controller.h"
#include "app/modules/type_document/controllers/type_document_form.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

TypeDocumentFormPanel::TypeDocumentFormPanel(TypeDocumentController &controller, QWidget *parent)
    : AppForm(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("type_document_form"));
    TypeDocumentForm *form = controller.form();
    auto *column = new QVBoxLayout(this);
    // Read once, while building: the form must already be in create or edit mode, as the title is
    // not updated afterwards.
    auto *title = new QLabel(t(form->isEditing() ? "type_document_edit_title" : "type_document_add_title"),
                             this);
    title->setObjectName(QStringLiteral("type_document_form_title"));
    column->addWidget(title);
    // Adds a label, an edit and an error label, then binds them to one form field. Object names
    // derive from the field's name: "nom" gives "type_document_form_nom" and
    // "type_document_form_nom_error".
    auto addField = [this, form, column](const QString &field, const char *labelKey) {
        auto *label = new QLabel(t(labelKey), this);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("type_document_form_") + field);
        auto *error = new QLabel(this);
        error->setObjectName(QStringLiteral("type_document_form_") + field + QStringLiteral("_error"));
        column->addWidget(label);
        column->addWidget(edit);
        column->addWidget(error);
        bind(form, field, edit, error);
        return edit;
    };
    // Only the name's edit is kept, for nameEdit(); the description's is reached through its
    // binding.
    m_name = addField(TypeDocumentForm::kNom, "type_document_nom");
    addField(TypeDocumentForm::kDescription, "type_document_description");
    auto *formError = new QLabel(this);
    formError->setObjectName(QStringLiteral("type_document_form_error"));
    column->addWidget(formError);
    // Errors that belong to no single field have a label of their own below the fields.
    bindFormError(form, formError);
    auto *buttons = new QHBoxLayout();
    auto *cancel = new QPushButton(t("type_document_cancel"), this);
    cancel->setObjectName(QStringLiteral("type_document_form_cancel"));
    // Created without text; refreshSubmitting supplies it, so the label is chosen in one place.
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("type_document_form_save"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this]() {
        // The form is cleared while the panel is still there. Otherwise the typed text would still
        // be in the shared form after the dialog is gone.
        m_controller.form()->clear();
        closeAppDialog(this);
    });
    connect(m_save, &QPushButton::clicked, this, &TypeDocumentFormPanel::submit);
    connect(form, &FormController::submittingChanged, this, &TypeDocumentFormPanel::refreshSubmitting);
    // The signal covers later changes only, so this gives the button its first text and state.
    refreshSubmitting();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Public, so it can be called without the button; that is why it checks for a running submission
// itself and does not rely on the button being disabled.
void TypeDocumentFormPanel::submit()
{
    if (m_controller.form()->isSubmitting() || !validate())
        return;
    // The save is asynchronous and the dialog may be closed meanwhile. The guarded pointer keeps a
    // late answer from touching a destroyed panel.
    QPointer<TypeDocumentFormPanel> self(this);
    QCoro::connect(m_controller.submitForm(), this, [self](bool saved) {
        // A false answer leaves the dialog and its bound values in place, so the user can correct
        // them and save again.
        if (self && saved)
            closeAppDialog(self);
    });
}

// Disables the button and changes its text for as long as the form is submitting; both return when
// the form reports the end.
void TypeDocumentFormPanel::refreshSubmitting()
{
    const bool busy = m_controller.form()->isSubmitting();
    m_save->setEnabled(!busy);
    m_save->setText(t(busy ? "type_document_saving" : "type_document_save"));
}

void TypeDocumentFormPanel::applyStyle()
{
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#type_document_form_title"),
                            QStringLiteral("color:{textPrimary};font-size:{type.title};font-weight:700;"))
                      .rule(QStringLiteral("QLineEdit"),
                            QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                           "padding:{space.sm};color:{textPrimary};"))
                      .rule(QStringLiteral("#type_document_form_save"),
                            QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                           "padding:{space.sm} {space.lg};"))
                      .build());
}

} // namespace app
