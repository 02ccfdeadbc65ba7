#include "app/modules/groupes/widgets/groupe_form_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/groupes/controllers/groupe_api_controller.h"
#include "app/modules/groupes/controllers/groupe_form.h"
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

GroupeFormPanel::GroupeFormPanel(GroupeApiController &controller, QWidget *parent)
    : AppForm(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("groupe_form"));
    const ThemeTokens &tokens = ThemeTokens::current();
    GroupeForm *form = controller.form();
    const bool editing = form->isEditing();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.sm);

    auto *heading = new QHBoxLayout();
    heading->addWidget(
        AppIcons::label(editing ? QStringLiteral("edit") : QStringLiteral("plus"), QStringLiteral("primary"), 24, this));
    m_title = new QLabel(t(editing ? "groupe_api_form_edit_title" : "groupe_api_form_create_title"), this);
    m_title->setObjectName(QStringLiteral("groupe_form_title"));
    heading->addWidget(m_title, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("groupe_form_close"));
    m_close->setToolTip(t("common_close"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    AppIcons::setButtonIcon(m_close, QStringLiteral("close"), QStringLiteral("textSecondary"), 20);
    heading->addWidget(m_close);
    column->addLayout(heading);
    column->addSpacing(tokens.spacing.sm);

    auto *label = new QLabel(t("groupe_api_form_name_label"), this);
    label->setObjectName(QStringLiteral("groupe_form_label"));
    column->addWidget(label);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("groupe_form_name"));
    m_name->setPlaceholderText(t("groupe_api_form_name_hint"));
    m_name->addAction(AppIcons::icon(QStringLiteral("users"), tokens.textSecondary, 18), QLineEdit::LeadingPosition);
    column->addWidget(m_name);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("groupe_form_error"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    bind(form, GroupeForm::kNom, m_name, m_error);

    column->addSpacing(tokens.spacing.sm);
    m_submit = new QPushButton(t(editing ? "groupe_api_save" : "groupe_api_create"), this);
    m_submit->setObjectName(QStringLiteral("groupe_form_submit"));
    m_submit->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_submit);
    m_cancel = new QPushButton(t("groupe_api_cancel"), this);
    m_cancel->setObjectName(QStringLiteral("groupe_form_cancel"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_cancel);

    connect(m_submit, &QPushButton::clicked, this, &GroupeFormPanel::submit);
    connect(m_name, &QLineEdit::returnPressed, this, &GroupeFormPanel::submit);
    connect(m_cancel, &QPushButton::clicked, this, &GroupeFormPanel::dismiss);
    connect(m_close, &QToolButton::clicked, this, &GroupeFormPanel::dismiss);
    connect(form, &FormController::submittingChanged, this, &GroupeFormPanel::refreshSubmitting);
    refreshSubmitting();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void GroupeFormPanel::submit()
{
    if (m_controller.form()->isSubmitting() || !validate())
        return;
    QPointer<GroupeFormPanel> self(this);
    QCoro::connect(m_controller.submitForm(), this, [self](bool saved) {
        if (self && saved)
            closeAppDialog(self);
    });
}

void GroupeFormPanel::dismiss()
{
    m_controller.clearForm();
    closeAppDialog(this);
}

void GroupeFormPanel::refreshSubmitting()
{
    const bool busy = m_controller.form()->isSubmitting();
    m_submit->setEnabled(!busy);
    m_submit->setText(busy ? t("common_loading")
                           : t(m_controller.form()->isEditing() ? "groupe_api_save" : "groupe_api_create"));
}

void GroupeFormPanel::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#groupe_form_title"),
                  QStringLiteral("color:{textPrimary};font-size:{type.title};font-weight:700;"))
            .rule(QStringLiteral("#groupe_form_label"), QStringLiteral("color:{textLabel};font-weight:600;"))
            .rule(QStringLiteral("#groupe_form_name"),
                  QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                 "padding:{space.sm};color:{textPrimary};"))
            .rule(QStringLiteral("#groupe_form_error"), QStringLiteral("color:{error};font-size:{type.small};"))
            .rule(QStringLiteral("#groupe_form_submit"),
                  QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                 "padding:{space.md};font-weight:700;"))
            .rule(QStringLiteral("#groupe_form_submit:disabled"), QStringLiteral("background:{primaryMuted};"))
            .rule(QStringLiteral("#groupe_form_cancel"),
                  QStringLiteral("background:transparent;color:{textSecondary};border:1px solid {border};"
                                 "border-radius:{radius.md};padding:{space.sm};"))
            .build());
}

} // namespace app
