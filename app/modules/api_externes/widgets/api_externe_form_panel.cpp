/*
 * Builds the account form's inputs and binds them to the controller's form object, which the
 * controller must have set to create or edit beforehand. Since that happened before the panel
 * could listen, the constructor calls refreshMode() and refreshSubmitting() itself; the form's
 * signals call them again later. Saving passes from submit() through validate() to the
 * controller's coroutine, and its result decides whether the dialog closes.
 */
#include "app/modules/api_externes/widgets/api_externe_form_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/api_externes/controllers/api_externe_controller.h"
#include "app/modules/api_externes/controllers/api_externe_form.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Gives the object name by which edit() finds an input again: "token" becomes
// "api_externe_form_token". The error label and the eye add "_error" and "_eye" to it, so they
// stay distinct.
QString apiExterneEditName(const QString &field)
{
    return QStringLiteral("api_externe_form_") + field;
}

} // namespace

ApiExterneFormPanel::ApiExterneFormPanel(ApiExterneController &controller, QWidget *parent)
    : AppForm(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("api_externe_form"));
    ApiExterneForm *form = controller.form();
    auto *column = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("api_externe_form_title"));
    m_title->setWordWrap(true);
    column->addWidget(m_title);

    // Takes any box layout, so the same steps serve the full-width fields, the shared line and the
    // credential rows. The label, input and error are stacked, and the input is returned for
    // settings that only some fields need.
    const auto addField = [this, form](QBoxLayout *into, const QString &field, const char *labelKey,
                                       const QString &hint) {
        auto *box = new QVBoxLayout();
        auto *label = new QLabel(t(labelKey), this);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(apiExterneEditName(field));
        edit->setPlaceholderText(hint);
        auto *error = new QLabel(this);
        error->setObjectName(apiExterneEditName(field) + QStringLiteral("_error"));
        error->setWordWrap(true);
        box->addWidget(label);
        box->addWidget(edit);
        box->addWidget(error);
        into->addLayout(box);
        bind(form, field, edit, error);
        return edit;
    };
    addField(column, ApiExterneForm::kNom, "api_externe_nom", QString());
    addField(column, ApiExterneForm::kType, "api_externe_type", t("api_externe_type_hint"));
    addField(column, ApiExterneForm::kUrl, "api_externe_url", t("api_externe_url_hint"));

    auto *line = new QHBoxLayout();
    auto *methodColumn = new QVBoxLayout();
    methodColumn->addWidget(new QLabel(t("api_externe_method"), this));
    m_method = new QComboBox(this);
    m_method->setObjectName(apiExterneEditName(ApiExterneForm::kMethod));
    // Each method is stored as the entry's data as well as its text, because refreshMode() looks
    // entries up by data.
    for (const QString &method : ApiExterneForm::methods())
        m_method->addItem(method, method);
    auto *methodError = new QLabel(this);
    methodColumn->addWidget(m_method);
    methodColumn->addWidget(methodError);
    line->addLayout(methodColumn, 2);
    bind(form, ApiExterneForm::kMethod, m_method, methodError);
    QLineEdit *port = addField(line, ApiExterneForm::kPort, "api_externe_port", t("api_externe_port_hint"));
    QLineEdit *timeout = addField(line, ApiExterneForm::kTimeout, "api_externe_timeout", t("api_externe_timeout_hint"));
    // This only guides on-screen keyboards; a physical keyboard or a paste can still enter
    // letters, so checking the value must not rely on it.
    port->setInputMethodHints(Qt::ImhDigitsOnly);
    timeout->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addLayout(line);

    auto *section = new QLabel(t("api_externe_auth_section"), this);
    section->setObjectName(QStringLiteral("api_externe_form_section"));
    column->addWidget(section);
    // Builds on addField, captured by reference; that holds because both helpers are used only
    // while the constructor runs.
    const auto addSecret = [this, &addField, column](const QString &field, const char *labelKey, const char *hintKey) {
        auto *row = new QHBoxLayout();
        QLineEdit *edit = addField(row, field, labelKey, t(hintKey));
        // Masked from the start, which matches the eye's initial unchecked state; the toggle below
        // keeps the two in step.
        edit->setEchoMode(QLineEdit::Password);
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        auto *eye = new QToolButton(this);
        eye->setObjectName(apiExterneEditName(field) + QStringLiteral("_eye"));
        eye->setCheckable(true);
        AppIcons::setButtonIcon(eye, QStringLiteral("eye"), QStringLiteral("textSecondary"), 18);
        // The input is the connection's context, so the captured pointer is not used once the
        // input has been destroyed.
        connect(eye, &QToolButton::toggled, edit, [edit](bool shown) {
            edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        });
        row->addWidget(eye, 0, Qt::AlignVCenter);
        column->addLayout(row);
        return eye;
    };
    m_tokenEye = addSecret(ApiExterneForm::kToken, "api_externe_token", "api_externe_token_hint");
    m_secretEye = addSecret(ApiExterneForm::kSecret, "api_externe_secret_key", "api_externe_secret_hint");

    auto *formError = new QLabel(this);
    formError->setObjectName(QStringLiteral("api_externe_form_error"));
    formError->setWordWrap(true);
    column->addWidget(formError);
    bindFormError(form, formError);
    auto *buttons = new QHBoxLayout();
    auto *cancel = new QPushButton(t("api_externe_cancel"), this);
    cancel->setObjectName(QStringLiteral("api_externe_form_cancel"));
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("api_externe_form_save"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    // Cancelling only closes the dialog; it neither validates nor submits.
    connect(cancel, &QPushButton::clicked, this, [this]() { closeAppDialog(this); });
    connect(m_save, &QPushButton::clicked, this, &ApiExterneFormPanel::submit);
    connect(form, &FormController::submittingChanged, this, &ApiExterneFormPanel::refreshSubmitting);
    connect(form, &ApiExterneForm::modeChanged, this, &ApiExterneFormPanel::refreshMode);
    // The arrival of the details can change the method and tell whether credentials are stored, so
    // it needs the same refresh as a change of mode.
    connect(form, &ApiExterneForm::detailsSettled, this, &ApiExterneFormPanel::refreshMode);
    refreshMode();
    refreshSubmitting();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Returns null when no line edit has that name. The method is one such case, since its input is a
// combo box, so callers test the result.
QLineEdit *ApiExterneFormPanel::edit(const QString &field) const
{
    return findChild<QLineEdit *>(apiExterneEditName(field));
}

void ApiExterneFormPanel::submit()
{
    // The submitting test comes first, so a second click during a save neither validates nor sends
    // again. A failed validation stops here, before the controller is called.
    if (m_controller.form()->isSubmitting() || !validate())
        return;
    QPointer<ApiExterneFormPanel> self(this);
    // The save ends later, when the panel may already be gone, hence the guarded pointer. A false
    // result does nothing here, so the dialog stays open with its input.
    QCoro::connect(m_controller.submitForm(), this, [self](bool saved) {
        if (self && saved)
            closeAppDialog(self);
    });
}

void ApiExterneFormPanel::refreshMode()
{
    const ApiExterneForm *form = m_controller.form();
    m_title->setText(t(form->isEditing() ? "api_externe_edit_title" : "api_externe_add_title"));
    // A stored method outside the five offered stays as it is.
    const QString method = form->value(ApiExterneForm::kMethod);
    // findData() gives -1 for a method not yet in the box. Adding it makes the next search
    // succeed, where otherwise the box would go on showing another method than the account's.
    if (!method.isEmpty() && m_method->findData(method) < 0)
        m_method->addItem(method, method);
    const int index = m_method->findData(method);
    // An empty method is not added and normally finds nothing, so the index is -1 and the box
    // keeps its present choice instead of being cleared.
    if (index >= 0)
        m_method->setCurrentIndex(index);
    // Stored credentials are never shown: the field says an empty value
    // keeps them.
    const auto hintFor = [](bool stored, const char *plainKey) {
        // Each credential is judged on its own: with a stored token and no stored secret key, the
        // first field says that leaving it empty keeps the value and the second shows its plain
        // hint.
        return stored ? t("api_externe_keep_secret_hint") : t(plainKey);
    };
    if (QLineEdit *token = edit(ApiExterneForm::kToken))
        token->setPlaceholderText(hintFor(form->editedHasToken(), "api_externe_token_hint"));
    if (QLineEdit *secret = edit(ApiExterneForm::kSecret))
        secret->setPlaceholderText(hintFor(form->editedHasSecret(), "api_externe_secret_hint"));
}

void ApiExterneFormPanel::refreshSubmitting()
{
    const bool busy = m_controller.form()->isSubmitting();
    // Follows submittingChanged both ways, so the button is enabled again with its normal text
    // after a refused save, ready for another try.
    m_save->setEnabled(!busy);
    m_save->setText(t(busy ? "api_externe_saving" : "api_externe_save"));
}

void ApiExterneFormPanel::applyStyle()
{
    // The type selector reaches each line edit and combo box in the panel, so a new field is
    // styled without a rule of its own; the titles and the save button go by object name.
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#api_externe_form_title"),
                            QStringLiteral("color:{textPrimary};font-size:{type.title};font-weight:700;"))
                      .rule(QStringLiteral("#api_externe_form_section"),
                            QStringLiteral("color:{primary};font-weight:600;"))
                      .rule(QStringLiteral("QLineEdit, QComboBox"),
                            QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                           "padding:{space.sm};color:{textPrimary};"))
                      .rule(QStringLiteral("#api_externe_form_save"),
                            QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                           "padding:{space.sm} {space.lg};"))
                      .build());
}

} // namespace app
