/*
 * Draws one subject of a class as a card, with its name, coefficient, competences and settings, or
 * with an edit form while its coefficient is being edited. The constructor decides the layout once
 * from a copy of the subject and from the controller's rights and editing state. After that,
 * savingChanged only locks or unlocks the order field, and the two folds show or hide their
 * bodies. User actions go to the detail controller, or out as signals when a competence dialog is
 * wanted. Edits are written to the controller's draft, not to the card's copy.
 */
#include "app/modules/classes/widgets/matiere_classe_card.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/classes/controllers/classe_detail_controller.h"
#include "app/translations/app_translations.h"
#include "app/utils/section_session_codes.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/status_chip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The caller picks the object name, which is what the style sheet uses to give the caption its
// look.
QLabel *matiereCardCaption(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

// A missing coefficient is shown as 0, so it cannot be told apart from a stored 0 on the card.
QString coefficientText(const std::optional<qint64> &value)
{
    return QString::number(value.value_or(0));
}

} // namespace

// Adds the parts from top to bottom: the top row, the option, the competences, then either the
// edit form or the settings. The helpers read m_matiere and m_rowId, so both are set before any of
// them runs.
MatiereClasseCard::MatiereClasseCard(ClasseDetailController &controller, MatiereClasse matiere, QWidget *parent)
    : QFrame(parent)
    , m_controller(controller)
    , m_matiere(std::move(matiere))
    , m_rowId(ClasseDetailController::positiveId(m_matiere.id))
{
    setObjectName(QStringLiteral("matiere_card"));
    // The style sheet selects on this property to mark the edited card. Qt does not restyle a
    // widget by itself when a dynamic property changes, so it is set here, before the style is
    // applied.
    setProperty("editing", editing());
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(tokens.spacing.md, tokens.spacing.md, tokens.spacing.md, tokens.spacing.md);
    column->setSpacing(tokens.spacing.sm);
    buildTop(column);
    // The pill is shown in both modes and keeps the stored option, even while another one is
    // chosen in the edit form.
    const QString option = m_matiere.optionLycee.value_or(QString()).trimmed();
    if (!option.isEmpty()) {
        auto *pill = new StatusChip(ClasseDetailController::optionLabel(option), StatusChip::Tone::Warning, this);
        pill->setObjectName(QStringLiteral("matiere_option"));
        column->addWidget(pill, 0, Qt::AlignLeft);
    }
    // Without competences the fold is not built at all, which is why setCompetencesOpen tests the
    // body before using it.
    if (m_matiere.competences && !m_matiere.competences->isEmpty())
        column->addWidget(buildCompetences());
    // The form and the settings exclude each other. A card that is not being edited gets the
    // settings only with the right to edit, otherwise neither.
    if (editing())
        column->addWidget(buildEditPanel());
    else if (m_controller.canEdit())
        column->addWidget(buildSettings());
    // An edited card is connected too, although it has no order field; refreshSaving returns at
    // once in that case.
    connect(&controller, &ClasseDetailController::savingChanged, this, &MatiereClasseCard::refreshSaving);
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// The first test is needed because two empty optionals compare equal. Without it, a subject with
// no id would count as edited whenever nothing is being edited.
bool MatiereClasseCard::editing() const
{
    return m_controller.editingId() && m_controller.editingId() == m_matiere.id;
}

// Fills the row from left to right: the tile, the texts, the coefficient, the button to add
// competences and the menu. Only the texts stretch; the others keep to the top when the name
// wraps.
void MatiereClasseCard::buildTop(QVBoxLayout *column)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *row = new QHBoxLayout();
    row->setSpacing(tokens.spacing.md);
    auto *tile = AppIcons::label(QStringLiteral("book"), QStringLiteral("primary"), 20, this);
    tile->setObjectName(QStringLiteral("matiere_tile"));
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    // The same fallback as in the competence dialogs, for a missing subject or a blank name.
    const QString nom = m_matiere.matiere && !m_matiere.matiere->nom.trimmed().isEmpty()
                            ? m_matiere.matiere->nom
                            : t("classe_detail_unknown_subject");
    texts->addWidget(matiereCardCaption(nom, QStringLiteral("matiere_name"), this));
    if (m_matiere.exclureMoyenne) {
        auto *badge = new StatusChip(t("classe_detail_exclude_moyenne_badge"), StatusChip::Tone::Warning, this);
        badge->setObjectName(QStringLiteral("matiere_excluded"));
        texts->addWidget(badge, 0, Qt::AlignLeft);
    }
    // The code is optional on two levels, the subject and its code; both cases end in an empty
    // string and no caption.
    const QString code = m_matiere.matiere ? m_matiere.matiere->code.value_or(QString()).trimmed() : QString();
    if (!code.isEmpty())
        texts->addWidget(matiereCardCaption(code, QStringLiteral("matiere_code"), this));
    row->addLayout(texts, 1);

    // The badge is left out while editing, when the form shows the coefficients in its own fields.
    if (!editing()) {
        QString badge;
        // A special class shows three lines: with SS 3, SE missing and SM 2 the badge reads "SS
        // 3", "SE 0", "SM 2". In another class a coefficient of 4 gives "×4".
        if (m_controller.isSpecialCoefClass())
            badge = QStringLiteral("SS %1\nSE %2\nSM %3")
                        .arg(coefficientText(m_matiere.coefficientSs), coefficientText(m_matiere.coefficientSe),
                             coefficientText(m_matiere.coefficientSm));
        else
            badge = QStringLiteral("×%1").arg(coefficientText(m_matiere.coefficient));
        auto *coef = new QLabel(badge, this);
        coef->setObjectName(QStringLiteral("matiere_coefficient"));
        coef->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(coef, 0, Qt::AlignTop);
    }
    // The same session test as in menuEntries, so the button and the menu entry for competences
    // are offered or withheld together.
    if (m_controller.canEdit() && !SectionSessionCodes::isAnnee(m_matiere.session.value_or(QString()))) {
        m_addCompetence = new QToolButton(this);
        m_addCompetence->setObjectName(QStringLiteral("matiere_add_competence"));
        m_addCompetence->setToolTip(t("classe_detail_add_competence_tooltip"));
        m_addCompetence->setCursor(Qt::PointingHandCursor);
        AppIcons::setButtonIcon(m_addCompetence, QStringLiteral("plus"), QStringLiteral("primary"), 18);
        // The card opens no dialog itself; it sends its copy of the subject to whoever listens.
        connect(m_addCompetence, &QToolButton::clicked, this, [this]() { Q_EMIT competencesRequested(m_matiere); });
        row->addWidget(m_addCompetence, 0, Qt::AlignTop);
    }
    // Without the right to edit or to delete there is no entry, and the button is not created.
    if (!menuEntries().isEmpty()) {
        m_menu = new QToolButton(this);
        m_menu->setObjectName(QStringLiteral("matiere_menu"));
        m_menu->setCursor(Qt::PointingHandCursor);
        m_menu->setPopupMode(QToolButton::InstantPopup);
        AppIcons::setButtonIcon(m_menu, QStringLiteral("more-vertical"), QStringLiteral("textSecondary"), 18);
        auto *menu = new QMenu(m_menu);
        // Gives each entry its translation key and icon. An entry added to menuEntries needs a row
        // here as well, because a lookup that fails returns a null key.
        const QHash<QString, QPair<const char *, QString>> labels{
            {QStringLiteral("edit"), {"classe_detail_menu_edit_coef", QStringLiteral("sliders")}},
            {QStringLiteral("competences"), {"classe_detail_menu_competences", QStringLiteral("brain")}},
            {QStringLiteral("delete"), {"classe_detail_menu_remove_subject", QStringLiteral("trash")}}};
        // The hash has no order of its own, so the loop follows menuEntries to fix the order of
        // the actions.
        for (const QString &entry : menuEntries()) {
            const auto label = labels.value(entry);
            const QColor colour = entry == QLatin1String("delete") ? ThemeTokens::current().error
                                                                   : ThemeTokens::current().primary;
            QAction *action = menu->addAction(AppIcons::icon(label.second, colour, 18), t(label.first));
            // The entry is captured by copy, since the loop variable refers to a temporary list.
            connect(action, &QAction::triggered, this, [this, entry]() { chooseMenuEntry(entry); });
        }
        m_menu->setMenu(menu);
        row->addWidget(m_menu, 0, Qt::AlignTop);
    }
    column->addLayout(row);
}

// With both rights the result is edit, competences, delete. For a session accepted by isAnnee it
// is edit, delete, and with the right to delete alone it is just delete.
QStringList MatiereClasseCard::menuEntries() const
{
    QStringList entries;
    if (m_controller.canEdit()) {
        entries << QStringLiteral("edit");
        if (!SectionSessionCodes::isAnnee(m_matiere.session.value_or(QString())))
            entries << QStringLiteral("competences");
    }
    if (m_controller.canDelete())
        entries << QStringLiteral("delete");
    return entries;
}

// Maps a menu entry to its action. An entry whose ids are not usable passes through the tests and
// does nothing.
void MatiereClasseCard::chooseMenuEntry(const QString &entry)
{
    // Editing is started with the id in its stored text form, the one editing() compares; removal
    // below uses the numeric row id.
    if (entry == QLatin1String("edit") && m_matiere.id && !m_matiere.id->isEmpty())
        m_controller.startEditingCoefficient(*m_matiere.id);
    else if (entry == QLatin1String("competences"))
        Q_EMIT competenceListRequested(m_matiere);
    else if (entry == QLatin1String("delete") && m_controller.classeId() > 0 && m_rowId > 0)
        m_controller.removeMatiere(m_rowId);
}

// Builds the foldable list of competences. The chips come from the card's copy, so a removal does
// not change this card by itself.
QWidget *MatiereClasseCard::buildCompetences()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("matiere_competences"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.xs);
    const QStringList competences = m_matiere.competences.value_or(QStringList());
    m_competencesToggle = new QToolButton(panel);
    m_competencesToggle->setObjectName(QStringLiteral("matiere_competences_toggle"));
    m_competencesToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The count stands in the title, so it can be read while the list is folded.
    m_competencesToggle->setText(AppTranslations::trParams(QStringLiteral("classe_detail_competences_collapsed_title"),
                                                           {{QStringLiteral("count"), QString::number(competences.size())}}));
    m_competencesToggle->setCursor(Qt::PointingHandCursor);
    AppIcons::setButtonIcon(m_competencesToggle, QStringLiteral("brain"), QStringLiteral("primary"), 16);
    column->addWidget(m_competencesToggle, 0, Qt::AlignLeft);
    m_competencesBody = new QWidget(panel);
    auto *chips = new QVBoxLayout(m_competencesBody);
    chips->setContentsMargins(tokens.spacing.lg, 0, 0, 0);
    chips->setSpacing(tokens.spacing.xs);
    // Decided once for the whole list: the right to edit is needed, and positive ids for both the
    // class and the subject.
    const bool removable = m_controller.canEdit() && m_controller.classeId() > 0 && m_rowId > 0;
    for (const QString &competence : competences) {
        auto *line = new QHBoxLayout();
        line->addWidget(new StatusChip(competence, StatusChip::Tone::Primary, m_competencesBody), 0, Qt::AlignLeft);
        if (removable) {
            auto *remove = new QToolButton(m_competencesBody);
            remove->setObjectName(QStringLiteral("matiere_competence_remove"));
            remove->setCursor(Qt::PointingHandCursor);
            AppIcons::setButtonIcon(remove, QStringLiteral("close"), QStringLiteral("textMuted"), 12);
            connect(remove, &QToolButton::clicked, this, [this, competence]() {
                // These buttons are not disabled during a save, so the test is made at the moment
                // of the click.
                if (!m_controller.isSavingCompetences())
                    m_controller.removeCompetence(m_rowId, competence);
            });
            line->addWidget(remove);
        }
        line->addStretch(1);
        chips->addLayout(line);
    }
    column->addWidget(m_competencesBody);
    // The body takes its first state from the flag that the toggle inverts, so the first click
    // changes what is seen.
    m_competencesBody->setVisible(m_competencesOpen);
    connect(m_competencesToggle, &QToolButton::clicked, this, [this]() { setCompetencesOpen(!m_competencesOpen); });
    return panel;
}

// The flag is stored even when there is no body to show. The signal is sent on each call, also
// when the state stays the same, so a listener should not take it as proof of a change.
void MatiereClasseCard::setCompetencesOpen(bool open)
{
    m_competencesOpen = open;
    if (m_competencesBody)
        m_competencesBody->setVisible(open);
    Q_EMIT foldChanged();
}

// Builds the foldable settings: the order, saved with its own button, and the switch that leaves
// the subject out of the average. It runs only on a card that is not being edited, so m_ordre and
// m_ordreSave are set only there.
QWidget *MatiereClasseCard::buildSettings()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    m_settings = new QWidget(this);
    m_settings->setObjectName(QStringLiteral("matiere_settings"));
    auto *column = new QVBoxLayout(m_settings);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.xs);
    m_settingsToggle = new QToolButton(m_settings);
    m_settingsToggle->setObjectName(QStringLiteral("matiere_settings_toggle"));
    m_settingsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_settingsToggle->setText(t("classe_detail_matiere_settings"));
    m_settingsToggle->setCursor(Qt::PointingHandCursor);
    AppIcons::setButtonIcon(m_settingsToggle, QStringLiteral("sliders"), QStringLiteral("primary"), 16);
    column->addWidget(m_settingsToggle, 0, Qt::AlignLeft);

    m_settingsBody = new QFrame(m_settings);
    m_settingsBody->setObjectName(QStringLiteral("matiere_settings_body"));
    auto *body = new QVBoxLayout(m_settingsBody);
    body->setContentsMargins(tokens.spacing.md, tokens.spacing.sm, tokens.spacing.md, tokens.spacing.sm);
    auto *ordreRow = new QHBoxLayout();
    ordreRow->addWidget(AppIcons::label(QStringLiteral("list"), QStringLiteral("primary"), 16, m_settingsBody));
    ordreRow->addWidget(new QLabel(t("classe_detail_field_ordre"), m_settingsBody), 1);
    // A subject without an order starts at 0 in the field.
    m_ordre = new QLineEdit(QString::number(m_matiere.ordre.value_or(0)), m_settingsBody);
    m_ordre->setObjectName(QStringLiteral("matiere_ordre"));
    m_ordre->setAlignment(Qt::AlignCenter);
    m_ordre->setFixedWidth(64);
    ordreRow->addWidget(m_ordre);
    m_ordreSave = new QPushButton(t("classe_detail_ordre_save"), m_settingsBody);
    m_ordreSave->setObjectName(QStringLiteral("matiere_ordre_save"));
    m_ordreSave->setCursor(Qt::PointingHandCursor);
    ordreRow->addWidget(m_ordreSave);
    body->addLayout(ordreRow);
    connect(m_ordreSave, &QPushButton::clicked, this, [this]() {
        if (m_controller.classeId() > 0 && m_rowId > 0)
            m_controller.updateOrdre(m_rowId, m_ordre->text());
    });

    auto *excludeRow = new QHBoxLayout();
    auto *texts = new QVBoxLayout();
    texts->addWidget(new QLabel(t("classe_detail_exclude_moyenne"), m_settingsBody));
    texts->addWidget(matiereCardCaption(t("classe_detail_exclude_moyenne_hint"), QStringLiteral("matiere_hint"),
                                        m_settingsBody));
    excludeRow->addLayout(texts, 1);
    m_exclude = new QCheckBox(m_settingsBody);
    m_exclude->setObjectName(QStringLiteral("matiere_exclude"));
    m_exclude->setChecked(m_matiere.exclureMoyenne);
    excludeRow->addWidget(m_exclude);
    body->addLayout(excludeRow);
    // The switch shows the stored value: it moves once the subject is saved.
    connect(m_exclude, &QCheckBox::clicked, this, [this](bool checked) {
        // Qt has already flipped the box when clicked arrives. With false stored, checked is true:
        // the box goes back to false and the controller is asked for true. setChecked does not
        // emit clicked, so this does not call itself again.
        m_exclude->setChecked(m_matiere.exclureMoyenne);
        if (m_controller.classeId() > 0 && m_rowId > 0)
            m_controller.updateExclureMoyenne(m_rowId, checked);
    });
    column->addWidget(m_settingsBody);
    m_settingsBody->setVisible(m_settingsOpen);
    connect(m_settingsToggle, &QToolButton::clicked, this, [this]() { setSettingsOpen(!m_settingsOpen); });
    // The card may be built while its order is being saved, so the lock is set now. It must follow
    // the creation of both order widgets.
    refreshSaving();
    return m_settings;
}

// Works like setCompetencesOpen: the flag is kept and the signal sent even if the card has no
// settings.
void MatiereClasseCard::setSettingsOpen(bool open)
{
    m_settingsOpen = open;
    if (m_settingsBody)
        m_settingsBody->setVisible(open);
    Q_EMIT foldChanged();
}

// Locks the order field and its button while this subject's order is being saved. The state is
// asked for by row id, so the other cards stay usable.
void MatiereClasseCard::refreshSaving()
{
    // Both order widgets are created together in buildSettings, so testing one covers the other.
    if (!m_ordreSave)
        return;
    const bool saving = m_controller.isSavingOrdre(m_rowId);
    m_ordreSave->setEnabled(!saving);
    // Read-only instead of disabled, so the value being sent stays readable and can be selected.
    m_ordre->setReadOnly(saving);
}

// Builds the form that edits the controller's draft. Each field starts from the draft and writes
// back on each user change, so saveCoefficient needs nothing from the widgets, and a card rebuilt
// during editing picks up what was entered so far.
QWidget *MatiereClasseCard::buildEditPanel()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("matiere_edit"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.sm);
    // This reference only supplies the starting values. The handlers below ask the controller for
    // its draft again each time instead of keeping the reference.
    ClasseDetailController::CoefficientDraft &draft = m_controller.draft();

    column->addWidget(new QLabel(t("classe_detail_session_label"), panel));
    auto *session = new QComboBox(panel);
    session->setObjectName(QStringLiteral("matiere_edit_session"));
    // Each row shows a label and carries the code as its data; the code is what goes into the
    // draft.
    for (const QString &code : m_controller.sessions())
        session->addItem(ClasseDetailController::sessionLabel(code), code);
    // The draft's code is normalised before the search so that it can match the listed codes. An
    // unknown code gives -1, which leaves the box without a selection.
    session->setCurrentIndex(session->findData(SectionSessionCodes::normalize(draft.session)));
    column->addWidget(session);
    ClasseDetailController *controller = &m_controller;
    // activated fires for the user's choice only, so setting the index in code does not write to
    // the draft.
    connect(session, &QComboBox::activated, this, [controller, session](int) {
        controller->draft().session = session->currentData().toString();
    });
    if (m_controller.isLyceeClass()) {
        column->addWidget(new QLabel(t("classe_detail_option_label"), panel));
        auto *option = new QComboBox(panel);
        option->setObjectName(QStringLiteral("matiere_edit_option"));
        // The first row carries an empty code and stands for no option.
        option->addItem(ClasseDetailController::optionLabel({}), QString());
        for (const QString &code : ClasseDetailController::lyceeOptions())
            option->addItem(ClasseDetailController::optionLabel(code), code);
        // An option that is not in the list gives -1, raised here to 0, so the box falls back to
        // the first row. The draft keeps its value until the user picks a row.
        option->setCurrentIndex(std::max(0, option->findData(draft.option)));
        column->addWidget(option);
        connect(option, &QComboBox::activated, this, [controller, option](int) {
            controller->draft().option = option->currentData().toString();
        });
    }
    auto *fields = new QHBoxLayout();
    // The pointer to member names the draft field to read and write, so one helper serves the
    // single coefficient and the three special ones.
    auto coefField = [&](const QString &label, QString ClasseDetailController::CoefficientDraft::*member) {
        auto *box = new QVBoxLayout();
        box->addWidget(new QLabel(label, panel));
        auto *edit = new QLineEdit(draft.*member, panel);
        edit->setObjectName(QStringLiteral("matiere_edit_coef"));
        // Accepts 0 to 99: "12" can be typed, "100" cannot. The validator does not stop the field
        // from being emptied, and the draft then holds an empty string.
        edit->setValidator(new QIntValidator(0, 99, edit));
        // textEdited reports typing only, not text set by code.
        connect(edit, &QLineEdit::textEdited, this,
                [controller, member](const QString &text) { controller->draft().*member = text; });
        box->addWidget(edit);
        fields->addLayout(box, 1);
    };
    // Must agree with the badge in buildTop, which uses the same test to choose between three
    // coefficients and one.
    if (m_controller.isSpecialCoefClass()) {
        coefField(QStringLiteral("SS"), &ClasseDetailController::CoefficientDraft::ss);
        coefField(QStringLiteral("SE"), &ClasseDetailController::CoefficientDraft::se);
        coefField(QStringLiteral("SM"), &ClasseDetailController::CoefficientDraft::sm);
    } else {
        coefField(t("classe_detail_coef_generic"), &ClasseDetailController::CoefficientDraft::coefficient);
    }
    column->addLayout(fields);
    auto *actions = new QHBoxLayout();
    actions->addStretch(1);
    auto *cancel = new QPushButton(t("classe_api_cancel"), panel);
    cancel->setObjectName(QStringLiteral("matiere_edit_cancel"));
    auto *save = new QPushButton(t("classe_api_save"), panel);
    save->setObjectName(QStringLiteral("matiere_edit_save"));
    save->setIcon(AppIcons::icon(QStringLiteral("check"), Qt::white, 16));
    // Checked once, when the form is built; without a positive class id and row id there is no row
    // to save to.
    save->setEnabled(m_controller.classeId() >= 1 && m_rowId >= 1);
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addLayout(actions);
    // The controller is the receiver of both connections and the lambda captures nothing of the
    // card, so neither handler depends on the card's members.
    connect(cancel, &QPushButton::clicked, controller, &ClasseDetailController::cancelEditingCoefficient);
    connect(save, &QPushButton::clicked, controller, [controller]() { controller->saveCoefficient(); });
    return panel;
}

void MatiereClasseCard::applyStyle()
{
    // The rule for the edited card replaces the background and border of the first rule, while the
    // rounded corners still come from that one. Rules that start with the card's name also reach
    // widgets deep inside the folds and the form, so a new button or field takes on this look
    // without a name of its own.
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#matiere_card"),
                  QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.xl};"))
            .rule(QStringLiteral("#matiere_card[editing=\"true\"]"),
                  QStringLiteral("background:{primaryContainer};border:2px solid {primary};"))
            .rule(QStringLiteral("#matiere_tile"),
                  QStringLiteral("background:{primaryContainer};border-radius:{radius.md};border:none;"))
            .rule(QStringLiteral("#matiere_name"), QStringLiteral("font-weight:700;color:{textPrimary};border:none;"))
            .rule(QStringLiteral("#matiere_code, #matiere_hint"),
                  QStringLiteral("color:{textMuted};font-size:{type.caption};border:none;"))
            .rule(QStringLiteral("#matiere_coefficient"),
                  QStringLiteral("color:{primary};font-weight:700;background:{primaryContainer};border:none;"
                                 "border-radius:{radius.md};padding:{space.xs} {space.sm};"))
            .rule(QStringLiteral("#matiere_card QToolButton"),
                  QStringLiteral("border:none;background:transparent;color:{primary};font-weight:600;"))
            .rule(QStringLiteral("#matiere_settings_body"),
                  QStringLiteral("border:1px solid {border};border-radius:{radius.md};background:{surfaceMuted};"))
            .rule(QStringLiteral("#matiere_card QLabel"), QStringLiteral("border:none;background:transparent;"))
            .rule(QStringLiteral("#matiere_card QLineEdit, #matiere_card QComboBox"),
                  QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.sm};"
                                 "padding:{space.xs} {space.sm};color:{textPrimary};"))
            .rule(QStringLiteral("#matiere_ordre_save, #matiere_edit_cancel"),
                  QStringLiteral("border:none;color:{primary};font-weight:600;padding:{space.xs} {space.sm};"))
            .rule(QStringLiteral("#matiere_edit_save"),
                  QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                 "padding:{space.sm} {space.md};font-weight:700;"))
            .rule(QStringLiteral("#matiere_edit_save:disabled"), QStringLiteral("background:{primaryMuted};"))
            .build());
}

} // namespace app
