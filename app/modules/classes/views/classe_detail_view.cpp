/*
 * Builds the page of one class: a coloured header, a row of figures, and cards for its subjects,
 * its information and its actions. The frame is built once in the constructor; what varies is
 * redrawn by rebuildSubjects(), to which controller signals, the search and the fold buttons lead
 * and which ends by refreshing the figures. Fold states live in m_expanded (groups) and m_folds
 * (cards), so they survive the cards, which are thrown away at each redraw. The first showing asks
 * the controller for the subjects, and each resize chooses between side by side and stacked.
 */
#include "app/modules/classes/views/classe_detail_view.h"

#include "app/core/constants/cycle_palette.h"
#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/navigation/router.h"
#include "app/modules/classes/controllers/classe_detail_controller.h"
#include "app/modules/classes/widgets/add_matieres_panel.h"
#include "app/modules/classes/widgets/competence_list_panel.h"
#include "app/modules/classes/widgets/competences_panel.h"
#include "app/modules/classes/widgets/matiere_classe_card.h"
#include "app/translations/app_translations.h"
#include "app/utils/section_session_codes.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/section_card.h"
#include "app/widgets/state_view.h"
#include "app/widgets/status_chip.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace app {

namespace {

// Formats the day and the time apart and lets the translated phrase put them together, so each
// language can set its own order. 4 March 2025 at 09:05 gives "04/03/2025" and "09:05".
QString classeDetailDateTime(const PreciseDateTime &when)
{
    const QDateTime at = when.dateTime();
    return AppTranslations::trParams(QStringLiteral("classe_detail_datetime"),
                                     {{QStringLiteral("date"), at.toString(QStringLiteral("dd/MM/yyyy"))},
                                      {QStringLiteral("time"), at.toString(QStringLiteral("HH:mm"))}});
}

// An icon beside a caption and its value. The tile belongs to parent, but the caller still has to
// put it in a layout. An empty valueColour leaves the value to the page's style sheet.
QWidget *classeInfoTile(const QString &icon, const QString &label, const QString &value, QWidget *parent,
                        const QString &valueColour = {})
{
    auto *tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("classe_info_tile"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    auto *iconLabel = AppIcons::label(icon, QStringLiteral("primary"), 18, tile);
    iconLabel->setObjectName(QStringLiteral("classe_info_icon"));
    iconLabel->setFixedSize(36, 36);
    iconLabel->setAlignment(Qt::AlignCenter);
    row->addWidget(iconLabel);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto *caption = new QLabel(label, tile);
    caption->setObjectName(QStringLiteral("classe_info_label"));
    auto *text = new QLabel(value, tile);
    text->setObjectName(QStringLiteral("classe_info_value"));
    text->setWordWrap(true);
    // A sheet set on the label itself wins over the page's "#classe_info_value" colour.
    if (!valueColour.isEmpty())
        text->setStyleSheet(QStringLiteral("color:%1;").arg(valueColour));
    texts->addWidget(caption);
    texts->addWidget(text);
    row->addLayout(texts, 1);
    return tile;
}

} // namespace

// Every widget that rebuildSubjects() touches must exist before refreshPermissions() is called
// near the end, because that call makes the first drawing. The figures and the arrangement start
// in one direction and get their real one in resizeEvent().
ClasseDetailView::ClasseDetailView(ClasseDetailController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("classe_detail_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("classe_detail_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page fits the width it is given and scrolls down only.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("classe_detail_content"));
    auto *column = new QVBoxLayout(content);
    m_page = column;
    column->setContentsMargins(tokens.spacing.xl, tokens.spacing.xl, tokens.spacing.xl, tokens.spacing.xl);
    column->setSpacing(tokens.spacing.md);
    column->addWidget(buildHeader());
    m_figures = new QWidget(content);
    m_figures->setObjectName(QStringLiteral("classe_detail_figures"));
    // Given m_figures as parent, the layout installs itself on it. Its class matters:
    // refreshFigures() and resizeEvent() cast the widget's layout back to QBoxLayout.
    new QBoxLayout(QBoxLayout::LeftToRight, m_figures);
    m_figures->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_figures);

    // Created without a parent; addLayout() below hands it to the column. Vertical is the starting
    // direction until resizeEvent() knows the width.
    m_arrangement = new QBoxLayout(QBoxLayout::TopToBottom);
    m_arrangement->setSpacing(tokens.spacing.xl);
    m_subjectsCard = buildSubjectsCard();
    m_infoCard = buildInfoCard();
    m_actionsCard = buildActionsCard();
    m_side = new QVBoxLayout();
    m_side->setSpacing(tokens.spacing.xl);
    m_side->addWidget(m_infoCard);
    m_side->addWidget(m_actionsCard);
    m_side->addStretch(1);
    // Shares of 2 and 1: side by side, 900 pixels go roughly 600 to the subjects and 300 to the
    // side cards, as far as their minimum sizes allow.
    m_arrangement->addWidget(m_subjectsCard, 2, Qt::AlignTop);
    m_arrangement->addLayout(m_side, 1);
    column->addLayout(m_arrangement);
    column->addStretch(1);
    scroll->setWidget(content);

    connect(&controller, &ClasseDetailController::matieresChanged, this, &ClasseDetailView::rebuildSubjects);
    connect(&controller, &ClasseDetailController::editChanged, this, &ClasseDetailView::rebuildSubjects);
    connect(&controller, &ClasseDetailController::permissionsChanged, this, &ClasseDetailView::refreshPermissions);
    // Sets the add button and the empty state's action and, through rebuildSubjects(), fills the
    // subjects card for the first time.
    refreshPermissions();
    // Nothing else in this view calls applyStyle(); the page's sheet depends on this hook.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

ClasseDetailView::~ClasseDetailView() = default;

// The name and the cycle are read here once; afterwards just the count changes, written by
// refreshFigures() into m_headerCount. Until then it reads 0.
QWidget *ClasseDetailView::buildHeader()
{
    const Classe &classe = m_controller.classe();
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("classe_detail_header"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(20, 16, 20, 20);
    auto *back = new QToolButton(header);
    back->setObjectName(QStringLiteral("classe_detail_back"));
    back->setToolTip(t("classe_detail_back_list"));
    back->setIcon(AppIcons::icon(QStringLiteral("arrow-left"), Qt::white, 22));
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, &ClasseDetailView::goBack);
    column->addWidget(back, 0, Qt::AlignLeft);
    auto *row = new QHBoxLayout();
    row->setSpacing(16);
    auto *icon = new QLabel(header);
    icon->setObjectName(QStringLiteral("classe_detail_cycle_icon"));
    icon->setPixmap(AppIcons::pixmap(CyclePalette::iconName(classe.cycle), Qt::white, 32, devicePixelRatioF()));
    icon->setFixedSize(56, 56);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    auto *name = new QLabel(classe.nom, header);
    name->setObjectName(QStringLiteral("classe_detail_name"));
    name->setWordWrap(true);
    texts->addWidget(name);
    const QString cycle = classe.cycle.value_or(QString());
    // A cycle of spaces alone gets no pill, rather than an empty coloured shape.
    if (!cycle.trimmed().isEmpty()) {
        auto *pill = new QLabel(cycle, header);
        pill->setObjectName(QStringLiteral("classe_detail_cycle"));
        texts->addWidget(pill, 0, Qt::AlignLeft);
    }
    row->addLayout(texts, 1);
    auto *counter = new QVBoxLayout();
    m_headerCount = new QLabel(QStringLiteral("0"), header);
    m_headerCount->setObjectName(QStringLiteral("classe_detail_count"));
    m_headerCount->setAlignment(Qt::AlignCenter);
    auto *caption = new QLabel(t("classe_detail_subjects_title"), header);
    caption->setObjectName(QStringLiteral("classe_detail_count_caption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    // The cap makes a long caption wrap instead of taking width from the name.
    caption->setMaximumWidth(96);
    counter->addWidget(m_headerCount);
    counter->addWidget(caption);
    row->addLayout(counter);
    column->addLayout(row);
    return header;
}

// Puts five parts in the card body, one above the other: loading text, empty state, toolbar,
// groups and the no-match notice. All are built at once, and rebuildSubjects() decides by
// visibility which ones show.
SectionCard *ClasseDetailView::buildSubjectsCard()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *card = new SectionCard(t("classe_detail_subjects_title"), {}, this);
    card->setObjectName(QStringLiteral("classe_subjects_card"));
    m_add = new QPushButton(t("classe_api_add"), card);
    m_add->setObjectName(QStringLiteral("classe_subjects_add"));
    m_add->setToolTip(t("classe_detail_add_subjects_tooltip"));
    m_add->setIcon(AppIcons::icon(QStringLiteral("plus"), Qt::white, 16));
    m_add->setCursor(Qt::PointingHandCursor);
    connect(m_add, &QPushButton::clicked, this, &ClasseDetailView::openAddMatieres);
    card->setTrailing(m_add);

    m_loading = new QLabel(t("common_loading"), card);
    m_loading->setObjectName(QStringLiteral("classe_subjects_loading"));
    m_loading->setAlignment(Qt::AlignCenter);
    m_loading->setMinimumHeight(80);
    card->bodyLayout()->addWidget(m_loading);
    m_empty = new StateView(StateView::Kind::Empty, t("classe_detail_no_subjects"), t("classe_detail_no_subjects_hint"),
                            card);
    m_empty->setObjectName(QStringLiteral("classe_subjects_empty"));
    card->bodyLayout()->addWidget(m_empty);

    m_toolbar = new QWidget(card);
    auto *toolbar = new QVBoxLayout(m_toolbar);
    toolbar->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(m_toolbar);
    m_search->setObjectName(QStringLiteral("classe_subjects_search"));
    m_search->setPlaceholderText(t("classe_detail_search_matieres"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(AppIcons::icon(QStringLiteral("search"), tokens.primary, 16), QLineEdit::LeadingPosition);
    toolbar->addWidget(m_search);
    auto *row = new QHBoxLayout();
    // Left without text or icon here, since both depend on the open groups and are set at each
    // rebuildSubjects().
    m_foldAll = new QPushButton(m_toolbar);
    m_foldAll->setObjectName(QStringLiteral("classe_subjects_fold"));
    m_foldAll->setFlat(true);
    row->addWidget(m_foldAll);
    row->addStretch(1);
    auto *reload = new QToolButton(m_toolbar);
    reload->setObjectName(QStringLiteral("classe_subjects_reload"));
    reload->setToolTip(t("classe_api_refresh"));
    AppIcons::setButtonIcon(reload, QStringLiteral("refresh"), QStringLiteral("primary"), 18);
    row->addWidget(reload);
    toolbar->addLayout(row);
    card->bodyLayout()->addWidget(m_toolbar);
    // textChanged also fires when code changes the text, so the field's clear button and the
    // button under the no-match notice need no redraw of their own.
    connect(m_search, &QLineEdit::textChanged, this, &ClasseDetailView::setSearch);
    connect(m_foldAll, &QPushButton::clicked, this, &ClasseDetailView::toggleAllGroups);
    connect(reload, &QToolButton::clicked, this, [this]() {
        if (m_controller.classeId() > 0)
            m_controller.loadMatieres();
    });

    m_groups = new QWidget(card);
    // This layout must hold nothing but the session headers and the open groups' cards, because
    // rebuildSubjects() empties it entirely.
    m_groupsLayout = new QVBoxLayout(m_groups);
    m_groupsLayout->setContentsMargins(0, 0, 0, 0);
    m_groupsLayout->setSpacing(tokens.spacing.sm);
    card->bodyLayout()->addWidget(m_groups);

    m_noResults = new QWidget(card);
    auto *none = new QVBoxLayout(m_noResults);
    auto *noneText = new QLabel(t("classe_detail_no_search_results"), m_noResults);
    noneText->setAlignment(Qt::AlignCenter);
    noneText->setWordWrap(true);
    auto *clear = new QPushButton(t("classe_detail_clear_search"), m_noResults);
    clear->setObjectName(QStringLiteral("classe_subjects_clear_search"));
    clear->setFlat(true);
    none->addWidget(noneText);
    none->addWidget(clear, 0, Qt::AlignHCenter);
    connect(clear, &QPushButton::clicked, this, [this]() { m_search->clear(); });
    card->bodyLayout()->addWidget(m_noResults);
    return card;
}

// The tiles are filled from the class once and are not touched by later redraws. The cycle's tile
// is left out when the cycle is missing or blank, and its value takes the cycle's colour.
SectionCard *ClasseDetailView::buildInfoCard()
{
    const Classe &classe = m_controller.classe();
    auto *card = new SectionCard(t("classe_detail_info_section"), {}, this);
    card->setObjectName(QStringLiteral("classe_info_card"));
    card->bodyLayout()->addWidget(classeInfoTile(QStringLiteral("tag"), t("classe_detail_field_name"), classe.nom, card));
    if (classe.cycle && !classe.cycle->trimmed().isEmpty())
        card->bodyLayout()->addWidget(
            classeInfoTile(CyclePalette::iconName(classe.cycle), t("classe_detail_field_cycle"), *classe.cycle, card,
                           StyleSheetBuilder::css(CyclePalette::color(classe.cycle, ThemeTokens::current().primary))));
    card->bodyLayout()->addWidget(classeInfoTile(QStringLiteral("calendar"), t("classe_detail_field_created"),
                                                 classeDetailDateTime(classe.createdAt), card));
    card->bodyLayout()->addWidget(classeInfoTile(QStringLiteral("clock"), t("classe_detail_field_updated"),
                                                 classeDetailDateTime(classe.updatedAt), card));
    return card;
}

SectionCard *ClasseDetailView::buildActionsCard()
{
    auto *card = new SectionCard(t("classe_detail_actions"), {}, this);
    card->setObjectName(QStringLiteral("classe_actions_card"));
    auto *row = new QHBoxLayout();
    const Router *router = Router::current();
    // The timetable of this class, when that screen exists and the back end
    // knows the class.
    if (m_controller.classeId() > 0 && router && router->hasRoute(QStringLiteral("/emploi-du-temps"))) {
        m_timetable = new QPushButton(t("nav_emploi_du_temps"), card);
        m_timetable->setObjectName(QStringLiteral("classe_action_timetable"));
        m_timetable->setIcon(AppIcons::icon(QStringLiteral("calendar"), ThemeTokens::current().primary, 20));
        // The id is copied into the click handler, and the router is looked up again at each
        // click, as the one seen now may have been replaced or be gone by then.
        const qint64 id = m_controller.classeId();
        connect(m_timetable, &QPushButton::clicked, this, [id]() {
            if (Router *current = Router::current())
                current->toNamed(QStringLiteral("/emploi-du-temps"), QVariantMap{{QStringLiteral("classeId"), id}});
        });
        row->addWidget(m_timetable, 1);
    }
    m_delete = new QPushButton(t("classe_api_delete"), card);
    m_delete->setObjectName(QStringLiteral("classe_action_delete"));
    m_delete->setIcon(AppIcons::icon(QStringLiteral("trash"), ThemeTokens::current().error, 20));
    connect(m_delete, &QPushButton::clicked, this, [this]() { m_controller.deleteClasse(); });
    row->addWidget(m_delete, 1);
    card->bodyLayout()->addLayout(row);
    return card;
}

// Only open groups have cards, so subjects of closed groups are missing here. The search goes
// through all descendants of m_groups, which is why rebuildSubjects() detaches old cards at once.
QList<MatiereClasseCard *> ClasseDetailView::cards() const
{
    return m_groups->findChildren<MatiereClasseCard *>();
}

// Serves both typing and calls from code. setText() fires textChanged, which leads back here; the
// comparison ends that loop, as the nested call finds the field already equal. Groups opened by a
// match stay open after the search is cleared: with A open, a match in B leaves A and B open.
void ClasseDetailView::setSearch(const QString &text)
{
    if (m_search->text() != text)
        m_search->setText(text);
    // Every group holding a match opens.
    if (!text.trimmed().isEmpty())
        for (const MatieresOfSession &group :
             ClasseDetailController::filterGroups(m_controller.groupedMatieres(), text))
            m_expanded.insert(group.key);
    rebuildSubjects();
}

// Works on the key, not on the button, since the header that was clicked is replaced by the
// redraw.
void ClasseDetailView::toggleGroup(const QString &key)
{
    if (m_expanded.contains(key))
        m_expanded.remove(key);
    else
        m_expanded.insert(key);
    rebuildSubjects();
}

// Looks at all groups, even those the search hides. With 2 of 3 open the click opens the third;
// the next one closes all. With no groups the test holds and the set is just cleared.
void ClasseDetailView::toggleAllGroups()
{
    const QList<MatieresOfSession> groups = m_controller.groupedMatieres();
    bool allOpen = true;
    for (const MatieresOfSession &group : groups)
        allOpen = allOpen && m_expanded.contains(group.key);
    if (allOpen)
        m_expanded.clear();
    else
        for (const MatieresOfSession &group : groups)
            m_expanded.insert(group.key);
    rebuildSubjects();
}

// Redraws the subjects card from the controller's present state, in a fixed order: save the folds,
// remove the old widgets, choose which parts show, then make headers and cards anew. Callers
// change m_expanded or the search text first and then call it.
void ClasseDetailView::rebuildSubjects()
{
    // Must run before the loop below, which removes the cards that hold these states. Entries are
    // overwritten but not dropped, so a card in a group closed and reopened later gets its folds
    // back.
    for (MatiereClasseCard *card : cards())
        m_folds.insert(card->rowId(), {card->competencesOpen(), card->settingsOpen()});
    // takeAt() hands over the item, which is deleted here; the widget inside is not owned by it
    // and goes on its own.
    while (QLayoutItem *item = m_groupsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Off the screen now, gone once the click that led here is over.
            widget->hide();
            // Without a parent the old card no longer turns up in cards(), so a second redraw
            // before its deletion cannot read its folds in place of the new card's.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    const QList<MatieresOfSession> grouped = m_controller.groupedMatieres();
    const bool empty = m_controller.matieres().isEmpty();
    const bool loading = m_controller.isLoadingMatieres();
    // With no subjects, either the loading text or the empty state shows. Once there are subjects
    // both stay hidden, so a reload that keeps the rows leaves the list on screen.
    m_loading->setVisible(empty && loading);
    m_empty->setVisible(empty && !loading);
    m_toolbar->setVisible(!empty);
    // Done once, so groups closed by hand are not reopened by the next redraw. A session that
    // first appears later starts closed.
    if (!grouped.isEmpty() && !m_sessionsInitialized) {
        // On the first showing with subjects every group opens.
        m_sessionsInitialized = true;
        for (const MatieresOfSession &group : grouped)
            m_expanded.insert(group.key);
    }
    bool allOpen = !grouped.isEmpty();
    for (const MatieresOfSession &group : grouped)
        allOpen = allOpen && m_expanded.contains(group.key);
    m_foldAll->setText(t(allOpen ? "classe_detail_collapse_all" : "classe_detail_expand_all"));
    m_foldAll->setIcon(AppIcons::icon(allOpen ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                                      ThemeTokens::current().primary, 16));

    const QList<MatieresOfSession> shown = ClasseDetailController::filterGroups(grouped, m_search->text());
    // Spaces alone do not count as a search, so they never bring up the no-match notice.
    const bool noResults = !empty && !m_search->text().trimmed().isEmpty() && shown.isEmpty();
    m_noResults->setVisible(noResults);
    m_groups->setVisible(!empty && !noResults);
    m_shownKeys.clear();
    for (const MatieresOfSession &group : shown) {
        m_shownKeys << group.key;
        const bool open = m_expanded.contains(group.key);
        auto *header = new QPushButton(m_groups);
        header->setObjectName(QStringLiteral("classe_session_header"));
        // The style sheet's [open="true"] rule reads this property. It is set before the header is
        // first shown and not changed after, as each redraw makes a new button.
        header->setProperty("open", open);
        header->setProperty("sessionKey", group.key);
        header->setCursor(Qt::PointingHandCursor);
        header->setText(QStringLiteral("%1   (%2)").arg(ClasseDetailController::sessionLabel(group.key)).arg(group.matieres.size()));
        header->setIcon(AppIcons::icon(open ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                                       ThemeTokens::current().primary, 16));
        header->setToolTip(t(open ? "classe_detail_session_hide_matieres" : "classe_detail_session_show_matieres"));
        // The handler needs its own copy: group refers into a local list that is gone when the
        // click comes.
        const QString key = group.key;
        connect(header, &QPushButton::clicked, this, [this, key]() { toggleGroup(key); });
        m_groupsLayout->addWidget(header);
        if (!open)
            continue;
        for (const MatiereClasse &matiere : group.matieres) {
            auto *card = new MatiereClasseCard(m_controller, matiere, m_groups);
            // A row seen for the first time starts with both parts folded. The saved pair is
            // competences first, settings second, as stored above.
            const auto fold = m_folds.value(card->rowId(), {false, false});
            card->setCompetencesOpen(fold.first);
            card->setSettingsOpen(fold.second);
            connect(card, &MatiereClasseCard::competencesRequested, this, &ClasseDetailView::openCompetences);
            connect(card, &MatiereClasseCard::competenceListRequested, this, &ClasseDetailView::openCompetenceList);
            m_groupsLayout->addWidget(card);
        }
    }
    refreshFigures();
}

// The count in the header is set before the early return, so it falls back to 0 when the row of
// figures is hidden. The chips are remade at each call rather than updated.
void ClasseDetailView::refreshFigures()
{
    const ClasseDetailController::Figures figures = m_controller.figures();
    m_headerCount->setText(QString::number(figures.subjects));
    QLayout *row = m_figures->layout();
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // While the first subjects load the row stays, with a count of 0; it goes when there are none
    // and nothing is loading.
    const bool hidden = figures.subjects == 0 && !m_controller.isLoadingMatieres();
    m_figures->setVisible(!hidden);
    if (hidden)
        return;
    auto chip = [this, row](const char *key, int count, StatusChip::Tone tone) {
        auto *label = new StatusChip(AppTranslations::trParams(QString::fromLatin1(key),
                                                               {{QStringLiteral("count"), QString::number(count)}}),
                                     tone, m_figures);
        label->setObjectName(QStringLiteral("classe_figure"));
        static_cast<QBoxLayout *>(row)->addWidget(label, 0, Qt::AlignLeft);
    };
    chip("classe_detail_stats_subjects", figures.subjects, StatusChip::Tone::Primary);
    // Zero sessions or exclusions give no chip: 8 subjects, 2 sessions and 0 excluded make two
    // chips.
    if (figures.sessions > 0)
        chip("classe_detail_stats_sessions", figures.sessions, StatusChip::Tone::Primary);
    if (figures.excluded > 0)
        chip("classe_detail_stats_excluded", figures.excluded, StatusChip::Tone::Warning);
    static_cast<QBoxLayout *>(row)->addStretch(1);
}

// Without the edit right, hides the add button and takes the action off the empty state. The
// redraw follows because the cards are given the controller when they are built, and so are built
// anew under the present rights.
void ClasseDetailView::refreshPermissions()
{
    const bool edit = m_controller.canEdit();
    m_add->setVisible(edit);
    if (edit)
        m_empty->setAction(t("classe_api_add"), [this]() { openAddMatieres(); });
    else
        m_empty->setAction({}, {});
    rebuildSubjects();
}

// Goes back when a page lies beneath, that is at a depth of 2 or more. At depth 1, as when this
// page was opened first, it goes to "/classes" instead.
void ClasseDetailView::goBack()
{
    Router *router = Router::current();
    if (!router)
        return;
    if (router->depth() > 1)
        router->back();
    else
        router->offNamed(QStringLiteral("/classes"));
}

// The right is tested again although the button is hidden without it, since other callers can
// reach this method. The controller's own openAddMatieres() runs before the panel is made.
void ClasseDetailView::openAddMatieres()
{
    if (!m_controller.canEdit())
        return;
    m_controller.openAddMatieres();
    ClasseDetailController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 520;
    // The factory captures the controller, not this view, so the controller must outlive the
    // dialog.
    showAppFormDialog([controller](QWidget *) -> QWidget * { return new AddMatieresPanel(*controller); }, options,
                      window());
}

void ClasseDetailView::openCompetences(const MatiereClasse &matiere)
{
    ClasseDetailController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 520;
    // matiere is copied into the factory: the reference comes from a card, and a redraw may delete
    // that card while the dialog is open.
    showAppFormDialog([controller, matiere](QWidget *) -> QWidget * { return new CompetencesPanel(*controller, matiere); },
                      options, window());
}

void ClasseDetailView::openCompetenceList(const MatiereClasse &matiere)
{
    ClasseDetailController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 520;
    showAppFormDialog(
        [controller, matiere](QWidget *) -> QWidget * { return new CompetenceListPanel(*controller, matiere); },
        options, window());
}

void ClasseDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loadedOnce)
        return;
    m_loadedOnce = true;
    // After the first frame, once: the sections, then the subjects.
    QTimer::singleShot(0, this, [this]() { m_controller.loadMatieres(); });
}

// One width test turns both the cards and the figures. It uses the event's size, which is the
// page's own width and not the window's.
void ClasseDetailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_stacked = ResponsiveLayout::isMobile(double(event->size().width()));
    m_arrangement->setDirection(m_stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // On a phone the figures go one under the other and the page keeps a
    // narrower margin.
    static_cast<QBoxLayout *>(m_figures->layout())
        ->setDirection(m_stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    const ThemeTokens &tokens = ThemeTokens::current();
    const int margin = m_stacked ? tokens.spacing.md : tokens.spacing.xl;
    m_page->setContentsMargins(margin, margin, margin, margin);
}

// Braces such as {primary} are left for StyleSheetBuilder to fill; %1 and %2 are filled here by
// arg(), since the cycle's colours are not theme tokens.
void ClasseDetailView::applyStyle()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    // The header runs from this colour at the top left to a darker one at the bottom right.
    // darker(133) divides the brightness by 1.33, so 200 becomes 150.
    const QColor cycle = CyclePalette::color(m_controller.classe().cycle, tokens.primary);
    // Rules match object names, so renaming a widget in a build method silently loses its style.
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#classe_detail_content"), QStringLiteral("background:{background};"))
            .rule(QStringLiteral("#classe_detail_header"),
                  QStringLiteral("border-radius:{radius.xl};background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,"
                                 "stop:1 %2);")
                      .arg(StyleSheetBuilder::css(cycle), StyleSheetBuilder::css(cycle.darker(133))))
            .rule(QStringLiteral("#classe_detail_header QLabel"), QStringLiteral("color:{onPrimary};background:transparent;"))
            .rule(QStringLiteral("#classe_detail_back"), QStringLiteral("border:none;background:transparent;"))
            .rule(QStringLiteral("#classe_detail_cycle_icon"),
                  QStringLiteral("background:rgba(255,255,255,0.2);border-radius:{radius.lg};"))
            .rule(QStringLiteral("#classe_detail_name"), QStringLiteral("font-size:{type.headline};font-weight:800;"))
            .rule(QStringLiteral("#classe_detail_cycle"),
                  QStringLiteral("background:rgba(255,255,255,0.22);border-radius:{radius.pill};"
                                 "padding:2px {space.md};font-weight:600;"))
            .rule(QStringLiteral("#classe_detail_count"), QStringLiteral("font-size:{type.display};font-weight:800;"))
            .rule(QStringLiteral("#classe_detail_count_caption"), QStringLiteral("font-size:{type.caption};"))
            .rule(QStringLiteral("#classe_subjects_add"),
                  QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                 "padding:{space.xs} {space.md};font-weight:700;"))
            .rule(QStringLiteral("#classe_subjects_search"),
                  QStringLiteral("background:{surfaceMuted};border:none;border-radius:{radius.lg};"
                                 "padding:{space.sm};color:{textPrimary};"))
            .rule(QStringLiteral("#classe_subjects_fold, #classe_subjects_clear_search"),
                  QStringLiteral("color:{primary};font-weight:600;border:none;text-align:left;"))
            .rule(QStringLiteral("#classe_subjects_reload"), QStringLiteral("border:none;background:transparent;"))
            .rule(QStringLiteral("#classe_session_header"),
                  QStringLiteral("text-align:left;font-weight:700;color:{textPrimary};background:{surface};"
                                 "border:1px solid {border};border-left:4px solid {primary};"
                                 "border-radius:{radius.md};padding:{space.sm} {space.md};"))
            .rule(QStringLiteral("#classe_session_header[open=\"true\"]"),
                  QStringLiteral("border-color:{primary};background:{primaryContainer};"))
            .rule(QStringLiteral("#classe_info_icon"),
                  QStringLiteral("background:{primaryContainer};border-radius:{radius.md};"))
            .rule(QStringLiteral("#classe_info_label"), QStringLiteral("color:{textMuted};font-size:{type.caption};"))
            .rule(QStringLiteral("#classe_info_value"), QStringLiteral("color:{textPrimary};font-weight:600;"))
            .rule(QStringLiteral("#classe_action_timetable"),
                  QStringLiteral("background:{primaryContainer};color:{primary};border:none;"
                                 "border-radius:{radius.lg};padding:{space.lg};font-weight:700;"))
            .rule(QStringLiteral("#classe_action_delete"),
                  QStringLiteral("background:{errorContainer};color:{error};border:none;"
                                 "border-radius:{radius.lg};padding:{space.lg};font-weight:700;"))
            .rule(QStringLiteral("#classe_subjects_loading"), QStringLiteral("color:{primary};"))
            .build());
}

} // namespace app
