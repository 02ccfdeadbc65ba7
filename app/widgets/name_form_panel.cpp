/*
 * Builds a one-field form for a dialog and runs the two ways out of it. The constructor lays out
 * the widgets, ties the name field and both error labels to the FormController and connects the
 * signals. Submitting validates first, then starts the caller's coroutine and closes the dialog
 * only on a true result; dismissing calls the caller's clear callback and closes at once. The
 * controller's submitting flag is the shared state: it blocks a second submit and decides the
 * submit button's text and enabled state.
 */
#include "app/widgets/name_form_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

// Both callbacks must be set: submit and dismiss call them untested, and an empty std::function
// throws std::bad_function_call. The form must not be null and must stay alive while the panel is
// in use, since only a plain pointer to it is kept.
NameFormPanel::NameFormPanel(FormController *form, const QString &field, bool editing, NameFormTexts texts,
                             std::function<QCoro::Task<bool>()> submitForm, std::function<void()> clearForm,
                             QWidget *parent)
    : AppForm(parent)
    , m_form(form)
    , m_editing(editing)
    , m_texts(std::move(texts))
    , m_submitForm(std::move(submitForm))
    , m_clearForm(std::move(clearForm))
{
    // Read from m_texts because the texts parameter has already been moved from. applyStyle builds
    // its selectors from the same prefix, so a suffix changed here must change there too.
    const QString prefix = m_texts.objectPrefix;
    setObjectName(prefix);
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.sm);

    auto *heading = new QHBoxLayout();
    heading->addWidget(
        AppIcons::label(editing ? QStringLiteral("edit") : QStringLiteral("plus"), QStringLiteral("primary"), 24, this));
    m_title = new QLabel(t(editing ? m_texts.editTitle : m_texts.createTitle), this);
    m_title->setObjectName(prefix + QStringLiteral("_title"));
    m_title->setWordWrap(true);
    heading->addWidget(m_title, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(prefix + QStringLiteral("_close"));
    m_close->setToolTip(t("common_close"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    AppIcons::setButtonIcon(m_close, QStringLiteral("close"), QStringLiteral("textSecondary"), 20);
    heading->addWidget(m_close);
    column->addLayout(heading);
    column->addSpacing(tokens.spacing.sm);

    auto *label = new QLabel(t(m_texts.label), this);
    label->setObjectName(prefix + QStringLiteral("_label"));
    column->addWidget(label);
    m_name = new QLineEdit(this);
    m_name->setObjectName(prefix + QStringLiteral("_name"));
    m_name->setPlaceholderText(t(m_texts.hint));
    if (!m_texts.fieldIcon.isEmpty())
        m_name->addAction(AppIcons::icon(m_texts.fieldIcon, tokens.textSecondary, 18), QLineEdit::LeadingPosition);
    column->addWidget(m_name);
    m_error = new QLabel(this);
    m_error->setObjectName(prefix + QStringLiteral("_error"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    bind(form, field, m_name, m_error);
    auto *formError = new QLabel(this);
    formError->setObjectName(prefix + QStringLiteral("_form_error"));
    formError->setWordWrap(true);
    formError->hide();
    column->addWidget(formError);
    bindFormError(form, formError);

    column->addSpacing(tokens.spacing.sm);
    // Created without text, which depends on the mode and on whether a submit is running;
    // refreshSubmitting sets it.
    m_submit = new QPushButton(this);
    m_submit->setObjectName(prefix + QStringLiteral("_submit"));
    m_submit->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_submit);
    m_cancel = new QPushButton(t(m_texts.cancel), this);
    m_cancel->setObjectName(prefix + QStringLiteral("_cancel"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_cancel);

    connect(m_submit, &QPushButton::clicked, this, &NameFormPanel::submit);
    // Enter takes the same path as the button, so the guard in submit also covers a key pressed
    // while the button is disabled.
    connect(m_name, &QLineEdit::returnPressed, this, &NameFormPanel::submit);
    connect(m_cancel, &QPushButton::clicked, this, &NameFormPanel::dismiss);
    connect(m_close, &QToolButton::clicked, this, &NameFormPanel::dismiss);
    connect(form, &FormController::submittingChanged, this, &NameFormPanel::refreshSubmitting);
    // Gives the button its first text and state without waiting for a signal. It reads m_form and
    // m_submit, so both must be set before this call.
    refreshSubmitting();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void NameFormPanel::submit()
{
    // The busy test comes first, so a repeated click or Enter during a save neither validates
    // again nor starts a second task.
    if (m_form->isSubmitting() || !validate())
        return;
    // The panel may be destroyed while the task runs; the guard is then null and the late result
    // is dropped.
    QPointer<NameFormPanel> self(this);
    QCoro::connect(m_submitForm(), this, [self](bool saved) {
        if (self && saved)
            closeAppDialog(self);
    });
}

// There is no busy test, so the user can leave during a save. The form is cleared before closing,
// because closing may lead to the end of this panel.
void NameFormPanel::dismiss()
{
    m_clearForm();
    closeAppDialog(this);
}

void NameFormPanel::refreshSubmitting()
{
    // Busy wins over the mode. With the default keys an idle panel shows common_add or
    // common_save, and either one shows common_loading during a submit.
    const bool busy = m_form->isSubmitting();
    m_submit->setEnabled(!busy);
    m_submit->setText(busy ? t("common_loading") : t(m_editing ? m_texts.save : m_texts.create));
}

void NameFormPanel::applyStyle()
{
    // Selectors go by object name, so panels with different prefixes do not style each other.
    // setStyleSheet replaces the whole previous sheet, so each call builds every rule again.
    const QString p = QStringLiteral("#") + m_texts.objectPrefix;
    setStyleSheet(
        StyleSheetBuilder()
            .rule(p + QStringLiteral("_title"), QStringLiteral("color:{textPrimary};font-size:{type.title};font-weight:700;"))
            .rule(p + QStringLiteral("_label"), QStringLiteral("color:{textLabel};font-weight:600;"))
            .rule(p + QStringLiteral("_name"),
                  QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                 "padding:{space.sm};color:{textPrimary};"))
            .rule(p + QStringLiteral("_error"), QStringLiteral("color:{error};font-size:{type.small};"))
            .rule(p + QStringLiteral("_form_error"), QStringLiteral("color:{error};font-size:{type.small};"))
            .rule(p + QStringLiteral("_submit"),
                  QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                 "padding:{space.md};font-weight:700;"))
            .rule(p + QStringLiteral("_submit:disabled"), QStringLiteral("background:{primaryMuted};"))
            .rule(p + QStringLiteral("_cancel"),
                  QStringLiteral("background:transparent;color:{textSecondary};border:1px solid {border};"
                                 "border-radius:{radius.md};padding:{space.sm};"))
            .build());
}

} // namespace app
