/*
 * Shows the competences of one subject in a dialog and lets them be added or removed one by one,
 * and builds the subject header shared with the text editing dialog. Additions go through
 * tryAppend and removals through the buttons made in refresh, both to the detail controller. The
 * panel does not change its list itself: the controller's matieresChanged and savingChanged
 * signals call refresh, which rebuilds the rows from the controller's data. The row id computed at
 * construction ties the panel to its subject across reloads.
 */
#include "app/modules/classes/widgets/competences_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/classes/controllers/classe_detail_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/status_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

// The block is a snapshot with no connection to the controller. It belongs to the given parent,
// and its look comes from the style sheet of the panel that holds it.
QWidget *buildCompetenceContext(const MatiereClasse &matiere, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("competence_context"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    // A subject that is missing or has a blank name gets the fallback text. Trimming serves the
    // test only; a real name is shown as stored.
    const QString nom = matiere.matiere && !matiere.matiere->nom.trimmed().isEmpty() ? matiere.matiere->nom
                                                                                      : t("classe_detail_unknown_subject");
    auto *name = new QLabel(nom, block);
    name->setObjectName(QStringLiteral("competence_context_name"));
    name->setWordWrap(true);
    column->addWidget(name);
    auto *chips = new QHBoxLayout();
    // The session chip is shown even without a session, with the label given for an empty code;
    // the option chip below is left out when blank.
    chips->addWidget(new StatusChip(ClasseDetailController::sessionLabel(matiere.session.value_or(QString())),
                                    StatusChip::Tone::Primary, block));
    const QString option = matiere.optionLycee.value_or(QString()).trimmed();
    if (!option.isEmpty())
        chips->addWidget(new StatusChip(ClasseDetailController::optionLabel(option), StatusChip::Tone::Warning, block));
    chips->addStretch(1);
    column->addLayout(chips);
    auto *note = new QLabel(t("classe_detail_competences_bound_to_session"), block);
    note->setObjectName(QStringLiteral("competence_context_note"));
    note->setWordWrap(true);
    column->addWidget(note);
    return block;
}

// m_rowId is computed from m_matiere because the parameter has already been moved from. This
// relies on m_matiere being declared before m_rowId in the class, since members are initialised in
// declaration order.
CompetencesPanel::CompetencesPanel(ClasseDetailController &controller, MatiereClasse matiere, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_matiere(std::move(matiere))
    , m_rowId(ClasseDetailController::positiveId(m_matiere.id))
{
    setObjectName(QStringLiteral("competences_panel"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.md);
    auto *heading = new QHBoxLayout();
    heading->addWidget(AppIcons::label(QStringLiteral("brain"), QStringLiteral("primary"), 22, this));
    auto *title = new QLabel(t("classe_detail_competences_one_by_one_title"), this);
    title->setObjectName(QStringLiteral("competences_title"));
    heading->addWidget(title, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("competences_close"));
    close->setToolTip(t("classe_detail_close"));
    AppIcons::setButtonIcon(close, QStringLiteral("close"), QStringLiteral("textMuted"), 18);
    heading->addWidget(close);
    column->addLayout(heading);
    column->addWidget(buildCompetenceContext(m_matiere, this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("competences_list"));
    // The height is fixed, so a long list scrolls instead of stretching the dialog.
    scroll->setFixedHeight(200);
    scroll->setWidgetResizable(true);
    // The rows have a container of their own, so refresh can empty its layout without touching the
    // heading or the field.
    m_list = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setSpacing(tokens.spacing.xs);
    scroll->setWidget(m_list);
    column->addWidget(scroll);

    column->addWidget(new QLabel(t("classe_detail_competence_field_label"), this));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("competences_field"));
    m_field->setPlaceholderText(t("classe_detail_competence_field_hint"));
    column->addWidget(m_field);
    m_add = new QPushButton(t("classe_detail_add_one_competence"), this);
    m_add->setObjectName(QStringLiteral("competences_add"));
    m_add->setIcon(AppIcons::icon(QStringLiteral("plus"), Qt::white, 16));
    m_add->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_add);

    connect(close, &QToolButton::clicked, this, [this]() { closeAppDialog(this); });
    connect(m_add, &QPushButton::clicked, this, &CompetencesPanel::tryAppend);
    connect(m_field, &QLineEdit::returnPressed, this, &CompetencesPanel::tryAppend);
    connect(&controller, &ClasseDetailController::matieresChanged, this, &CompetencesPanel::refresh);
    connect(&controller, &ClasseDetailController::savingChanged, this, &CompetencesPanel::refresh);
    // Fills the list for the first time; it needs m_listLayout and m_add, so it comes after both
    // are created.
    refresh();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Sends the field's text as typed, for the button and for the Enter key alike.
void CompetencesPanel::tryAppend()
{
    // Enter in the field still arrives here while the button is disabled, so the running save is
    // tested again.
    if (m_controller.isSavingCompetences())
        return;
    QPointer<CompetencesPanel> self(this);
    QCoro::connect(m_controller.appendCompetence(m_rowId, m_field->text()), this, [self](bool added) {
        // A refused or failed addition leaves the text in the field. The pointer is null if the
        // panel was destroyed while the request was running.
        if (!self || !added)
            return;
        self->m_field->clear();
        self->m_field->setFocus();
    });
}

// Rebuilds all rows instead of updating them, so it can run after any signal and in any number.
// The new content depends only on the controller's state and the copy taken at opening.
void CompetencesPanel::refresh()
{
    // The live subject: the controller's copy once it was reloaded.
    QStringList competences = m_matiere.competences.value_or(QStringList());
    // Rows are matched by numeric id. When no row matches, for example because the list is empty,
    // the copy taken at opening is shown.
    for (const MatiereClasse &row : m_controller.matieres())
        if (ClasseDetailController::positiveId(row.id) == m_rowId)
            competences = row.competences.value_or(QStringList());
    // takeAt hands the item over to the caller, so the item is deleted here and its widget
    // separately. The closing stretch has no widget, hence the test.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const bool saving = m_controller.isSavingCompetences();
    if (competences.isEmpty()) {
        auto *none = new QLabel(t("classe_detail_no_competences_yet"), m_list);
        none->setAlignment(Qt::AlignCenter);
        m_listLayout->addWidget(none);
    }
    for (const QString &competence : competences) {
        auto *line = new QWidget(m_list);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new StatusChip(competence, StatusChip::Tone::Primary, line));
        if (m_controller.canEdit()) {
            auto *remove = new QToolButton(line);
            remove->setObjectName(QStringLiteral("competences_remove"));
            remove->setEnabled(!saving);
            AppIcons::setButtonIcon(remove, QStringLiteral("close"), QStringLiteral("textMuted"), 12);
            // The text is captured by copy, as the list is local to this call. Removal names the
            // competence by its text, not by its position.
            connect(remove, &QToolButton::clicked, this,
                    [this, competence]() { m_controller.removeCompetence(m_rowId, competence); });
            row->addWidget(remove);
        }
        row->addStretch(1);
        m_listLayout->addWidget(line);
    }
    // The stretch was taken out with the rows, so it is added again each time to keep them at the
    // top.
    m_listLayout->addStretch(1);
    // Only the button is locked during a save; the field stays open for typing.
    m_add->setEnabled(!saving);
    m_add->setText(saving ? t("common_loading") : t("classe_detail_add_one_competence"));
}

void CompetencesPanel::applyStyle()
{
    // The last selector reaches the close button and the remove buttons, including those refresh
    // creates later.
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#competences_title"),
                  QStringLiteral("font-size:{type.title};font-weight:700;color:{textPrimary};"))
            .rule(QStringLiteral("#competence_context_name"), QStringLiteral("font-weight:700;color:{textPrimary};"))
            .rule(QStringLiteral("#competence_context_note"),
                  QStringLiteral("color:{textMuted};font-size:{type.caption};"))
            .rule(QStringLiteral("#competences_list"),
                  QStringLiteral("border:1px solid {border};border-radius:{radius.md};background:{surfaceMuted};"))
            .rule(QStringLiteral("#competences_field"),
                  QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                 "padding:{space.sm} {space.md};color:{textPrimary};"))
            .rule(QStringLiteral("#competences_add"),
                  QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                 "padding:{space.sm} {space.md};font-weight:700;"))
            .rule(QStringLiteral("#competences_add:disabled"), QStringLiteral("background:{primaryMuted};"))
            .rule(QStringLiteral("#competences_panel QToolButton"), QStringLiteral("border:none;background:transparent;"))
            .build());
}

} // namespace app
