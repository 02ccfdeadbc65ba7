/*
 * Builds the dialog for a payment parameter over the controller's current form. Values are read
 * from the form once, at construction, and written back in one go when save is clicked; until then
 * typing leaves the controller untouched. The two boxes keep the stored value as item data beside
 * the displayed text, and both loading and saving go through that data. The controller's signals
 * then decide whether the dialog closes or shows a message.
 */
#include "app/modules/frais/widgets/paiement_form_panel.h"

#include "app/core/constants/theme_token_source.h"
#include "app/modules/frais/controllers/parametre_paiement_api_controller.h"
#include "app/services/parametres_paiement/parametre_paiement_api_service.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/grouped_amount_field.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

PaiementFormPanel::PaiementFormPanel(ParametrePaiementApiController &controller, bool registrationOnly, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("frais_paiement_form"));
    const ThemeTokens &tokens = ThemeTokens::current();
    const ParametrePaiementApiController::Form &form = controller.form();
    const bool editing = form.editingId.has_value();
    auto *column = new QVBoxLayout(this);
    column->setSpacing(tokens.spacing.md);
    auto *title = new QLabel(t(editing ? "frais_edit_parametre" : "frais_add_parametre"), this);
    title->setWordWrap(true);
    column->addWidget(title);

    auto *fields = new QFormLayout();
    m_nom = new QComboBox(this);
    m_nom->setObjectName(QStringLiteral("frais_paiement_form_nom"));
    m_nom->addItem(t("frais_inscription_label"), ParametrePaiementApiService::kFraisInscription);
    m_nom->addItem(t("frais_reinscription_label"), ParametrePaiementApiService::kFraisReinscription);
    // The payment parameters screen names any parameter.
    m_nom->setEditable(!registrationOnly);
    // A known name is selected by its item data, not its translated label. Another name goes into
    // the edit line, which leaves the current index where it was; in a box that isn't editable
    // setEditText does nothing.
    const int at = m_nom->findData(form.nom);
    if (at >= 0)
        m_nom->setCurrentIndex(at);
    else
        m_nom->setEditText(form.nom);
    fields->addRow(t("frais_type"), m_nom);

    m_classe = new QComboBox(this);
    m_classe->setObjectName(QStringLiteral("frais_paiement_form_classe"));
    // This entry has no data, which is how the save code recognises the choice of all classes.
    m_classe->addItem(t("frais_all_classes_global"));
    // A class without an id is left out because its entry couldn't be told from the one for all
    // classes.
    for (const Classe &classe : controller.classes())
        if (classe.id)
            m_classe->addItem(classe.nom, classe.id->toLongLong());
    if (form.classeId) {
        const int chosen = m_classe->findData(*form.classeId);
        if (chosen >= 0)
            m_classe->setCurrentIndex(chosen);
    }
    fields->addRow(t("frais_classe_optional"), m_classe);

    m_montant = new GroupedAmountField(this);
    m_montant->setObjectName(QStringLiteral("frais_paiement_form_montant"));
    m_montant->setPlaceholderText(QStringLiteral("50 000"));
    m_montant->setValue(form.montant);
    fields->addRow(t("frais_amount"), m_montant);

    m_description = new QPlainTextEdit(form.description, this);
    m_description->setObjectName(QStringLiteral("frais_paiement_form_description"));
    m_description->setMaximumHeight(80);
    fields->addRow(t("frais_description_optional"), m_description);
    column->addLayout(fields);

    m_problem = new QLabel(this);
    m_problem->setWordWrap(true);
    m_problem->hide();
    column->addWidget(m_problem);

    auto *buttons = new QHBoxLayout();
    if (editing && controller.canDelete()) {
        auto *remove = new QPushButton(t("frais_delete"), this);
        remove->setObjectName(QStringLiteral("frais_paiement_form_delete"));
        buttons->addWidget(remove);
        const qint64 id = *form.editingId;
        connect(remove, &QPushButton::clicked, this, [this, id]() {
            closeAppDialog(this);
            m_controller.remove(id);
        });
    }
    buttons->addStretch(1);
    auto *cancel = new QPushButton(t("frais_cancel"), this);
    m_save = new QPushButton(t(editing ? "frais_update" : "frais_create"), this);
    m_save->setObjectName(QStringLiteral("frais_paiement_form_save"));
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, [this]() { closeAppDialog(this); });
    connect(m_save, &QPushButton::clicked, this, [this]() {
        ParametrePaiementApiController::Form next = m_controller.form();
        const QVariant nom = m_nom->currentData();
        // Text that differs from the current item's label is taken as the name; an unchanged label
        // gives the item's stored value. With the first fee selected and "Cantine" typed, the
        // index can still be 0, and the comparison makes the name "Cantine".
        next.nom = m_nom->isEditable() && m_nom->currentText() != m_nom->itemText(m_nom->currentIndex())
            ? m_nom->currentText().trimmed()
            : nom.toString();
        // Pressing Enter in an editable QComboBox adds the text as a new item without data under
        // the default insert policy. The texts then match and the data is empty, so the shown text
        // is used.
        if (next.nom.isEmpty())
            next.nom = m_nom->currentText().trimmed();
        const QVariant classe = m_classe->currentData();
        next.classeId = classe.isValid() ? std::optional<qint64>(classe.toLongLong()) : std::nullopt;
        next.montant = m_montant->value();
        next.description = m_description->toPlainText();
        m_controller.setForm(next);
        m_problem->hide();
        // Only a save that returns true blocks the button; the saved handler enables it again, for
        // a refused write too.
        if (m_controller.save())
            m_save->setEnabled(false);
    });
    connect(&controller, &ParametrePaiementApiController::formProblem, this, [this](const QString &message) {
        m_problem->setText(message);
        m_problem->show();
    });
    connect(&controller, &ParametrePaiementApiController::saved, this, [this](const WriteOutcome &outcome) {
        m_save->setEnabled(true);
        if (!outcome.refused()) {
            closeAppDialog(this);
            return;
        }
        m_problem->setText(outcome.displayMessage());
        m_problem->show();
    });
}

} // namespace app
