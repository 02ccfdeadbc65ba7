/*
 * Builds a scrolling column of up to three section cards from a list of enrolments, and keeps the
 * grades card in step with the controller. The constructor lays the cards out once, then connects
 * gradesChanged to rebuildGrades and calls it by hand for the state the controller already holds.
 * Each rebuild empties the grades body and refills it from the loading flag, the error and the
 * grades, tested in that order. The enrolment and history cards are not touched after
 * construction, so a changed enrolment list needs a new tab.
 */
#include "app/modules/eleves/views/eleve_detail_academic_tab.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/eleves/controllers/eleve_detail_controller.h"
#include "app/modules/eleves/controllers/eleve_detail_rules.h"
#include "app/modules/eleves/views/eleve_detail_info_tabs.h"
#include "app/modules/eleves/views/eleve_detail_section_card.h"
#include "app/modules/eleves/views/eleve_grade_card.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/staggered_animation_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace app {

namespace {

QString academicText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// The caller must add the returned wrapper to its layout, not the child. The index is the child's
// place in the staggered entrance.
QWidget *academicEntrance(QWidget *child, int index, QWidget *parent)
{
    StaggeredAnimationContainer::Options options;
    options.index = index;
    return new StaggeredAnimationContainer(child, options, parent);
}

// takeAt(0) removes the first item and moves the others down, so the loop drains the layout and
// stops at the null it returns when empty. The layout itself stays in place for the next fill.
void clearAcademicLayout(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Later: the retry button may be the one being pressed.
        if (QWidget *widget = item->widget()) {
            // deleteLater waits for the event loop, while rebuildGrades adds new widgets straight
            // away. Hiding and detaching first keeps the old ones from showing beside the new
            // until they are destroyed.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt passes ownership of the item to the caller. Deleting it frees only the layout's
        // entry, not the widget, which goes by deleteLater.
        delete item;
    }
}

} // namespace

// The controller is kept by reference and must outlive the tab, while the enrolments and the
// accent are held as members of its own. Enrolments are read by position: entry 0 is the current
// one, and the others are history.
EleveDetailAcademicTab::EleveDetailAcademicTab(EleveDetailController &controller, const QVariantList &inscriptions,
                                               const QColor &accent, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_inscriptions(inscriptions)
    , m_accent(accent)
{
    setObjectName(QStringLiteral("eleve_detail_academic_tab"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Made without a parent because scrolling() hands it to the scroll area, which then owns it.
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    // Counts only the cards really added, so the entrance has no gap. Without enrolments the
    // grades card gets 0; with two or more, the current enrolment gets 0, the grades 1 and the
    // history 2.
    int index = 0;
    if (!m_inscriptions.isEmpty())
        column->addWidget(academicEntrance(currentEnrolmentCard(m_inscriptions.first().toMap()), index++, content));

    auto *grades = new EleveDetailSectionCard(academicText("eleve_detail_academic_results"), QStringLiteral("chart"),
                                              m_accent, content);
    grades->setObjectName(QStringLiteral("eleve_detail_grades_section"));
    // rebuildGrades works on this layout, so it has to be set before the first call at the end of
    // the constructor.
    m_gradesBody = grades->body();
    column->addWidget(academicEntrance(grades, index++, content));
    // A single enrolment is already shown in the card above, so the history starts to have content
    // at two.
    if (m_inscriptions.size() >= 2)
        column->addWidget(academicEntrance(historyCard(), index, content));
    column->addStretch(1);
    outer->addWidget(EleveDetailInfoTabs::scrolling(content, QStringLiteral("eleve_detail_academic_scroll"), this));

    // Passing this as the context ends the connection when the tab is destroyed, so a later signal
    // cannot reach a deleted tab.
    connect(&m_controller, &EleveDetailController::gradesChanged, this, [this]() { rebuildGrades(); });
    // The controller may have loaded, or failed, before this tab existed. Without this call the
    // section would stay blank until the next gradesChanged.
    rebuildGrades();
}

// Gathers the rows first, in display order, then adds them to the card. A missing value gives no
// row and leaves no gap; with none at all the card still appears with its title and badge.
QWidget *EleveDetailAcademicTab::currentEnrolmentCard(const QVariantMap &enrolment)
{
    QList<EleveDetailSectionCard::Row> rows;
    const QVariantMap annee = EleveDetailRules::mapAt(enrolment, QStringLiteral("annee"));
    const QVariantMap classe = EleveDetailRules::mapAt(enrolment, QStringLiteral("classe"));
    const QVariantMap groupe = EleveDetailRules::mapAt(enrolment, QStringLiteral("groupe"));
    // Captures the row list by reference, so the order of the calls below is the order on screen.
    // These rows depend on present(), whereas section and option go through nonEmptyText and are
    // left out when it returns nothing.
    const auto presentRow = [&rows](const QVariantMap &map, const QString &key, const char *labelKey, const QString &icon) {
        if (EleveDetailRules::present(map, key))
            rows.append({icon, academicText(labelKey), map.value(key).toString()});
    };
    presentRow(annee, QStringLiteral("nom"), "eleve_detail_school_year", QStringLiteral("calendar"));
    presentRow(classe, QStringLiteral("nom"), "eleve_detail_classe", QStringLiteral("school"));
    presentRow(classe, QStringLiteral("cycle"), "eleve_detail_cycle", QStringLiteral("layers"));
    presentRow(groupe, QStringLiteral("nom"), "eleve_detail_groupe", QStringLiteral("users"));
    if (const auto section = EleveDetailRules::nonEmptyText(enrolment, QStringLiteral("section")))
        rows.append({QStringLiteral("grid"), academicText("eleve_detail_section"), *section});
    if (const auto option = EleveDetailRules::nonEmptyText(enrolment, QStringLiteral("option")))
        rows.append({QStringLiteral("book"), academicText("eleve_detail_option"), *option});

    auto *card = new EleveDetailSectionCard(academicText("eleve_detail_current_inscription"), QStringLiteral("school"),
                                            m_accent, this);
    card->setObjectName(QStringLiteral("eleve_detail_current_inscription"));
    // The colours are written into the badge's style sheet as they are now; nothing here updates
    // them afterwards.
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *badge = new QLabel(QStringLiteral("● ") + academicText("eleve_detail_active"));
    badge->setObjectName(QStringLiteral("eleve_detail_active_badge"));
    badge->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:10px;padding:2px 8px;font-weight:600;")
                             .arg(StyleSheetBuilder::css(tokens.success), StyleSheetBuilder::css(tokens.successContainer)));
    card->setTrailing(badge);
    for (const auto &row : rows)
        card->addRow(row);
    return card;
}

QWidget *EleveDetailAcademicTab::historyCard()
{
    auto *card = new EleveDetailSectionCard(academicText("eleve_detail_inscription_history"), QStringLiteral("clock"),
                                            m_accent, this);
    card->setObjectName(QStringLiteral("eleve_detail_history"));
    // Starts at 1 because entry 0 has its own card. The entrance index is i - 1: with three
    // enrolments, entries 1 and 2 animate as 0 and 1.
    for (int i = 1; i < m_inscriptions.size(); ++i) {
        const QVariantMap enrolment = m_inscriptions.at(i).toMap();
        auto *item = new QWidget(card);
        item->setObjectName(QStringLiteral("eleve_detail_history_item"));
        auto *column = new QVBoxLayout(item);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(4);
        const QVariantMap annee = EleveDetailRules::mapAt(enrolment, QStringLiteral("annee"));
        if (EleveDetailRules::present(annee, QStringLiteral("nom"))) {
            auto *year = new QLabel(annee.value(QStringLiteral("nom")).toString(), item);
            year->setObjectName(QStringLiteral("eleve_detail_history_year"));
            year->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textPrimary};font-weight:700;")));
            column->addWidget(year);
        }
        auto *line = new QHBoxLayout();
        // Each key serves twice: to find the nested map and to end the label's object name, as in
        // eleve_detail_history_classe. Renaming a key changes both.
        for (const auto &[key, icon] : {std::pair{QStringLiteral("classe"), QStringLiteral("school")},
                                        std::pair{QStringLiteral("groupe"), QStringLiteral("users")}}) {
            const QVariantMap map = EleveDetailRules::mapAt(enrolment, key);
            // A part without a name adds no holder, so the remaining one takes the whole width of
            // the line.
            if (!EleveDetailRules::present(map, QStringLiteral("nom")))
                continue;
            auto *holder = new QWidget(item);
            auto *row = new QHBoxLayout(holder);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            row->addWidget(AppIcons::label(icon, QStringLiteral("textSecondary"), 14, holder));
            auto *text = new QLabel(map.value(QStringLiteral("nom")).toString(), holder);
            text->setObjectName(QStringLiteral("eleve_detail_history_") + key);
            // With the Ignored policy the text's own width no longer counts, so a long name is cut
            // instead of widening the card. The stretch of 1 on each holder then shares the line
            // evenly.
            text->setMinimumWidth(0);
            text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(text, 1);
            line->addWidget(holder, 1);
        }
        column->addLayout(line);
        StaggeredAnimationContainer::Options options;
        options.index = i - 1;
        card->body()->addWidget(new StaggeredAnimationContainer(item, options, card));
    }
    return card;
}

// Shows one state at a time, each branch returning before the next is tested. Loading comes first,
// so an error or grades still held from an earlier load stay out of sight while a new one runs.
void EleveDetailAcademicTab::rebuildGrades()
{
    clearAcademicLayout(m_gradesBody);
    // The widget that carries the body layout, used as the parent of what is added below.
    QWidget *host = m_gradesBody->parentWidget();
    if (m_controller.isLoadingGrades()) {
        auto *bar = new QProgressBar(host);
        bar->setObjectName(QStringLiteral("eleve_detail_grades_loading"));
        // An equal minimum and maximum turn the bar into a busy indicator, as no progress figure
        // is used.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        m_gradesBody->addWidget(bar);
        auto *text = new QLabel(academicText("eleve_detail_grades_loading"), host);
        text->setAlignment(Qt::AlignCenter);
        m_gradesBody->addWidget(text);
        return;
    }
    if (const auto error = m_controller.gradesError()) {
        auto *line = new QWidget(host);
        line->setObjectName(QStringLiteral("eleve_detail_grades_error"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(AppIcons::label(QStringLiteral("alert-circle"), QStringLiteral("error"), 20, line), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout();
        auto *title = new QLabel(academicText("eleve_detail_grades_error"), line);
        title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{error};font-weight:700;")));
        texts->addWidget(title);
        auto *message = new QLabel(*error, line);
        message->setObjectName(QStringLiteral("eleve_detail_grades_error_text"));
        message->setWordWrap(true);
        texts->addWidget(message);
        row->addLayout(texts, 1);
        auto *retry = new QPushButton(academicText("common_retry"), line);
        retry->setObjectName(QStringLiteral("eleve_detail_grades_retry"));
        retry->setFlat(true);
        retry->setCursor(Qt::PointingHandCursor);
        // The lambda holds the controller, not the tab or the button, because a rebuild during the
        // click can remove the button. The completion callback is empty: the display is refreshed
        // through gradesChanged.
        connect(retry, &QPushButton::clicked, &m_controller,
                [controller = &m_controller]() { controller->whenDone(controller->loadGrades(), []() {}); });
        row->addWidget(retry, 0, Qt::AlignTop);
        m_gradesBody->addWidget(line);
        return;
    }
    // Reached only when nothing is loading and there is no error, so an empty list here is a
    // result and not a pending state.
    if (m_controller.grades().isEmpty()) {
        auto *empty = new QWidget(host);
        empty->setObjectName(QStringLiteral("eleve_detail_grades_empty"));
        auto *column = new QVBoxLayout(empty);
        auto *icon = AppIcons::label(QStringLiteral("notes"), QStringLiteral("textMuted"), 32, empty);
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto *text = new QLabel(academicText("eleve_detail_grades_empty"), empty);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        m_gradesBody->addWidget(empty);
        return;
    }
    // The cards are made anew on each rebuild, in the controller's order, so no state of an old
    // card carries over.
    for (const EleveGrades &grades : m_controller.grades())
        m_gradesBody->addWidget(new EleveGradeCard(grades, m_accent, host));
}

} // namespace app
