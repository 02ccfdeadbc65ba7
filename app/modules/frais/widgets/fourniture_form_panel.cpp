/*
 * Builds the dialog for adding or changing a supplies fee. The constructor fills the fields from
 * the controller's form, and an editing id there switches the title, the save button's text and
 * the delete button. Save works the other way: the fields are written back to the form, the
 * controller is asked to save, and its signals either close the dialog or show a message while it
 * stays open.
 */
#include "app/modules/frais/widgets/fourniture_form_panel.h"

#include "app/core/constants/theme_token_source.h"
#include "app/modules/frais/controllers/frais_fourniture_api_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/grouped_amount_field.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

FournitureFormPanel::FournitureFormPanel(FraisFournitureApiController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("frais_fourniture_form"));
    const ThemeTokens &tokens = ThemeTokens::current();
    const FraisFournitureApiController::Form &form = controller.form();
    const bool editing = form.editingId.has_value();
    auto *column = new QVBoxLayout(this);
    column->setSpacing(tokens.spacing.md);
    auto *title = new QLabel(t(editing ? "frais_edit_fourniture" : "frais_add_fourniture"), this);
    title->setWordWrap(true);
    column->addWidget(title);
    auto *fields = new QFormLayout();
    m_nom = new QLineEdit(form.nom, this);
    m_nom->setObjectName(QStringLiteral("frais_fourniture_form_nom"));
    fields->addRow(t("frais_name"), m_nom);
    m_montant = new GroupedAmountField(this);
    m_montant->setObjectName(QStringLiteral("frais_fourniture_form_montant"));
    m_montant->setValue(form.montant);
    fields->addRow(t("frais_amount"), m_montant);
    m_statut = new QCheckBox(t("frais_active"), this);
    m_statut->setObjectName(QStringLiteral("frais_fourniture_form_statut"));
    m_statut->setChecked(form.statut);
    fields->addRow(QString(), m_statut);
    column->addLayout(fields);
    m_problem = new QLabel(this);
    m_problem->setWordWrap(true);
    m_problem->hide();
    column->addWidget(m_problem);

    auto *buttons = new QHBoxLayout();
    if (editing && controller.canDelete()) {
        auto *remove = new QPushButton(t("frais_delete"), this);
        remove->setObjectName(QStringLiteral("frais_fourniture_form_delete"));
        buttons->addWidget(remove);
        // The id is copied now, so the click removes the fee this dialog was opened for, whatever
        // the controller's form holds by then.
        const qint64 id = *form.editingId;
        connect(remove, &QPushButton::clicked, this, [this, id]() {
            closeAppDialog(this);
            m_controller.remove(id);
        });
    }
    buttons->addStretch(1);
    auto *cancel = new QPushButton(t("frais_cancel"), this);
    m_save = new QPushButton(t(editing ? "frais_update" : "frais_create"), this);
    m_save->setObjectName(QStringLiteral("frais_fourniture_form_save"));
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, [this]() { closeAppDialog(this); });
    connect(m_save, &QPushButton::clicked, this, [this]() {
        // Starting from a copy keeps what the fields don't show, such as editingId, which tells an
        // update from a new fee.
        FraisFournitureApiController::Form next = m_controller.form();
        next.nom = m_nom->text();
        next.montant = m_montant->value();
        next.statut = m_statut->isChecked();
        m_controller.setForm(next);
        // Hidden before save is called, so a message raised during the call stays visible.
        m_problem->hide();
        // The button stays disabled from a started save until saved arrives, which stops a second
        // click from sending the fee twice. When save returns false it stays usable.
        if (m_controller.save())
            m_save->setEnabled(false);
    });
    connect(&controller, &FraisFournitureApiController::formProblem, this, [this](const QString &message) {
        m_problem->setText(message);
        m_problem->show();
    });
    connect(&controller, &FraisFournitureApiController::saved, this, [this](const WriteOutcome &outcome) {
        m_save->setEnabled(true);
        // A refused write keeps the dialog and the typed values, so the user can correct them and
        // try again.
        if (!outcome.refused()) {
            closeAppDialog(this);
            return;
        }
        m_problem->setText(outcome.displayMessage());
        m_problem->show();
    });
}

} // namespace app
