/*
 * Builds the parent, student and programme blocks of the form and keeps their inputs in step with
 * InscriptionApiController, from which the values are read. Edits by the user go through the
 * widgets' handlers into the controller; its change signals come back through the refresh
 * functions, which fill the widgets without writing back. labelled(), textField() and comboField()
 * register their widgets under a field name, and check(), showError() and validate() use the same
 * names. When the list of classes for the cycle is empty and nothing is loading, a deferred repair
 * reloads it, limited by a key so that it cannot repeat forever.
 */
#include "app/modules/inscriptions/views/inscription_infos_step.h"

#include "app/core/constants/inscription_form_palette.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/views/inscription_classe_items.h"
#include "app/modules/inscriptions/views/inscription_form_rules.h"
#include "app/modules/inscriptions/views/inscription_parent_section.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <QCoroTask>

namespace app {

namespace {

// Each name serves as both the text and the stored value of its entry, so selectedCycle() has to
// match one exactly, accents included, for refreshCycle() to find it.
const QStringList kCycles{QStringLiteral("Maternelle"), QStringLiteral("Primaire"), QStringLiteral("Collège"),
                          QStringLiteral("Lycée")};
// Must stay equal to the last entry of kCycles: the option row and its check compare the selected
// cycle with it.
const QString kLycee = QStringLiteral("Lycée");

// The result still holds ~name~ colour marks, so the callers pass it through
// InscriptionFormPalette::style() before use. A read-only field differs by its darker grey fill.
QString fieldStyle(const QColor &accent, bool readOnly)
{
    return QStringLiteral("QLineEdit, QComboBox { background: %1; border: 1px solid ~grey400~; border-radius: 12px;"
                          " padding: 8px 10px; font-size: 14px; color: ~grey800~; }"
                          " QLineEdit:focus, QComboBox:focus { border: 1.8px solid %2; }")
        .arg(readOnly ? QStringLiteral("~grey300~") : QStringLiteral("~grey100~"), accent.name());
}

// The layout is returned without an owner. The caller installs it with setLayout(), which also
// gives the two widgets their parent.
QBoxLayout *pair(QWidget *first, QWidget *second)
{
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    return row;
}

// In each pair the first string is the value, kept as item data, and the second is the text on
// screen; shown is compared with the value.
void fillCombo(QComboBox *combo, const QList<QPair<QString, QString>> &items, const QString &shown,
               const QString &hint)
{
    // Clearing, adding and selecting would each announce an index change; the refill stays silent.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->setPlaceholderText(hint);
    for (const auto &item : items)
        combo->addItem(item.second, item.first);
    // Index -1 makes the combo show the hint. That happens for an empty value and equally for one
    // that is not in the list, since findData() then returns -1.
    combo->setCurrentIndex(shown.isEmpty() ? -1 : combo->findData(shown));
}

} // namespace

// Returns a card without a parent, with a tinted header strip above the body. The layouts adopt
// the body widgets and the optional trailing one, so the caller must not delete them.
QWidget *InscriptionInfosStep::identityCard(const QString &icon, const QString &title, const QString &subtitle,
                                            const QList<QWidget *> &body, QWidget *trailing)
{
    const QColor accent = InscriptionFormRules::themeColor();
    auto *card = new QFrame();
    card->setObjectName(QStringLiteral("inscription_identity_card"));
    card->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QFrame#inscription_identity_card { background: white; border: 1px solid ~grey300~;"
                                       " border-radius: 14px; }")));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *strip = new QFrame(card);
    strip->setObjectName(QStringLiteral("inscription_identity_card_header"));
    // The strip repeats the card's 14 px radius on its upper corners; with square ones its tint
    // would stick out of the rounded border. Each arg() fills both places where its number stands.
    strip->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QFrame#inscription_identity_card_header { background: rgba(%1,%2,%3,0.06);"
                                        " border: none; border-bottom: 1px solid rgba(%1,%2,%3,0.15);"
                                        " border-top-left-radius: 14px; border-top-right-radius: 14px; }")
                             .arg(accent.red())
                             .arg(accent.green())
                             .arg(accent.blue())));
    auto *head = new QHBoxLayout(strip);
    head->setContentsMargins(14, 10, 14, 10);
    head->setSpacing(10);
    auto *tile = new QLabel(strip);
    tile->setFixedSize(34, 34);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(icon, accent, 18));
    tile->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("background: rgba(%1,%2,%3,0.12); border-radius: 10px;")
                            .arg(accent.red())
                            .arg(accent.green())
                            .arg(accent.blue())));
    head->addWidget(tile);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, strip);
    titleLabel->setObjectName(QStringLiteral("inscription_identity_card_title"));
    titleLabel->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("font-size: 14px; font-weight: 700; color: ~grey900~; background: transparent;")));
    texts->addWidget(titleLabel);
    auto *subtitleLabel = new QLabel(subtitle, strip);
    subtitleLabel->setObjectName(QStringLiteral("inscription_identity_card_subtitle"));
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("font-size: 11px; color: ~grey600~; background: transparent;")));
    // The label is created even for an empty subtitle, so that buildEleveSection() can find it by
    // name and refreshMatricule() can fill it later.
    subtitleLabel->setVisible(!subtitle.isEmpty());
    texts->addWidget(subtitleLabel);
    head->addLayout(texts, 1);
    if (trailing)
        head->addWidget(trailing);
    column->addWidget(strip);
    auto *bodyBox = new QWidget(card);
    auto *bodyLayout = new QVBoxLayout(bodyBox);
    bodyLayout->setContentsMargins(14, 14, 14, 14);
    bodyLayout->setSpacing(0);
    for (QWidget *w : body)
        bodyLayout->addWidget(w);
    column->addWidget(bodyBox);
    return card;
}

// The controller must exist at this point, because buildEleveSection() reads its text controllers
// without a test. The sections are built before the first refresh, as the refresh functions look
// up widgets that only the builders register.
InscriptionInfosStep::InscriptionInfosStep(InscriptionApiController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("inscription_infos_step"));
    m_parentSection = new InscriptionParentSection(controller, this);
    m_eleveSection = buildEleveSection();
    m_programmeSection = buildProgrammeSection();

    m_outer = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(12);
    m_outer->addWidget(m_parentSection, 0, Qt::AlignTop);
    m_right = new QWidget(this);
    m_rightColumn = new QVBoxLayout(m_right);
    m_rightColumn->setContentsMargins(0, 0, 0, 0);
    m_rightColumn->setSpacing(12);
    m_rightColumn->addWidget(m_eleveSection);
    m_rightColumn->addWidget(m_programmeSection);
    m_outer->addWidget(m_right, 1, Qt::AlignTop);
    arrange();

    InscriptionApiController *c = controller;
    connect(c, &InscriptionApiController::isMatriculeManuelChanged, this, &InscriptionInfosStep::refreshMatricule);
    connect(c, &InscriptionApiController::isEditModeChanged, this, &InscriptionInfosStep::refreshReinscriptionLine);
    connect(c, &InscriptionApiController::forceAsReinscriptionChanged, this,
            &InscriptionInfosStep::refreshReinscriptionLine);
    connect(c, &InscriptionApiController::selectedEleveIdChanged, this, &InscriptionInfosStep::refreshReinscriptionLine);
    connect(c, &InscriptionApiController::selectedGenreChanged, this, &InscriptionInfosStep::refreshGenre);
    // The cycle decides more than its own combo: the option row exists only for one cycle, and the
    // list of classes and its hint depend on it as well.
    connect(c, &InscriptionApiController::selectedCycleChanged, this, [this]() {
        refreshCycle();
        refreshOptionRow();
        refreshClasses();
    });
    connect(c, &InscriptionApiController::selectedOptionChanged, this, &InscriptionInfosStep::refreshOptionRow);
    connect(c, &InscriptionApiController::filteredClassesChanged, this, &InscriptionInfosStep::refreshClasses);
    connect(c, &InscriptionApiController::classesChanged, this, &InscriptionInfosStep::refreshClasses);
    // The revision is part of the repair key, so fresh form data allows one more repair for a
    // cycle already tried.
    connect(c, &InscriptionApiController::formDataChanged, this, [this]() {
        // The repair's own reload does not count as new form data.
        if (!m_repairRunning)
            ++m_listsRevision;
        refreshClasses();
        refreshAnnee();
    });
    connect(c, &InscriptionApiController::isLoadingFormDataChanged, this, &InscriptionInfosStep::refreshClasses);
    connect(c, &InscriptionApiController::selectedClasseIdChanged, this, &InscriptionInfosStep::refreshClasses);
    connect(c, &InscriptionApiController::groupesChanged, this, &InscriptionInfosStep::refreshGroupes);
    connect(c, &InscriptionApiController::selectedGroupeIdChanged, this, &InscriptionInfosStep::refreshGroupes);

    // The signals announce only later changes, so whatever the controller already holds is read
    // once here.
    refreshMatricule();
    refreshReinscriptionLine();
    refreshGenre();
    refreshCycle();
    refreshOptionRow();
    refreshClasses();
    refreshGroupes();
    refreshAnnee();
}

// Stacks label, input and a hidden error line, and takes over the input. The error line is stored
// in m_errors under name, which has to be the name check() knows or no message will ever reach it.
QWidget *InscriptionInfosStep::labelled(const QString &name, const char *labelKey, QWidget *input)
{
    auto *box = new QWidget();
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new QLabel(t(labelKey), box);
    label->setObjectName(QStringLiteral("inscription_field_label_") + name);
    label->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("font-size: 14px; color: ~grey600~;")));
    column->addWidget(label);
    input->setParent(box);
    column->addWidget(input);
    auto *error = new QLabel(box);
    error->setObjectName(QStringLiteral("inscription_field_error_") + name);
    error->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("color: ~redLight~; font-size: 12px;")));
    error->setWordWrap(true);
    error->hide();
    column->addWidget(error);
    m_errors.insert(name, error);
    return box;
}

// text may be null for a field that only displays. required adds nothing but the red star; whether
// a value is demanded is decided in check().
QLineEdit *InscriptionInfosStep::textField(const QString &name, const char *labelKey, const QString &icon,
                                           TextController *text, bool required, bool readOnly)
{
    auto *edit = new QLineEdit();
    edit->setObjectName(QStringLiteral("inscription_field_") + name);
    edit->setStyleSheet(InscriptionFormPalette::style(fieldStyle(InscriptionFormRules::themeColor(), readOnly)));
    edit->addAction(AppIcons::icon(icon, InscriptionFormRules::themeColor(), 20), QLineEdit::LeadingPosition);
    if (required)
        edit->addAction(AppIcons::icon(QStringLiteral("star"), InscriptionFormPalette::color(QStringLiteral("red")), 10),
                        QLineEdit::TrailingPosition);
    edit->setReadOnly(readOnly);
    if (text) {
        edit->setText(text->text());
        // textEdited comes from typing only, so a text set by the program does not mark the field
        // as touched. The value goes to the controller first, because touched() runs check(),
        // which reads it there.
        connect(edit, &QLineEdit::textEdited, text, [this, text, name](const QString &value) {
            text->setText(value);
            touched(name);
        });
        // The comparison protects the cursor. When the user's own "Al" comes back from the
        // controller the texts are equal and nothing happens, whereas setText() would move the
        // cursor to the end in the middle of typing.
        connect(text, &TextController::textChanged, edit, [edit](const QString &value) {
            if (edit->text() != value)
                edit->setText(value);
        });
    }
    m_fields.insert(name, edit);
    return edit;
}

QComboBox *InscriptionInfosStep::comboField(const QString &name)
{
    auto *combo = new QComboBox();
    combo->setObjectName(QStringLiteral("inscription_combo_") + name);
    combo->setStyleSheet(InscriptionFormPalette::style(fieldStyle(InscriptionFormRules::themeColor(), false)));
    // The width follows a minimum of four characters rather than the longest entry, so a long
    // class name does not widen the column.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(4);
    m_combos.insert(name, combo);
    return combo;
}

QWidget *InscriptionInfosStep::buildEleveSection()
{
    InscriptionApiController *c = m_controller;
    QList<QWidget *> body;

    // The number field has its own box so that it can be hidden as a whole. The gap of 14 px below
    // is part of the box and goes with it.
    m_matriculeBlock = new QWidget();
    auto *matriculeColumn = new QVBoxLayout(m_matriculeBlock);
    matriculeColumn->setContentsMargins(0, 0, 0, 14);
    matriculeColumn->addWidget(labelled(QStringLiteral("matricule"), "inscription_form_matricule_label",
                                        textField(QStringLiteral("matricule"), "inscription_form_matricule_label",
                                                  QStringLiteral("hash"), c->matriculeController(), true)));
    body << m_matriculeBlock;

    auto *names = new QWidget();
    names->setLayout(pair(labelled(QStringLiteral("prenom"), "inscription_form_eleve_firstname",
                                   textField(QStringLiteral("prenom"), "inscription_form_eleve_firstname",
                                             QStringLiteral("user"), c->elevePrenomController(), true)),
                          labelled(QStringLiteral("nom"), "inscription_form_eleve_lastname",
                                   textField(QStringLiteral("nom"), "inscription_form_eleve_lastname",
                                             QStringLiteral("user"), c->eleveNomController(), true))));
    body << names;

    QComboBox *genre = comboField(QStringLiteral("genre"));
    // The stored values stay the same French words in every language of the interface; only the
    // texts are translated. refreshGenre() looks the selection up by these values.
    genre->addItem(t("inscription_form_gender_male"), QStringLiteral("Masculin"));
    genre->addItem(t("inscription_form_gender_female"), QStringLiteral("Féminin"));
    connect(genre, &QComboBox::activated, this, [this, genre]() {
        if (m_controller)
            m_controller->setSelectedGenre(genre->currentData().toString());
        touched(QStringLiteral("genre"));
    });
    auto *genreBox = labelled(QStringLiteral("genre"), "inscription_form_gender", genre);
    genreBox->setContentsMargins(0, 14, 0, 0);
    body << genreBox;

    // Holds the switch and the notice in the same place. refreshReinscriptionLine() shows one and
    // hides the other.
    auto *line = new QWidget();
    auto *lineColumn = new QVBoxLayout(line);
    lineColumn->setContentsMargins(0, 14, 0, 0);
    m_switchRow = new QWidget(line);
    auto *switchLayout = new QHBoxLayout(m_switchRow);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    auto *switchTexts = new QVBoxLayout();
    auto *switchTitle = new QLabel(t("inscription_form_force_reinscription"), m_switchRow);
    switchTitle->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
    auto *switchHint = new QLabel(t("inscription_form_force_reinscription_hint"), m_switchRow);
    switchHint->setWordWrap(true);
    switchHint->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("font-size: 12px; color: ~grey600~;")));
    switchTexts->addWidget(switchTitle);
    switchTexts->addWidget(switchHint);
    auto *replay = new QLabel(m_switchRow);
    replay->setObjectName(QStringLiteral("inscription_reinscription_icon"));
    switchLayout->addWidget(replay);
    switchLayout->addLayout(switchTexts, 1);
    m_switch = new QCheckBox(m_switchRow);
    m_switch->setObjectName(QStringLiteral("inscription_reinscription_switch"));
    // toggled also fires when the program sets the box, unlike the combos' activated. m_filling
    // tells the two apart, so a refresh does not write its own value back.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        if (m_controller && !m_filling)
            m_controller->setForceAsReinscription(on);
    });
    switchLayout->addWidget(m_switch);
    lineColumn->addWidget(m_switchRow);
    m_notice = new QFrame(line);
    m_notice->setObjectName(QStringLiteral("inscription_reinscription_notice"));
    m_notice->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QFrame#inscription_reinscription_notice { background: ~purpleFill~;"
                                           " border: 1px solid ~purpleBorder~; border-radius: 12px; }")));
    auto *noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(12, 10, 12, 10);
    auto *noticeIcon = new QLabel(m_notice);
    noticeIcon->setPixmap(AppIcons::pixmap(QStringLiteral("refresh"), InscriptionFormPalette::color(QStringLiteral("purpleDark")), 20));
    noticeRow->addWidget(noticeIcon);
    auto *noticeText = new QLabel(t("inscription_form_reinscription_auto"), m_notice);
    noticeText->setWordWrap(true);
    noticeText->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("font-size: 13px; font-weight: 600; color: ~purpleDark~; background: transparent;")));
    noticeRow->addWidget(noticeText, 1);
    lineColumn->addWidget(m_notice);
    body << line;

    auto *card = identityCard(QStringLiteral("user"), t("inscription_form_eleve_info"), QString(), body);
    m_eleveSubtitle = card->findChild<QLabel *>(QStringLiteral("inscription_identity_card_subtitle"));
    // The card's rule is tied to its object name, so the selector has to change together with the
    // name, or the white background and the border would be lost. The header strip carries a style
    // sheet of its own and is not concerned.
    card->setObjectName(QStringLiteral("inscription_eleve_section"));
    card->setStyleSheet(card->styleSheet().replace(QStringLiteral("#inscription_identity_card"),
                                                   QStringLiteral("#inscription_eleve_section")));
    return card;
}

QWidget *InscriptionInfosStep::buildProgrammeSection()
{
    QList<QWidget *> body;
    QComboBox *cycle = comboField(QStringLiteral("cycle"));
    for (const QString &name : kCycles)
        cycle->addItem(name, name);
    connect(cycle, &QComboBox::activated, this, [this, cycle]() {
        if (!m_controller)
            return;
        const QString chosen = cycle->currentData().toString();
        touched(QStringLiteral("cycle"));
        // Picking the cycle already selected ends here, which keeps the option and class chosen
        // under it.
        if (chosen == m_controller->selectedCycle())
            return;
        // Option and class were chosen for the former cycle, so both are cleared once the new one
        // is set. Going from "Lycée" to "Primaire" also hides the option row, through the change
        // signal.
        m_controller->setSelectedCycle(chosen);
        m_controller->setSelectedOption(std::nullopt);
        m_controller->setSelectedClasseId(std::nullopt);
    });
    QComboBox *classe = comboField(QStringLiteral("classe"));
    connect(classe, &QComboBox::activated, this, [this, classe]() {
        if (!m_controller || classe->count() == 0)
            return;
        touched(QStringLiteral("classe"));
        m_controller->setSelectedClasseId(classe->currentData().toString());
    });
    auto *first = new QWidget();
    first->setLayout(pair(labelled(QStringLiteral("cycle"), "inscription_form_cycle", cycle),
                          labelled(QStringLiteral("classe"), "inscription_form_classe", classe)));
    body << first;

    QComboBox *option = comboField(QStringLiteral("option"));
    // The codes SS, SE and SM are what the controller receives and what refreshOptionRow()
    // searches for; the visible texts depend on the language.
    option->addItem(t("inscription_form_option_ss"), QStringLiteral("SS"));
    option->addItem(t("inscription_form_option_se"), QStringLiteral("SE"));
    option->addItem(t("inscription_form_option_sm"), QStringLiteral("SM"));
    connect(option, &QComboBox::activated, this, [this, option]() {
        if (!m_controller)
            return;
        touched(QStringLiteral("option"));
        m_controller->setSelectedOption(option->currentData().toString());
        // The class is chosen again after the option.
        m_controller->setSelectedClasseId(std::nullopt);
    });
    QComboBox *groupe = comboField(QStringLiteral("groupe"));
    connect(groupe, &QComboBox::activated, this, [this, groupe]() {
        if (!m_controller || groupe->count() == 0)
            return;
        touched(QStringLiteral("groupe"));
        m_controller->setSelectedGroupeId(groupe->currentData().toString());
    });
    // Option and group share a row with equal stretch. When the option box is hidden the group
    // takes the full width.
    auto *second = new QWidget();
    auto *secondRow = new QHBoxLayout(second);
    secondRow->setContentsMargins(0, 14, 0, 0);
    secondRow->setSpacing(12);
    m_optionBox = labelled(QStringLiteral("option"), "inscription_form_option", option);
    secondRow->addWidget(m_optionBox, 1);
    secondRow->addWidget(labelled(QStringLiteral("groupe"), "inscription_form_groupe", groupe), 1);
    body << second;

    // The year has no text controller and cannot be edited: refreshAnnee() writes it, and
    // validate() does not look at it.
    QLineEdit *annee = textField(QStringLiteral("annee"), "inscription_form_annee", QStringLiteral("calendar"), nullptr,
                                 false, true);
    auto *anneeBox = labelled(QStringLiteral("annee"), "inscription_form_annee", annee);
    anneeBox->setContentsMargins(0, 14, 0, 0);
    body << anneeBox;

    auto *card = identityCard(QStringLiteral("school"), t("inscription_form_programme_title"), QString(), body);
    card->setObjectName(QStringLiteral("inscription_programme_section"));
    card->setStyleSheet(card->styleSheet().replace(QStringLiteral("#inscription_identity_card"),
                                                   QStringLiteral("#inscription_programme_section")));
    return card;
}

void InscriptionInfosStep::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Chooses between a row and a stack from the step's own width, not the window's. In a row the
// parent section is held at 380 px and the right column takes the rest.
void InscriptionInfosStep::arrange()
{
    const bool row = width() >= kRowLayoutMinWidth;
    // Ends early when both the flag and the layout's real direction already match, so the many
    // resize events within one arrangement do not set up the layout again.
    if (row == m_rowLayout && m_outer->direction() == (row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    m_rowLayout = row;
    m_outer->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_outer->setSpacing(row ? 14 : 12);
    m_rightColumn->setSpacing(row ? 14 : 12);
    if (row)
        m_parentSection->setFixedWidth(380);
    else {
        // setFixedWidth() sets the minimum and the maximum alike, so both must be released here;
        // otherwise the parent section would stay 380 px wide in the stack.
        m_parentSection->setMinimumWidth(0);
        m_parentSection->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

// Shows the number field only when the number is entered by hand, and changes the hint under the
// card's title to match. Without a controller it counts as automatic.
void InscriptionInfosStep::refreshMatricule()
{
    const bool manual = m_controller && m_controller->isMatriculeManuel();
    m_matriculeBlock->setVisible(manual);
    if (m_eleveSubtitle) {
        m_eleveSubtitle->setText(t(manual ? "inscription_form_matricule_manual_hint"
                                          : "inscription_form_matricule_auto_hint"));
        // identityCard() hid this label because its text was empty then.
        m_eleveSubtitle->show();
    }
}

void InscriptionInfosStep::refreshReinscriptionLine()
{
    if (!m_controller)
        return;
    const std::optional<QString> &eleveId = m_controller->selectedEleveId();
    // The notice replaces the switch when a student is selected outside edit mode. In edit mode,
    // or with a missing or empty id, the switch is offered.
    const bool notice = !m_controller->isEditMode() && eleveId && !eleveId->isEmpty();
    m_notice->setVisible(notice);
    m_switchRow->setVisible(!notice);
    const bool on = m_controller->forceAsReinscription();
    // setChecked() emits toggled when the state changes; the flag keeps that from going back to
    // the controller as if the user had clicked.
    m_filling = true;
    m_switch->setChecked(on);
    m_filling = false;
    if (auto *icon = m_switchRow->findChild<QLabel *>(QStringLiteral("inscription_reinscription_icon")))
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("refresh"), on ? InscriptionFormPalette::color(QStringLiteral("deepPurple")) : QColor(Qt::gray), 22));
}

void InscriptionInfosStep::refreshGenre()
{
    QComboBox *genre = m_combos.value(QStringLiteral("genre"));
    const QSignalBlocker block(genre);
    genre->setCurrentIndex(m_controller ? genre->findData(m_controller->selectedGenre()) : -1);
}

void InscriptionInfosStep::refreshCycle()
{
    QComboBox *cycle = m_combos.value(QStringLiteral("cycle"));
    const QSignalBlocker block(cycle);
    cycle->setCurrentIndex(m_controller ? cycle->findData(m_controller->selectedCycle()) : -1);
}

void InscriptionInfosStep::refreshOptionRow()
{
    if (!m_controller)
        return;
    const bool lycee = m_controller->selectedCycle() == kLycee;
    m_optionBox->setVisible(lycee);
    // The error line is hidden itself and not just its box, since fieldError() looks at the
    // label's own hidden flag and would go on reporting the old message.
    if (!lycee)
        m_errors.value(QStringLiteral("option"))->hide();
    QComboBox *option = m_combos.value(QStringLiteral("option"));
    const QSignalBlocker block(option);
    const std::optional<QString> &chosen = m_controller->selectedOption();
    option->setCurrentIndex(chosen ? option->findData(*chosen) : -1);
}

// Several signals lead here, often for one and the same change, so it must stand being called
// repeatedly. It updates the combo, remembers the class shown and, if there is nothing to choose
// from, asks for a repair.
void InscriptionInfosStep::refreshClasses()
{
    if (!m_controller)
        return;
    const InscriptionClasseItems::Items items = InscriptionClasseItems::classes(
        m_controller->filteredClasses(), m_controller->classes(), m_controller->selectedClasseId(),
        m_controller->isLoadingFormData(), m_controller->selectedCycle());
    QComboBox *classe = m_combos.value(QStringLiteral("classe"));
    // Refills only when the list's identity or its hint has changed; the combo's placeholder
    // serves as the record of the hint last used.
    if (items.identity != m_classeIdentity || classe->placeholderText() != AppTranslations::tr(items.hintKey)) {
        m_classeIdentity = items.identity;
        fillCombo(classe, items.items, items.shownValue, AppTranslations::tr(items.hintKey));
    }
    // Kept for check(), which accepts a class that is shown even when the controller holds no
    // selected id.
    m_classeShown = items.shownValue;
    classe->setEnabled(!items.loading);
    if (m_controller->filteredClasses().isEmpty() && !m_controller->isLoadingFormData())
        scheduleClasseRepair();
}

// Several requests in one turn of the event loop lead to a single run, and none is queued while a
// reload is under way.
void InscriptionInfosStep::scheduleClasseRepair()
{
    if (m_repairScheduled || m_repairRunning)
        return;
    m_repairScheduled = true;
    // Refreshes run inside the controller's signals, so the reload waits until that code has
    // returned. With this as context the call is dropped if the step is destroyed first.
    QTimer::singleShot(0, this, &InscriptionInfosStep::runClasseRepair);
}

void InscriptionInfosStep::runClasseRepair()
{
    // Lowered before the tests below, so a run that ends early does not block later requests.
    m_repairScheduled = false;
    InscriptionApiController *c = m_controller;
    // Checked again because the classes may have arrived, or a load may have begun, since the run
    // was queued.
    if (!c || !c->filteredClasses().isEmpty() || c->isLoadingFormData())
        return;
    // Once per cycle and state of the lists: a reload that finds nothing
    // announces the lists again and would otherwise ask once more, forever.
    QStringList ids;
    for (const QVariantMap &entry : c->classes())
        ids << entry.value(QStringLiteral("id")).toString();
    // Cycle "Collège", revision 2 and classes 4 and 7 give "Collège#2#4,7". Another cycle, new
    // form data or a different set of ids makes a new key and so allows one more attempt.
    const QString key = c->selectedCycle() + QLatin1Char('#') + QString::number(m_listsRevision) + QLatin1Char('#')
        + ids.join(QLatin1Char(','));
    if (key == m_repairedFor)
        return;
    // Remembered before the reload starts, so a reload that brings nothing is not repeated for the
    // same state either.
    m_repairedFor = key;
    ++m_repairs;
    // Raised before the reload is created: a QCoro task starts running at once and may announce
    // formDataChanged before this function goes on. That must not raise the revision, or the key
    // would differ each time.
    m_repairRunning = true;
    QPointer<InscriptionInfosStep> self(this);
    // With no classes at all the whole form data is loaded again; if there are some, but none for
    // this cycle, only the cycle's classes are.
    QCoro::Task<void> reload = c->classes().isEmpty() ? c->loadFormData(true)
                                                      : c->loadClassesByCycle(c->selectedCycle());
    QCoro::connect(std::move(reload), this, [self]() {
        if (!self)
            return;
        // Lowered first, so that refreshClasses() can queue another repair. If the full reload
        // brought classes 4 and 7 but still none for the cycle, the key goes from "Collège#2#" to
        // "Collège#2#4,7" and the load by cycle gets its turn; after that the key repeats and it
        // ends.
        self->m_repairRunning = false;
        self->refreshClasses();
    });
}

// Refills the combo at each call, unlike refreshClasses(). A selected group is shown again through
// shownValue.
void InscriptionInfosStep::refreshGroupes()
{
    if (!m_controller)
        return;
    const InscriptionClasseItems::Items items =
        InscriptionClasseItems::groupes(m_controller->groupes(), m_controller->selectedGroupeId());
    QComboBox *groupe = m_combos.value(QStringLiteral("groupe"));
    fillCombo(groupe, items.items, items.shownValue, AppTranslations::tr(items.hintKey));
}

// Missing form data, a missing year and an empty one all end in the same "undefined" text, so the
// field is not left blank.
void InscriptionInfosStep::refreshAnnee()
{
    QString annee;
    if (m_controller && m_controller->formData() && m_controller->formData()->annee)
        annee = *m_controller->formData()->annee;
    m_fields.value(QStringLiteral("annee"))->setText(annee.isEmpty() ? t("inscription_form_annee_undefined") : annee);
}

// Returns the message to show, or an empty string when the field is in order. Values are read from
// the controller, not from the widgets. An unknown name, or no controller, also gives an empty
// string and so counts as valid.
QString InscriptionInfosStep::check(const QString &name) const
{
    if (!m_controller)
        return QString();
    const InscriptionApiController &c = *m_controller;
    // A missing text controller counts as an empty field.
    const auto empty = [](TextController *text) { return !text || text->text().isEmpty(); };
    if (name == QLatin1String("matricule"))
        return c.isMatriculeManuel() && empty(c.matriculeController()) ? t("inscription_form_field_required") : QString();
    if (name == QLatin1String("prenom"))
        return empty(c.elevePrenomController()) ? t("inscription_form_field_required") : QString();
    if (name == QLatin1String("nom"))
        return empty(c.eleveNomController()) ? t("inscription_form_field_required") : QString();
    if (name == QLatin1String("genre"))
        return c.selectedGenre().isEmpty() ? t("inscription_form_gender_required") : QString();
    if (name == QLatin1String("cycle"))
        return c.selectedCycle().isEmpty() ? t("inscription_form_cycle_required") : QString();
    if (name == QLatin1String("classe")) {
        const bool chosen = c.selectedClasseId() && !c.selectedClasseId()->isEmpty();
        // A class on display is enough: an empty selectedClasseId() passes as long as
        // refreshClasses() found a value to show.
        return chosen || !m_classeShown.isEmpty() ? QString() : t("inscription_form_classe_required");
    }
    if (name == QLatin1String("groupe")) {
        const bool chosen = c.selectedGroupeId() && !c.selectedGroupeId()->isEmpty();
        return chosen ? QString() : t("inscription_form_groupe_required");
    }
    if (name == QLatin1String("option")) {
        // Outside this cycle the option row is hidden, so an error there would block the form over
        // a field the user cannot see.
        if (c.selectedCycle() != kLycee)
            return QString();
        const bool chosen = c.selectedOption() && !c.selectedOption()->isEmpty();
        return chosen ? QString() : t("inscription_form_option_required");
    }
    return QString();
}

// An empty message hides the line, so the same call both raises and clears an error. Names without
// an error line are ignored.
void InscriptionInfosStep::showError(const QString &name, const QString &message)
{
    QLabel *label = m_errors.value(name);
    if (!label)
        return;
    label->setText(message);
    label->setVisible(!message.isEmpty());
}

void InscriptionInfosStep::touched(const QString &name)
{
    // Fields check themselves once the user has worked in them.
    m_touched.insert(name, true);
    showError(name, check(name));
}

QString InscriptionInfosStep::fieldError(const QString &name) const
{
    const QLabel *label = m_errors.value(name);
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the whole step is off screen, and the error would seem to be gone.
    return label && !label->isHidden() ? label->text() : QString();
}

// Goes through all the fields without stopping at the first failure, so the user sees every
// message at once: with the first name and the group missing, both lines appear and the result is
// false. Fields that do not apply, such as an automatic number, return no message from check() and
// do not count against the form.
bool InscriptionInfosStep::validate()
{
    bool valid = m_parentSection->validate();
    for (const QString &name : {QStringLiteral("matricule"), QStringLiteral("prenom"), QStringLiteral("nom"),
                                QStringLiteral("genre"), QStringLiteral("cycle"), QStringLiteral("classe"),
                                QStringLiteral("groupe"), QStringLiteral("option")}) {
        const QString message = check(name);
        showError(name, message);
        valid = valid && message.isEmpty();
    }
    return valid;
}

} // namespace app
