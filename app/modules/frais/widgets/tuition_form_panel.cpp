/*
 * Builds the tuition setting dialog, with one amount field per tranche, an annual amount and a
 * class. Edits go straight into the controller's form as they are made, so save has nothing to
 * collect from the fields. Data also flows back: after a tranche edit the annual field is
 * refreshed from the form. That live link makes the order of the constructor matter, since the
 * class box is filled before its signal is connected and the form's class is settled after. The
 * controller's signals close the dialog or show a message.
 */
#include "app/modules/frais/widgets/tuition_form_panel.h"

#include "app/core/constants/theme_token_source.h"
#include "app/modules/frais/controllers/parametre_frais_scolarite_api_controller.h"
#include "app/modules/frais/controllers/tuition_form.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/grouped_amount_field.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Turns a zero-based index into a label: 0 has its own text, while index 1 gives "n" the value 2.
QString tuitionTrancheLabel(int index)
{
    return index == 0 ? AppTranslations::tr(QStringLiteral("frais_tranche_first"))
                      : AppTranslations::trParams(QStringLiteral("frais_tranche_nth"),
                                                  {{QStringLiteral("n"), QString::number(index + 1)}});
}

} // namespace

TuitionFormPanel::TuitionFormPanel(ParametreFraisScolariteApiController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("frais_scolarite_form"));
    const ThemeTokens &tokens = ThemeTokens::current();
    TuitionForm &form = controller.form();
    auto *column = new QVBoxLayout(this);
    column->setSpacing(tokens.spacing.md);
    auto *title = new QLabel(t(form.editing() ? "frais_edit_setting" : "frais_add_setting"), this);
    title->setObjectName(QStringLiteral("frais_scolarite_form_title"));
    title->setWordWrap(true);
    column->addWidget(title);

    auto *fields = new QFormLayout();
    m_classe = new QComboBox(this);
    m_classe->setObjectName(QStringLiteral("frais_scolarite_form_classe"));
    for (const Classe &classe : controller.classes())
        if (classe.id)
            m_classe->addItem(classe.nom, classe.id->toLongLong());
    // Counted before the loading text is added, so the box is enabled only when it holds real
    // classes. The check further down relies on this.
    m_classe->setEnabled(m_classe->count() > 0);
    if (m_classe->count() == 0)
        m_classe->addItem(t("frais_classes_loading"));
    fields->addRow(t("frais_classe"), m_classe);
    auto *note = new QLabel(t("frais_tranches_note"), this);
    note->setWordWrap(true);
    fields->addRow(t("frais_tranches"), note);
    for (int i = 0; i < form.nombreTranches(); ++i) {
        auto *field = new GroupedAmountField(this);
        field->setObjectName(QStringLiteral("frais_scolarite_tranche_%1").arg(i + 1));
        field->setPlaceholderText(QStringLiteral("1 350 000"));
        field->setValue(form.tranche(i));
        m_tranches << field;
        fields->addRow(tuitionTrancheLabel(i), field);
        // The tranche has to be stored before montant is read back. m_annual is created after this
        // loop, so it is reached through this when the edit happens.
        connect(field, &GroupedAmountField::valueEdited, this, [this, i](std::optional<Money> value) {
            m_controller.form().setTranche(i, value);
            m_annual->setValue(m_controller.form().montant());
        });
    }
    m_annual = new GroupedAmountField(this);
    m_annual->setObjectName(QStringLiteral("frais_scolarite_montant"));
    m_annual->setPlaceholderText(QStringLiteral("2 850 000"));
    m_annual->setValue(form.montant());
    fields->addRow(t("frais_annual_amount"), m_annual);
    column->addLayout(fields);
    connect(m_annual, &GroupedAmountField::valueEdited, this,
            [this](std::optional<Money> value) { m_controller.form().setMontant(value); });
    // Connected after the box is filled: the first item added to an empty QComboBox becomes
    // current and emits this signal, which would replace the class of a setting being edited.
    connect(m_classe, &QComboBox::currentIndexChanged, this, [this]() {
        const QVariant id = m_classe->currentData();
        m_controller.form().setClasseId(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    if (form.classeId()) {
        const int at = m_classe->findData(*form.classeId());
        if (at >= 0)
            m_classe->setCurrentIndex(at);
    }
    // The first class is already shown, so no index change will report it. It is stored here;
    // otherwise, with class 7 shown first, the form would have no class until the user picked
    // another one.
    if (m_classe->isEnabled() && !form.classeId())
        form.setClasseId(m_classe->currentData().toLongLong());

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("frais_scolarite_form_problem"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    column->addWidget(m_problem);

    auto *buttons = new QHBoxLayout();
    if (form.editing() && controller.canDelete()) {
        auto *remove = new QPushButton(t("frais_delete"), this);
        remove->setObjectName(QStringLiteral("frais_scolarite_form_delete"));
        buttons->addWidget(remove);
        const qint64 id = *form.editingId();
        connect(remove, &QPushButton::clicked, this, [this, id]() {
            closeAppDialog(this);
            m_controller.remove(id);
        });
    }
    auto *cancel = new QPushButton(t("frais_cancel"), this);
    cancel->setObjectName(QStringLiteral("frais_scolarite_form_cancel"));
    m_save = new QPushButton(t(form.editing() ? "frais_update" : "frais_create"), this);
    m_save->setObjectName(QStringLiteral("frais_scolarite_form_save"));
    m_save->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, [this]() {
        // The edits are already in the controller's form, so closing alone would leave them there;
        // startCreate begins a new form first.
        m_controller.startCreate();
        closeAppDialog(this);
    });
    connect(m_save, &QPushButton::clicked, this, [this]() {
        m_problem->hide();
        // True blocks the button until saved arrives, so one click can't be followed by a second
        // save of the same setting.
        if (m_controller.save())
            m_save->setEnabled(false);
    });
    connect(&controller, &ParametreFraisScolariteApiController::formProblem, this, [this](const QString &message) {
        m_problem->setText(message);
        m_problem->show();
    });
    connect(&controller, &ParametreFraisScolariteApiController::saved, this, [this](const WriteOutcome &outcome) {
        m_save->setEnabled(true);
        if (!outcome.refused())
            closeAppDialog(this);
        else {
            m_problem->setText(outcome.displayMessage());
            m_problem->show();
        }
    });
}

} // namespace app
