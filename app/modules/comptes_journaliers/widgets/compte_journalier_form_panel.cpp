/*
 * Form for creating or editing an account: three text fields, a type, and a list of external
 * services to tick, one of which can be the default. The values live in the controller's form
 * object, to which the fields are bound, and not in the panel. Ticking a service or choosing the
 * default changes that object, whose signal then rebuilds the rows from it. Saving validates
 * first, then waits for the controller's answer and closes the dialog only on success.
 */
#include "app/modules/comptes_journaliers/widgets/compte_journalier_form_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/comptes_journaliers/controllers/compte_journalier_controller.h"
#include "app/modules/comptes_journaliers/controllers/compte_journalier_form.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

// Builds the fields in display order and binds each to the form. Whether the title says add or
// edit is decided once, here, so the form must be in its final mode before the panel is created.
CompteJournalierFormPanel::CompteJournalierFormPanel(CompteJournalierController &controller, QWidget *parent)
    : AppForm(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("compte_form"));
    CompteJournalierForm *form = controller.form();
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(t(form->isEditing() ? "compte_journalier_edit_title" : "compte_journalier_add_title"), this);
    title->setObjectName(QStringLiteral("compte_form_title"));
    column->addWidget(title);
    // Adds the error label at the current end of the column. It must therefore be called after the
    // field's own widget has been added, so that the message appears beneath it.
    auto addError = [this, column](const QString &field) {
        auto *error = new QLabel(this);
        error->setObjectName(QStringLiteral("compte_form_") + field + QStringLiteral("_error"));
        column->addWidget(error);
        return error;
    };
    const QList<QPair<QString, const char *>> texts{{CompteJournalierForm::kNom, "compte_journalier_nom_compte"},
                                                    {CompteJournalierForm::kNumero, "compte_journalier_numero"},
                                                    {CompteJournalierForm::kSolde, "compte_journalier_solde"}};
    for (const auto &[field, labelKey] : texts) {
        column->addWidget(new QLabel(t(labelKey), this));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("compte_form_") + field);
        column->addWidget(edit);
        bind(form, field, edit, addError(field));
    }
    column->addWidget(new QLabel(t("compte_journalier_type"), this));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("compte_form_type"));
    column->addWidget(m_type);
    // The box is filled before it is bound, so the binding meets a box that already holds its
    // choices and the form's selected type.
    refreshTypes();
    bind(form, CompteJournalierForm::kType, m_type, addError(CompteJournalierForm::kType));

    m_externes = new QWidget(this);
    m_externes->setObjectName(QStringLiteral("compte_form_externes"));
    m_externesColumn = new QVBoxLayout(m_externes);
    m_externesColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_externes);
    refreshExternes();

    auto *formError = new QLabel(this);
    formError->setObjectName(QStringLiteral("compte_form_error"));
    column->addWidget(formError);
    bindFormError(form, formError);
    auto *buttons = new QHBoxLayout();
    auto *cancel = new QPushButton(t("compte_journalier_cancel"), this);
    cancel->setObjectName(QStringLiteral("compte_form_cancel"));
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("compte_form_save"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // The form belongs to the controller and outlives the panel, so it is emptied here; otherwise
    // the abandoned entries would stay in it.
    connect(cancel, &QPushButton::clicked, this, [this]() {
        m_controller.form()->clear();
        closeAppDialog(this);
    });
    connect(m_save, &QPushButton::clicked, this, &CompteJournalierFormPanel::submit);
    connect(form, &FormController::submittingChanged, this, &CompteJournalierFormPanel::refreshSubmitting);
    connect(form, &CompteJournalierForm::externesChanged, this, &CompteJournalierFormPanel::refreshExternes);
    // The types and the services can change while the panel is open. Both parts are rebuilt, and
    // the selections come back from the form's values.
    connect(&controller, &CompteJournalierController::choicesChanged, this, [this]() {
        refreshTypes();
        refreshExternes();
    });
    // The save button was created without text; this first call gives it its label and enabled
    // state.
    refreshSubmitting();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Refills the type box and selects the form's current type again. A type that is no longer offered
// gives index -1, which becomes 0, the dash. The same entry stands for no choice, as its data is
// empty.
void CompteJournalierFormPanel::refreshTypes()
{
    CompteJournalierForm *form = m_controller.form();
    const QString chosen = form->value(CompteJournalierForm::kType);
    // Clearing and refilling moves the current index several times. With signals blocked,
    // listeners such as the form's binding do not take these passing selections for the user's
    // choice.
    const QSignalBlocker block(m_type);
    m_type->clear();
    m_type->addItem(QStringLiteral("—"), QString());
    for (const TypeCompteJournalier &type : m_controller.typesCompte())
        m_type->addItem(type.nom, type.id.value_or(QString()));
    const int index = m_type->findData(chosen);
    m_type->setCurrentIndex(index < 0 ? 0 : index);
}

// Rebuilds the service rows from scratch, so that ticks, default buttons and hint all match the
// form. It runs at construction, when the choices change and on externesChanged.
void CompteJournalierFormPanel::refreshExternes()
{
    while (QLayoutItem *item = m_externesColumn->takeAt(0)) {
        // The rebuild can start from a click on one of these very rows, so the widget is deleted
        // later, once its signal has finished. The layout item is ours after takeAt and does not
        // own the widget, hence the separate delete.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    CompteJournalierForm *form = m_controller.form();
    const QList<ApiExterne> &externes = m_controller.apiExternesPaiement();
    if (externes.isEmpty()) {
        auto *none = new QLabel(t("compte_journalier_no_api_available"), m_externes);
        none->setObjectName(QStringLiteral("compte_form_no_api"));
        m_externesColumn->addWidget(none);
        return;
    }
    m_externesColumn->addWidget(new QLabel(t("compte_journalier_api_externes"), m_externes));
    for (const ApiExterne &externe : externes) {
        bool ok = false;
        const qint64 id = externe.id.value_or(QString()).toLongLong(&ok);
        const qint64 key = ok ? id : 0;
        auto *row = new QWidget(m_externes);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *tick = new QCheckBox(externe.nom, row);
        // The key makes the names unique per service: id 12 gives compte_form_api_12 for the tick
        // and compte_form_default_12 for its default button.
        tick->setObjectName(QStringLiteral("compte_form_api_%1").arg(key));
        // Setting the tick from code does not emit clicked, the signal connected below, so a
        // rebuild never toggles the form.
        tick->setChecked(form->externes().isTicked(key));
        line->addWidget(tick, 1);
        // Only a ticked service gets the default button, so the default is picked here among the
        // ticked ones. The button appears with the rebuild that follows the tick.
        if (form->externes().isTicked(key)) {
            auto *star = new QPushButton(t("compte_journalier_default"), row);
            star->setObjectName(QStringLiteral("compte_form_default_%1").arg(key));
            star->setCheckable(true);
            star->setChecked(form->externes().defaultId() == key);
            line->addWidget(star);
            connect(star, &QPushButton::clicked, this, [form, key]() { form->setDefaultApiExterne(key); });
        }
        // The list is rebuilt by the change: the tick answers after this turn.
        connect(tick, &QCheckBox::clicked, this, [form, key]() { form->toggleApiExterne(key); });
        m_externesColumn->addWidget(row);
    }
    // The hint stands only while nothing is ticked; the rebuild after the first tick leaves it
    // out.
    if (form->externes().ticked().isEmpty()) {
        auto *hint = new QLabel(t("compte_journalier_select_api_hint"), m_externes);
        hint->setObjectName(QStringLiteral("compte_form_api_hint"));
        m_externesColumn->addWidget(hint);
    }
}

// Starts the save unless one is already running, which also covers a second click; validation is
// then not run again. On failure the dialog stays open with what was typed.
void CompteJournalierFormPanel::submit()
{
    if (m_controller.form()->isSubmitting() || !validate())
        return;
    // The answer arrives asynchronously and the panel may be gone by then, so it is checked before
    // the dialog is closed through it.
    QPointer<CompteJournalierFormPanel> self(this);
    QCoro::connect(m_controller.submitForm(), this, [self](bool saved) {
        if (self && saved)
            closeAppDialog(self);
    });
}

// Follows submittingChanged: during a save the button is disabled and shows the saving text, and
// both are restored when it ends, whatever the result.
void CompteJournalierFormPanel::refreshSubmitting()
{
    const bool busy = m_controller.form()->isSubmitting();
    m_save->setEnabled(!busy);
    m_save->setText(t(busy ? "compte_journalier_saving" : "compte_journalier_save"));
}

// The id selectors repeat the object names given at construction, while the field rule covers each
// line edit and combo box in the panel.
void CompteJournalierFormPanel::applyStyle()
{
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#compte_form_title"),
                            QStringLiteral("color:{textPrimary};font-size:{type.title};font-weight:700;"))
                      .rule(QStringLiteral("QLineEdit, QComboBox"),
                            QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                           "padding:{space.sm};color:{textPrimary};"))
                      .rule(QStringLiteral("#compte_form_api_hint"), QStringLiteral("color:{textLabel};font-style:italic;"))
                      .rule(QStringLiteral("#compte_form_save"),
                            QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                           "padding:{space.sm} {space.lg};"))
                      .build());
}

} // namespace app
