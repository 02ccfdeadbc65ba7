/*
 * Edits the whole competence list of one subject as plain text in a dialog. The constructor joins
 * the stored list into the editor, save splits the text again through linesOf and hands the result
 * to the detail controller. The controller's savingChanged signal drives the save button, and the
 * result of the save decides whether the dialog closes. The subject is a copy taken at opening, so
 * a later reload does not replace the text being edited.
 */
#include "app/modules/classes/widgets/competence_list_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/classes/controllers/classe_detail_controller.h"
#include "app/modules/classes/widgets/competences_panel.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

CompetenceListPanel::CompetenceListPanel(ClasseDetailController &controller, MatiereClasse matiere, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_matiere(std::move(matiere))
{
    setObjectName(QStringLiteral("competence_list_panel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ThemeTokens::current().spacing.md);
    auto *title = new QLabel(t("classe_detail_competences_edit_title"), this);
    title->setObjectName(QStringLiteral("competence_list_title"));
    column->addWidget(title);
    // Reads m_matiere, not the parameter, which was moved from in the initialiser list.
    column->addWidget(buildCompetenceContext(m_matiere, this));
    // A subject without a list is treated as an empty one, so the editor starts blank and shows
    // its placeholder.
    m_editor = new QPlainTextEdit(m_matiere.competences.value_or(QStringList()).join(QLatin1Char('\n')), this);
    m_editor->setObjectName(QStringLiteral("competence_list_editor"));
    m_editor->setPlaceholderText(t("classe_detail_competences_hint"));
    // Room for four lines plus 16 pixels: a line spacing of 17 gives 4 * 17 + 16 = 84.
    m_editor->setMinimumHeight(4 * m_editor->fontMetrics().lineSpacing() + 16);
    column->addWidget(m_editor, 1);
    auto *actions = new QHBoxLayout();
    actions->addStretch(1);
    auto *cancel = new QPushButton(t("classe_api_cancel"), this);
    cancel->setObjectName(QStringLiteral("competence_list_cancel"));
    m_save = new QPushButton(t("common_save"), this);
    m_save->setObjectName(QStringLiteral("competence_list_save"));
    actions->addWidget(cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, [this]() { closeAppDialog(this); });
    connect(m_save, &QPushButton::clicked, this, &CompetenceListPanel::save);
    connect(&controller, &ClasseDetailController::savingChanged, this, [this]() {
        const bool saving = m_controller.isSavingCompetences();
        m_save->setEnabled(!saving);
        m_save->setText(saving ? t("common_loading") : t("common_save"));
    });
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Order and duplicates are kept. The text " Lire ", an empty line, then "Lire" gives two entries,
// both "Lire"; blank text gives an empty list.
QStringList CompetenceListPanel::linesOf(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

void CompetenceListPanel::save()
{
    // This method is public, so the disabled button alone would not stop a second save during the
    // first.
    if (m_controller.isSavingCompetences())
        return;
    // The panel can be destroyed before the save answers; the guarded pointer is then null and the
    // callback does nothing.
    QPointer<CompetenceListPanel> self(this);
    const qint64 rowId = ClasseDetailController::positiveId(m_matiere.id);
    QCoro::connect(m_controller.saveCompetences(rowId, linesOf(m_editor->toPlainText())), this, [self](bool saved) {
        // On failure nothing is touched, so the typed text stays for another try.
        if (self && saved)
            closeAppDialog(self);
    });
}

void CompetenceListPanel::applyStyle()
{
    // The two competence_context rules style the block made by buildCompetenceContext, which sets
    // object names but no style.
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#competence_list_title"),
                            QStringLiteral("font-size:{type.title};font-weight:700;color:{textPrimary};"))
                      .rule(QStringLiteral("#competence_list_editor"),
                            QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                           "color:{textPrimary};"))
                      .rule(QStringLiteral("#competence_list_save"),
                            QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                           "padding:{space.sm} {space.md};font-weight:700;"))
                      .rule(QStringLiteral("#competence_list_save:disabled"), QStringLiteral("background:{primaryMuted};"))
                      .rule(QStringLiteral("#competence_list_cancel"),
                            QStringLiteral("border:none;color:{textSecondary};padding:{space.sm} {space.md};"))
                      .rule(QStringLiteral("#competence_context_name"), QStringLiteral("font-weight:700;"))
                      .rule(QStringLiteral("#competence_context_note"),
                            QStringLiteral("color:{textMuted};font-size:{type.caption};"))
                      .build());
}

} // namespace app
