#include "app/modules/matieres/widgets/matiere_form_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/matieres/controllers/matiere_api_controller.h"
#include "app/modules/matieres/controllers/matiere_form.h"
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

MatiereFormPanel::MatiereFormPanel(MatiereApiController &controller, QWidget *parent)
    : AppForm(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("matiere_form"));
    const ThemeTokens &tokens = ThemeTokens::current();
    MatiereForm *form = controller.form();
    const bool editing = form->isEditing();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.sm);

    auto *heading = new QHBoxLayout();
    heading->addWidget(
        AppIcons::label(editing ? QStringLiteral("edit") : QStringLiteral("plus"), QStringLiteral("primary"), 24, this));
    m_title = new QLabel(t(editing ? "matiere_api_form_edit_title" : "matiere_api_form_create_title"), this);
    m_title->setObjectName(QStringLiteral("matiere_form_title"));
    m_title->setWordWrap(true);
    heading->addWidget(m_title, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("matiere_form_close"));
    AppIcons::setButtonIcon(m_close, QStringLiteral("close"), QStringLiteral("textSecondary"), 18);
    heading->addWidget(m_close);
    column->addLayout(heading);

    auto *label = new QLabel(t("matiere_api_form_name_label"), this);
    label->setObjectName(QStringLiteral("matiere_form_label"));
    column->addWidget(label);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("matiere_form_name"));
    m_name->setPlaceholderText(t("matiere_api_form_name_hint"));
    m_name->addAction(AppIcons::icon(QStringLiteral("book"), ThemeTokens::current().textSecondary, 18),
                      QLineEdit::LeadingPosition);
    column->addWidget(m_name);
    m_nameError = new QLabel(this);
    m_nameError->setObjectName(QStringLiteral("matiere_form_error"));
    m_nameError->hide();
    column->addWidget(m_nameError);
    bind(form, MatiereForm::kNom, m_name, m_nameError);

    m_submit = new QPushButton(t(editing ? "matiere_api_save" : "matiere_api_create"), this);
    m_submit->setObjectName(QStringLiteral("matiere_form_submit"));
    m_submit->setCursor(Qt::PointingHandCursor);
    m_cancel = new QPushButton(t("matiere_api_cancel"), this);
    m_cancel->setObjectName(QStringLiteral("matiere_form_cancel"));
    m_cancel->setFlat(true);
    column->addSpacing(tokens.spacing.sm);
    column->addWidget(m_submit);
    column->addWidget(m_cancel);

    connect(m_close, &QToolButton::clicked, this, &MatiereFormPanel::dismiss);
    connect(m_cancel, &QPushButton::clicked, this, &MatiereFormPanel::dismiss);
    connect(m_submit, &QPushButton::clicked, this, &MatiereFormPanel::submit);
    connect(m_name, &QLineEdit::returnPressed, this, &MatiereFormPanel::submit);
    connect(form, &FormController::submittingChanged, this, &MatiereFormPanel::refreshSubmitting);
    refreshSubmitting();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void MatiereFormPanel::submit()
{
    if (m_controller.form()->isSubmitting() || !validate())
        return;
    QPointer<MatiereFormPanel> self(this);
    QCoro::connect(m_controller.submitForm(), this, [self](bool saved) {
        if (self && saved)
            closeAppDialog(self);
    });
}

void MatiereFormPanel::dismiss()
{
    m_controller.clearForm();
    closeAppDialog(this);
}

void MatiereFormPanel::refreshSubmitting()
{
    const bool busy = m_controller.form()->isSubmitting();
    m_submit->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_submit->setIcon(AppIcons::icon(busy ? QStringLiteral("clock") : QStringLiteral("check"), Qt::white, 16));
}

void MatiereFormPanel::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#matiere_form_title"),
                  QStringLiteral("font-size:{type.headline};font-weight:700;color:{textPrimary};"))
            .rule(QStringLiteral("#matiere_form_label"),
                  QStringLiteral("color:{textSecondary};font-weight:600;font-size:{type.small};"))
            .rule(QStringLiteral("#matiere_form QLineEdit"),
                  QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                 "padding:{space.sm} {space.md};min-height:24px;color:{textPrimary};"))
            .rule(QStringLiteral("#matiere_form QToolButton"), QStringLiteral("border:none;background:transparent;"))
            .rule(QStringLiteral("#matiere_form_submit"),
                  QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                 "padding:{space.md};font-weight:700;"))
            .rule(QStringLiteral("#matiere_form_submit:disabled"), QStringLiteral("background:{primaryMuted};"))
            .rule(QStringLiteral("#matiere_form_cancel"),
                  QStringLiteral("border:none;padding:{space.sm};color:{textSecondary};background:transparent;"))
            .rule(QStringLiteral("#matiere_form_error"), QStringLiteral("color:{error};font-size:{type.caption};"))
            .build());
}

} // namespace app
