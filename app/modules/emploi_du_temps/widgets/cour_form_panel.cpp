/*
 * Shows the controller's course form as editable fields and writes each change back to it at once.
 * The controller holds the values; the panel fills its boxes from them when built, and reads the
 * teachers again whenever the class or the teacher changes. While boxes are being filled,
 * m_filling stops the change handlers from sending the same values back. Saving is asynchronous:
 * submit validates, starts the controller's save and closes the dialog on success, while the
 * controller's saving signal drives the state of the save button.
 */
#include "app/modules/emploi_du_temps/widgets/cour_form_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/emploi_du_temps/controllers/emploi_du_temps_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace app {

namespace {

// One line of a choice box: the value is stored as the item's data and handed to the controller,
// the label is what the user reads.
struct CourFormEntry
{
    QVariant value;
    QString label;
};

// A choice: the placeholder first, then each value once; the current value
// shows only when it is a valid one of the list.
void fillCourFormChoice(QComboBox *box, const QList<CourFormEntry> &entries, const QVariant &current, bool textual)
{
    // Clearing, adding and selecting would each emit currentIndexChanged; blocked, a refill stays
    // invisible to the handlers that write to the controller.
    const QSignalBlocker blocker(box);
    box->clear();
    // The placeholder carries data of the same kind as the real entries, so a handler reading it
    // gets 0 or an empty text, meaning nothing chosen.
    box->addItem(t("emploi_select"), textual ? QVariant(QString()) : QVariant(qint64(0)));
    QSet<QString> seen;
    int chosen = 0;
    for (const CourFormEntry &entry : entries) {
        // Values are compared as text, so numbers and day names go through the same code. On a
        // duplicate the first label is kept. Entries 4, 7, 4 with 7 as the current value give the
        // placeholder at 0, 4 at 1 and 7 at 2; the second 4 is skipped and index 2 is chosen.
        const QString key = entry.value.toString();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        box->addItem(entry.label, entry.value);
        // Without this test an unset value of 0 would match an entry whose id could not be read,
        // since such entries also carry 0.
        const bool valid = textual ? !current.toString().isEmpty() : current.toLongLong() > 0;
        if (valid && key == current.toString())
            chosen = box->count() - 1;
    }
    // Still 0, the placeholder, when the current value is not among the entries. The form's own
    // value is left as it was.
    box->setCurrentIndex(chosen);
}

// Turns the controller's maps into entries labelled by their "nom" key; an item without a usable
// id gets the value 0.
QList<CourFormEntry> courFormNamedEntries(const QList<QVariantMap> &items)
{
    QList<CourFormEntry> entries;
    for (const QVariantMap &item : items)
        entries.append({QVariant(EmploiDuTempsController::mapId(item).value_or(0)),
                        item.value(QStringLiteral("nom")).toString()});
    return entries;
}

} // namespace

CourFormPanel::CourFormPanel(EmploiDuTempsController &controller, QWidget *parent)
    : AppForm(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("cour_form"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.sm);
    // Chosen once, at construction: the controller must already know whether a course is being
    // edited when the panel is created.
    m_title = new QLabel(t(controller.editingCour() ? "emploi_edit_cour" : "emploi_add_cour"), this);
    m_title->setObjectName(QStringLiteral("cour_form_title"));
    column->addWidget(m_title);
    column->addSpacing(tokens.spacing.sm);

    // Puts a caption above its editor in the column, so the order of the calls below is the order
    // on screen.
    const auto field = [this, column](const char *labelKey, QWidget *editor) {
        auto *label = new QLabel(t(labelKey), this);
        label->setObjectName(QStringLiteral("cour_form_label"));
        column->addWidget(label);
        column->addWidget(editor);
    };
    const auto choice = [this](const char *name) {
        auto *box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        // The box's width follows a minimum of eight characters instead of its longest entry; a
        // long class or teacher name then cannot widen the dialog.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
        return box;
    };
    m_classe = choice("cour_form_classe");
    m_groupe = choice("cour_form_groupe");
    m_matiere = choice("cour_form_matiere");
    m_enseignant = choice("cour_form_enseignant");
    m_jour = choice("cour_form_jour");
    field("emploi_classe", m_classe);
    field("emploi_groupe", m_groupe);
    field("emploi_matiere", m_matiere);
    field("emploi_enseignant", m_enseignant);
    field("emploi_jour", m_jour);

    auto *times = new QGridLayout();
    times->setHorizontalSpacing(tokens.spacing.md);
    const auto timeEdit = [this](const char *name) {
        auto *edit = new QTimeEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
        return edit;
    };
    m_debut = timeEdit("cour_form_debut");
    m_fin = timeEdit("cour_form_fin");
    auto *debutLabel = new QLabel(t("emploi_heure_debut"), this);
    debutLabel->setObjectName(QStringLiteral("cour_form_label"));
    auto *finLabel = new QLabel(t("emploi_heure_fin"), this);
    finLabel->setObjectName(QStringLiteral("cour_form_label"));
    times->addWidget(debutLabel, 0, 0);
    times->addWidget(finLabel, 0, 1);
    times->addWidget(m_debut, 1, 0);
    times->addWidget(m_fin, 1, 1);
    column->addLayout(times);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *cancel = new QPushButton(t("common_cancel"), this);
    cancel->setObjectName(QStringLiteral("cour_form_cancel"));
    cancel->setFlat(true);
    m_save = new QPushButton(t("common_save"), this);
    m_save->setObjectName(QStringLiteral("cour_form_save"));
    m_save->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addSpacing(tokens.spacing.md);
    column->addLayout(buttons);

    // Runs before the connections below are made, so loading the stored values does not count as
    // an edit by the user.
    fillAll();

    connect(m_classe, &QComboBox::currentIndexChanged, this, [this]() {
        if (m_filling)
            return;
        // The order matters: fillEnseignants reads the class from the controller's form, so the
        // new class has to be stored before the teachers are listed.
        m_controller.setFormClasseId(m_classe->currentData().toLongLong());
        fillEnseignants();
    });
    connect(m_groupe, &QComboBox::currentIndexChanged, this, [this]() {
        if (!m_filling)
            m_controller.setFormGroupeId(m_groupe->currentData().toLongLong());
    });
    connect(m_matiere, &QComboBox::currentIndexChanged, this, [this]() {
        if (!m_filling)
            m_controller.setFormMatiereId(m_matiere->currentData().toLongLong());
    });
    connect(m_enseignant, &QComboBox::currentIndexChanged, this, [this]() {
        if (m_filling)
            return;
        m_controller.setFormEnseignantId(m_enseignant->currentData().toLongLong());
        // The list is read again after the change, so the box shows the teacher that the
        // controller's form now holds.
        fillEnseignants();
    });
    connect(m_jour, &QComboBox::currentIndexChanged, this, [this]() {
        if (!m_filling)
            m_controller.setFormJour(m_jour->currentData().toString());
    });
    connect(m_debut, &QTimeEdit::timeChanged, this, [this](const QTime &time) {
        // The form keeps times as text; formatTime writes here what parseTime reads back in
        // fillAll.
        if (!m_filling)
            m_controller.setFormHeureDebut(EmploiDuTempsController::formatTime(time.hour(), time.minute()));
    });
    connect(m_fin, &QTimeEdit::timeChanged, this, [this](const QTime &time) {
        if (!m_filling)
            m_controller.setFormHeureFin(EmploiDuTempsController::formatTime(time.hour(), time.minute()));
    });
    connect(m_save, &QPushButton::clicked, this, &CourFormPanel::submit);
    connect(cancel, &QPushButton::clicked, this, [this]() { closeAppDialog(this); });
    connect(&controller, &EmploiDuTempsController::savingChanged, this, &CourFormPanel::refreshSaving);
    // A save may already be running when the panel is built, so the button is set without waiting
    // for the signal.
    refreshSaving();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void CourFormPanel::fillAll()
{
    m_filling = true;
    const EmploiDuTempsController::FormValues &form = m_controller.form();
    // With no form data loaded, an empty set stands in, and the group and subject boxes offer just
    // their placeholder.
    const CourFormData data = m_controller.formData().value_or(CourFormData());
    fillCourFormChoice(m_classe, courFormNamedEntries(m_controller.formClasseItems()), form.classeId, false);
    // A locked class is still displayed, but the user cannot change it.
    m_classe->setEnabled(!m_controller.formClasseLocked());
    fillCourFormChoice(m_groupe, courFormNamedEntries(data.groupes), form.groupeId, false);
    fillCourFormChoice(m_matiere, courFormNamedEntries(data.matieres), form.matiereId, false);
    QList<CourFormEntry> days;
    // A day has no id: its name is both the stored value and the label.
    for (const QString &jour : m_controller.formJours())
        days.append({QVariant(jour), jour});
    fillCourFormChoice(m_jour, days, form.jour, true);
    // The time editors have no signal blocker, unlike the choice boxes; for them m_filling is what
    // holds the handlers back.
    m_debut->setTime(EmploiDuTempsController::parseTime(form.heureDebut));
    m_fin->setTime(EmploiDuTempsController::parseTime(form.heureFin));
    m_filling = false;
    fillEnseignants();
}

void CourFormPanel::fillEnseignants()
{
    // The earlier state is put back at the end instead of false, so a call made during a larger
    // fill would not lift its guard too early.
    const bool wasFilling = m_filling;
    m_filling = true;
    const EmploiDuTempsController::FormValues &form = m_controller.form();
    QList<CourFormEntry> teachers;
    // The teachers come from the class held in the form, not from the class box, and their labels
    // are composed by the controller.
    for (const QVariantMap &item : m_controller.enseignantsForClasse(form.classeId))
        teachers.append({QVariant(EmploiDuTempsController::mapId(item).value_or(0)),
                         EmploiDuTempsController::enseignantLabel(item)});
    fillCourFormChoice(m_enseignant, teachers, form.enseignantId, false);
    m_filling = wasFilling;
}

void CourFormPanel::refreshSaving()
{
    const bool saving = m_controller.isSaving();
    m_save->setEnabled(!saving);
    m_save->setText(saving ? t("common_loading") : t("common_save"));
}

void CourFormPanel::submit()
{
    // This method is public and can be called without the button, so a disabled button is not
    // enough to prevent a second save. Validation is skipped while a save is running.
    if (m_controller.isSaving() || !validateAppForm(this))
        return;
    // The save ends later, when the dialog may already have been closed and the panel deleted; the
    // guarded pointer is then null. A result of false leaves the dialog open with its values.
    QPointer<CourFormPanel> self(this);
    QCoro::connect(m_controller.submitForm(), this, [self](bool saved) {
        if (self && saved)
            closeAppDialog(self);
    });
}

void CourFormPanel::applyStyle()
{
    // The names in braces are theme tokens filled in by the builder. The field rules are scoped
    // under #cour_form, the name the constructor gives the panel, so renaming it would drop their
    // style.
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#cour_form_title"),
                            QStringLiteral("font-size:{type.headline};font-weight:700;color:{textPrimary};"))
                      .rule(QStringLiteral("#cour_form_label"),
                            QStringLiteral("color:{textLabel};font-size:{type.small};font-weight:600;"))
                      .rule(QStringLiteral("#cour_form QComboBox, #cour_form QTimeEdit"),
                            QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                           "padding:{space.sm} {space.md};min-height:24px;color:{textPrimary};"))
                      .rule(QStringLiteral("#cour_form QComboBox:disabled"),
                            QStringLiteral("background:{surfaceMuted};color:{textSecondary};"))
                      .rule(QStringLiteral("#cour_form_save"),
                            QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                           "padding:{space.sm} {space.xl};font-weight:700;"))
                      .rule(QStringLiteral("#cour_form_save:disabled"), QStringLiteral("background:{primaryMuted};"))
                      .rule(QStringLiteral("#cour_form_cancel"),
                            QStringLiteral("color:{textSecondary};border:none;padding:{space.sm} {space.md};"))
                      .build());
}

} // namespace app
