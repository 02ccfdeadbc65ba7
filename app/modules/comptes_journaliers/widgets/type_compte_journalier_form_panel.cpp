/*
 * Builds the form for adding or editing a daily account type and carries it through to saving. The
 * values, the editing flag and the submitting flag live in the controller's form object; the panel
 * binds its fields to that object and redraws the save button when the submitting flag changes.
 * Submit validates first, then waits for the controller's answer, and closes the dialog only on
 * success.
 */
#include "app/modules/comptes_journaliers/widgets/type_compte_journalier_form_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/comptes_journaliers/controllers/type_compte_journalier_controller.h"
#include "app/modules/comptes_journaliers/controllers/type_compte_journalier_form.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

// The title is chosen once, here, so the form must already be set to adding or editing before the
// panel is built.
TypeCompteJournalierFormPanel::TypeCompteJournalierFormPanel(TypeCompteJournalierController &controller, QWidget *parent)
    : AppForm(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("type_compte_form"));
    TypeCompteJournalierForm *form = controller.form();
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(t(form->isEditing() ? "type_compte_journalier_edit_title" : "type_compte_journalier_add_title"),
                             this);
    title->setObjectName(QStringLiteral("type_compte_form_title"));
    column->addWidget(title);
    // Stacks label, input and error line, then binds both widgets to the form's field. The object
    // names come from the field key: the input takes the key and its error line adds "_error".
    auto addField = [this, form, column](const QString &field, const char *labelKey) {
        auto *label = new QLabel(t(labelKey), this);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("type_compte_form_") + field);
        auto *error = new QLabel(this);
        error->setObjectName(QStringLiteral("type_compte_form_") + field + QStringLiteral("_error"));
        column->addWidget(label);
        column->addWidget(edit);
        column->addWidget(error);
        bind(form, field, edit, error);
        return edit;
    };
    m_name = addField(TypeCompteJournalierForm::kNom, "type_compte_journalier_nom");
    addField(TypeCompteJournalierForm::kDescription, "type_compte_journalier_description");
    auto *formError = new QLabel(this);
    formError->setObjectName(QStringLiteral("type_compte_form_error"));
    column->addWidget(formError);
    bindFormError(form, formError);
    auto *buttons = new QHBoxLayout();
    auto *cancel = new QPushButton(t("type_compte_journalier_cancel"), this);
    cancel->setObjectName(QStringLiteral("type_compte_form_cancel"));
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("type_compte_form_save"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    // The form belongs to the controller, not to this panel, so what was typed is cleared from it
    // explicitly before the dialog closes.
    connect(cancel, &QPushButton::clicked, this, [this]() {
        m_controller.form()->clear();
        closeAppDialog(this);
    });
    connect(m_save, &QPushButton::clicked, this, &TypeCompteJournalierFormPanel::submit);
    connect(form, &FormController::submittingChanged, this, &TypeCompteJournalierFormPanel::refreshSubmitting);
    // The signal reports changes only; this first call gives the save button its text and enabled
    // state.
    refreshSubmitting();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// A second submit during a save stops at the first test, before validate() runs. The answer
// arrives later, when the panel may be gone, hence the guarded pointer. When saved is false
// nothing is closed and the input stays on screen.
void TypeCompteJournalierFormPanel::submit()
{
    if (m_controller.form()->isSubmitting() || !validate())
        return;
    QPointer<TypeCompteJournalierFormPanel> self(this);
    QCoro::connect(m_controller.submitForm(), this, [self](bool saved) {
        if (self && saved)
            closeAppDialog(self);
    });
}

void TypeCompteJournalierFormPanel::refreshSubmitting()
{
    // Read from the form rather than passed in, so the constructor and the signal share one path.
    const bool busy = m_controller.form()->isSubmitting();
    m_save->setEnabled(!busy);
    m_save->setText(t(busy ? "type_compte_journalier_saving" : "type_compte_journalier_save"));
}

void TypeCompteJournalierFormPanel::applyStyle()
{
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#type_compte_form_title"),
                            QStringLiteral("color:{textPrimary};font-size:{type.title};font-weight:700;"))
                      .rule(QStringLiteral("QLineEdit"),
                            QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                           "padding:{space.sm};color:{textPrimary};"))
                      .rule(QStringLiteral("#type_compte_form_save"),
                            QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                           "padding:{space.sm} {space.lg};"))
                      .build());
}

} // namespace app
