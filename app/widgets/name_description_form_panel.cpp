/*
 * Builds a two-field form and connects it to a FormController and two callbacks. The form base
 * binds the fields and error labels, while the controller's submitting state drives the save
 * button. submit validates, starts the asynchronous save and closes the dialog only on success;
 * cancel clears the form and closes it.
 */
#include "app/widgets/name_description_form_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/utils/validation/form_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

// The form must outlive its use here, as it is kept as a plain pointer. Both callbacks are called
// without a check, so they must be set.
NameDescriptionFormPanel::NameDescriptionFormPanel(FormController *form, bool editing, NameDescriptionTexts texts,
                                                   std::function<QCoro::Task<bool>()> submitForm,
                                                   std::function<void()> clearForm, QWidget *parent)
    : AppForm(parent)
    , m_form(form)
    , m_texts(std::move(texts))
    , m_submitForm(std::move(submitForm))
    , m_clearForm(std::move(clearForm))
{
    // Read from the member, because the texts parameter has already been moved from.
    const QString prefix = m_texts.objectPrefix;
    setObjectName(prefix);
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(t(editing ? m_texts.editTitle : m_texts.createTitle), this);
    title->setObjectName(prefix + QStringLiteral("_title"));
    column->addWidget(title);
    // Adds label, input and error label in that order and binds them under the field's name. The
    // object names derive from it too: prefix "type_compte_form" and field "nom" give
    // "type_compte_form_nom" and "type_compte_form_nom_error".
    auto addField = [this, form, column, prefix](const QString &field, const char *labelKey) {
        auto *label = new QLabel(t(labelKey), this);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(prefix + QStringLiteral("_") + field);
        auto *error = new QLabel(this);
        error->setObjectName(prefix + QStringLiteral("_") + field + QStringLiteral("_error"));
        column->addWidget(label);
        column->addWidget(edit);
        column->addWidget(error);
        bind(form, field, edit, error);
        return edit;
    };
    m_name = addField(kNom, m_texts.nameLabel);
    addField(kDescription, m_texts.descriptionLabel);
    auto *formError = new QLabel(this);
    formError->setObjectName(prefix + QStringLiteral("_error"));
    column->addWidget(formError);
    // Errors that concern the form as a whole get their own label, apart from those of the two
    // fields.
    bindFormError(form, formError);
    auto *buttons = new QHBoxLayout();
    auto *cancel = new QPushButton(t(m_texts.cancel), this);
    cancel->setObjectName(prefix + QStringLiteral("_cancel"));
    m_save = new QPushButton(this);
    m_save->setObjectName(prefix + QStringLiteral("_save"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this]() {
        // Clearing comes before closing, so it does not rely on the panel outliving the close.
        m_clearForm();
        closeAppDialog(this);
    });
    connect(m_save, &QPushButton::clicked, this, &NameDescriptionFormPanel::submit);
    connect(form, &FormController::submittingChanged, this, &NameDescriptionFormPanel::refreshSubmitting);
    // The save button was created without text; this first call gives it its label and enabled
    // state.
    refreshSubmitting();
    // applyStyle is reached only through this callback, so without it the panel would have no
    // style sheet.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// The submitting check comes first, so a second call during a save neither validates nor sends
// again. The panel does not set that state itself but reads it from the form.
void NameDescriptionFormPanel::submit()
{
    if (m_form->isSubmitting() || !validate())
        return;
    // The save finishes later, when the panel may be gone; the guarded pointer turns null in that
    // case. A result of false leaves the dialog open.
    QPointer<NameDescriptionFormPanel> self(this);
    QCoro::connect(m_submitForm(), this, [self](bool saved) {
        if (self && saved)
            closeAppDialog(self);
    });
}

// Recomputes text and enabled state from the form, so it can be called at any time and in any
// order with the signal.
void NameDescriptionFormPanel::refreshSubmitting()
{
    const bool busy = m_form->isSubmitting();
    m_save->setEnabled(!busy);
    m_save->setText(t(busy ? m_texts.saving : m_texts.save));
}

// Title and save button are matched by object name, so these suffixes must equal the ones set in
// the constructor. The QLineEdit rule goes by type and covers both inputs. The names in braces are
// theme tokens filled in by the builder, which is why the sheet is rebuilt when the theme source
// calls.
void NameDescriptionFormPanel::applyStyle()
{
    const QString p = QStringLiteral("#") + m_texts.objectPrefix;
    setStyleSheet(StyleSheetBuilder()
                      .rule(p + QStringLiteral("_title"),
                            QStringLiteral("color:{textPrimary};font-size:{type.title};font-weight:700;"))
                      .rule(QStringLiteral("QLineEdit"),
                            QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                           "padding:{space.sm};color:{textPrimary};"))
                      .rule(p + QStringLiteral("_save"),
                            QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                           "padding:{space.sm} {space.lg};"))
                      .build());
}

} // namespace app
