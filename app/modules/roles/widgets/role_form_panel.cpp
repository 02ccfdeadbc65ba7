#include "app/modules/roles/widgets/role_form_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/roles/controllers/role_api_controller.h"
#include "app/modules/roles/controllers/role_form.h"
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

RoleFormPanel::RoleFormPanel(RoleApiController &controller, QWidget *parent)
    : AppForm(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("role_form"));
    const ThemeTokens &tokens = ThemeTokens::current();
    RoleForm *form = controller.form();
    const bool editing = form->isEditing();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.sm);

    auto *heading = new QHBoxLayout();
    heading->addWidget(AppIcons::label(editing ? QStringLiteral("edit") : QStringLiteral("plus"),
                                       QStringLiteral("primary"), 24, this));
    auto *title = new QLabel(t(editing ? "roles_edit_title" : "roles_new"), this);
    title->setObjectName(QStringLiteral("role_form_title"));
    heading->addWidget(title, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("role_form_close"));
    m_close->setAutoRaise(true);
    AppIcons::setButtonIcon(m_close, QStringLiteral("close"), QStringLiteral("textSecondary"), 18);
    heading->addWidget(m_close);
    column->addLayout(heading);

    auto *label = new QLabel(t("roles_name_label"), this);
    label->setObjectName(QStringLiteral("role_form_label"));
    column->addWidget(label);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("role_form_name"));
    m_name->setPlaceholderText(t("roles_name_hint"));
    column->addWidget(m_name);
    m_nameError = new QLabel(this);
    m_nameError->setObjectName(QStringLiteral("role_form_error"));
    m_nameError->setWordWrap(true);
    m_nameError->hide();
    column->addWidget(m_nameError);
    bind(form, RoleForm::kNom, m_name, m_nameError);
    auto *formError = new QLabel(this);
    formError->setObjectName(QStringLiteral("role_form_error"));
    formError->setWordWrap(true);
    formError->hide();
    column->addWidget(formError);
    bindFormError(form, formError);

    column->addSpacing(tokens.spacing.sm);
    m_submit = new QPushButton(t(editing ? "common_edit" : "common_add"), this);
    m_submit->setObjectName(QStringLiteral("role_form_submit"));
    m_submit->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_submit);
    m_cancel = new QPushButton(t("common_cancel"), this);
    m_cancel->setObjectName(QStringLiteral("role_form_cancel"));
    column->addWidget(m_cancel);

    connect(m_submit, &QPushButton::clicked, this, &RoleFormPanel::submit);
    connect(m_name, &QLineEdit::returnPressed, this, &RoleFormPanel::submit);
    connect(m_cancel, &QPushButton::clicked, this, &RoleFormPanel::cancel);
    connect(m_close, &QToolButton::clicked, this, &RoleFormPanel::cancel);
    connect(form, &FormController::submittingChanged, this, &RoleFormPanel::refreshSubmitting);
    refreshSubmitting();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void RoleFormPanel::submit()
{
    if (m_controller.form()->isSubmitting() || !validate())
        return;
    QPointer<RoleFormPanel> self(this);
    QCoro::connect(m_controller.submitForm(), this, [self](bool saved) {
        if (self && saved)
            closeAppDialog(self);
    });
}

void RoleFormPanel::cancel()
{
    m_controller.clearForm();
    closeAppDialog(this);
}

void RoleFormPanel::refreshSubmitting()
{
    const bool busy = m_controller.form()->isSubmitting();
    m_submit->setEnabled(!busy);
    m_submit->setIcon(busy ? AppIcons::icon(QStringLiteral("clock"), ThemeTokens::current().onPrimary, 16) : QIcon());
}

void RoleFormPanel::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#role_form_title"),
                  QStringLiteral("font-size:{type.headline};font-weight:700;color:{textPrimary};"))
            .rule(QStringLiteral("#role_form_label"),
                  QStringLiteral("color:{textSecondary};font-weight:600;font-size:{type.small};"))
            .rule(QStringLiteral("#role_form_name"),
                  QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                 "padding:{space.sm} {space.md};min-height:24px;color:{textPrimary};"))
            .rule(QStringLiteral("#role_form_submit"),
                  QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                 "padding:{space.md};font-weight:700;"))
            .rule(QStringLiteral("#role_form_submit:disabled"), QStringLiteral("background:{primaryMuted};"))
            .rule(QStringLiteral("#role_form_cancel"),
                  QStringLiteral("border:none;padding:{space.sm};color:{textSecondary};background:transparent;"))
            .rule(QStringLiteral("#role_form_close"), QStringLiteral("border:none;background:transparent;"))
            .rule(QStringLiteral("#role_form_error"), QStringLiteral("color:{error};font-size:{type.caption};"))
            .build());
}

} // namespace app
