/*
 * Builds the header of the student list as one column: a slim bar, a coloured panel with title,
 * chips and figure cards, an error banner, a search and sort row, and the filter bar. The
 * constructor creates the widgets once; after that setState, applyWidth and toggleVisibility store
 * what changed and call refresh, which rewrites the widgets from m_state, m_windowWidth and
 * m_panelVisible. Taps and typing leave as signals, so a new search, sort or view mode shows here
 * once the owner passes it back through setState. The window width decides what is shown, while
 * the section's own width decides how layPanel arranges the panel.
 */
#include "app/modules/eleves/views/eleves_header_section.h"

#include "app/core/constants/eleve_list_metrics.h"
#include "app/core/constants/eleve_palette.h"
#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/eleves/views/eleve_filter_bar.h"
#include "app/modules/eleves/views/eleve_kpi_card.h"
#include "app/modules/eleves/views/eleve_list_rules.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// A chip of the panel: white on the panel without an accent, the accent on
// white with one.
QToolButton *eleveHeaderChip(const QString &name, const QString &label, const QColor &accent, QWidget *parent)
{
    auto *chip = new QToolButton(parent);
    chip->setObjectName(name);
    chip->setText(label);
    // An empty label gives a square chip with only an icon, 34 by 34 at least; with a label the
    // width follows the text.
    chip->setToolButtonStyle(label.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    chip->setCursor(Qt::PointingHandCursor);
    // The style sheet selects on this property, so it is set at creation. Passing {} as the accent
    // gives an invalid QColor and therefore false.
    chip->setProperty("accented", accent.isValid());
    chip->setMinimumHeight(34);
    if (label.isEmpty())
        chip->setFixedWidth(34);
    return chip;
}

// An invalid accent falls back to white, the colour that reads on the panel, so callers pass {}
// for the chips without an accent. An icon keeps the colour it was drawn with, so refresh sets it
// again on each run.
void setEleveChipIcon(QToolButton *chip, const QString &icon, const QColor &accent)
{
    chip->setIcon(AppIcons::icon(icon, accent.isValid() ? accent : QColor(Qt::white), 16));
}

// The tip may be empty: the toggle and the view button get theirs in refresh, because it depends
// on the state.
QToolButton *eleveBarButton(const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    button->setFixedSize(34, 34);
    return button;
}

} // namespace

// The order of the calls is the order on screen, from top to bottom. Each builder also fills the
// member pointers that refresh uses without checking them, so refresh can only run after the last
// one, the filter bar included.
ElevesHeaderSection::ElevesHeaderSection(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("eleves_header"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(ThemeTokens::current().spacing.sm);
    m_column->addWidget(buildBar());
    m_column->addWidget(buildPanel());
    m_column->addWidget(buildBanner());
    m_column->addWidget(buildSearchRow());
    m_filterBar = new EleveFilterBar(this);
    m_column->addWidget(m_filterBar);
    refresh();
    // Both calls are needed for a theme change: applyStyle renews the colours held in the style
    // sheet, and refresh redraws the icons, whose colour is fixed when they are made.
    ThemeTokenSource::follow(this, [this]() {
        applyStyle();
        refresh();
    });
}

// Makes the slim bar that stands in for the panel. It repeats the filter, view and refresh actions
// of the chips and emits the same signals, so the owner need not know which of the two was tapped.
QFrame *ElevesHeaderSection::buildBar()
{
    m_bar = new QFrame(this);
    m_bar->setObjectName(QStringLiteral("eleves_collapsed_bar"));
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    m_toggle = eleveBarButton(QStringLiteral("eleves_header_toggle"), {}, m_bar);
    row->addWidget(m_toggle);
    m_barTitle = new QLabel(m_bar);
    m_barTitle->setObjectName(QStringLiteral("eleves_collapsed_title"));
    m_barTitle->setMinimumWidth(0);
    // With the Ignored policy the label's text no longer sets a minimum width. A long title is cut
    // short instead of pushing the buttons out or widening the window.
    m_barTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_barTitle, 1);
    m_barFilter = eleveBarButton(QStringLiteral("eleves_collapsed_filter"), t("eleve_view_filters"), m_bar);
    m_barView = eleveBarButton(QStringLiteral("eleves_collapsed_view"), {}, m_bar);
    m_barRefresh = eleveBarButton(QStringLiteral("eleves_collapsed_refresh"), t("eleve_view_refresh"), m_bar);
    row->addWidget(m_barFilter);
    row->addWidget(m_barView);
    row->addWidget(m_barRefresh);
    connect(m_toggle, &QToolButton::clicked, this, &ElevesHeaderSection::toggleVisibility);
    connect(m_barFilter, &QToolButton::clicked, this, &ElevesHeaderSection::filtersRequested);
    connect(m_barView, &QToolButton::clicked, this, &ElevesHeaderSection::viewModeToggled);
    // Drops a tap while a load is running, so one load cannot be asked for on top of another. The
    // refresh chip of the panel follows the same rule.
    connect(m_barRefresh, &QToolButton::clicked, this, [this]() {
        if (!m_state.loading)
            Q_EMIT refreshRequested();
    });
    return m_bar;
}

// Creates the title block, the chips and the figure cards but gives the three blocks no cell in
// m_panelGrid; layPanel does that, since their places depend on the width.
QFrame *ElevesHeaderSection::buildPanel()
{
    const auto &space = ThemeTokens::current().spacing;
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("eleves_header_panel"));
    m_panelGrid = new QGridLayout(m_panel);
    m_panelGrid->setContentsMargins(space.lg, space.lg, space.lg, space.lg);
    m_panelGrid->setHorizontalSpacing(space.lg);
    m_panelGrid->setVerticalSpacing(space.md);

    m_titleBlock = new QWidget(m_panel);
    auto *titleRow = new QHBoxLayout(m_titleBlock);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(space.sm);
    auto *icon = new QLabel(m_titleBlock);
    icon->setObjectName(QStringLiteral("eleves_header_icon"));
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    // The pixmap is made for the screen's pixel ratio so that it stays sharp on dense displays.
    // Its white does not come from the theme, so refresh has no need to redraw it.
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("school"), Qt::white, 24, devicePixelRatioF()));
    titleRow->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *title = new QLabel(t("eleve_view_header_title"), m_titleBlock);
    title->setObjectName(QStringLiteral("eleves_header_title"));
    auto *subtitle = new QLabel(t("eleve_view_header_subtitle"), m_titleBlock);
    subtitle->setObjectName(QStringLiteral("eleves_header_subtitle"));
    subtitle->setWordWrap(true);
    // Limits the wrapped subtitle to two lines plus 4 pixels: with a line spacing of 16 the limit
    // is 36. A longer translation is cut instead of making the panel taller.
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 4);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    titleRow->addLayout(texts, 1);

    // The chips scroll sideways when they do not fit.
    auto *chipsScroll = new QScrollArea(m_panel);
    chipsScroll->setObjectName(QStringLiteral("eleves_header_chips_scroll"));
    chipsScroll->setFrameShape(QFrame::NoFrame);
    // The holder grows with the viewport but not below the minimum its chips need. Past that point
    // the area scrolls sideways.
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_chips = chipsScroll;
    auto *chipsHolder = new QWidget(chipsScroll);
    chipsHolder->setObjectName(QStringLiteral("eleves_header_chips"));
    auto *chips = new QHBoxLayout(chipsHolder);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(space.sm);
    m_chipFilter = eleveHeaderChip(QStringLiteral("eleves_chip_filter"), t("eleve_view_action_filter"), {}, chipsHolder);
    // The dot is a child of the chip and in no layout, so it is placed by hand over the icon and
    // moves with the chip.
    m_filterDot = new QLabel(m_chipFilter);
    m_filterDot->setObjectName(QStringLiteral("eleves_chip_filter_dot"));
    m_filterDot->setFixedSize(8, 8);
    m_filterDot->move(14, 4);
    m_chipView = eleveHeaderChip(QStringLiteral("eleves_chip_view"), QString(), {}, chipsHolder);
    // This chip is created without a label because refresh sets its text, so eleveHeaderChip has
    // fixed it at 34 pixels with an icon only. setFixedWidth sets both minimum and maximum, so the
    // minimum must be put back to 0 afterwards; in the reverse order it would stay at
    // QWIDGETSIZE_MAX.
    m_chipView->setFixedWidth(QWIDGETSIZE_MAX);
    m_chipView->setMinimumWidth(0);
    m_chipView->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_chipExcel = eleveHeaderChip(QStringLiteral("eleves_chip_excel"), t("eleve_view_action_excel"),
                                  ElevePalette::exportSpreadsheet(), chipsHolder);
    m_chipPdf = eleveHeaderChip(QStringLiteral("eleves_chip_pdf"), t("eleve_view_action_pdf"), ElevePalette::exportPdf(),
                                chipsHolder);
    m_chipRefresh = eleveHeaderChip(QStringLiteral("eleves_chip_refresh"), QString(), {}, chipsHolder);
    m_chipRefresh->setProperty("circular", true);
    for (QToolButton *chip : {m_chipFilter, m_chipView, m_chipExcel, m_chipPdf, m_chipRefresh})
        chips->addWidget(chip);
    chips->addStretch(1);
    chipsScroll->setWidget(chipsHolder);
    // Room for the chips and, when they do not fit, the bar under them.
    chipsScroll->setFixedHeight(40 + chipsScroll->horizontalScrollBar()->sizeHint().height());

    m_kpis = new QWidget(m_panel);
    m_kpiGrid = new QGridLayout(m_kpis);
    m_kpiGrid->setContentsMargins(0, 0, 0, 0);
    m_kpiGrid->setSpacing(space.sm);
    m_total = new EleveKpiCard(ElevePalette::kpiTotal(), QStringLiteral("users"), QStringLiteral("eleve_view_stats_total"),
                               QStringLiteral("eleves_kpi_total"), m_kpis);
    m_inscrits = new EleveKpiCard(ElevePalette::kpiEnrolled(), QStringLiteral("check"),
                                  QStringLiteral("eleve_view_status_inscrits"), QStringLiteral("eleves_kpi_inscrits"), m_kpis);
    m_nonInscrits = new EleveKpiCard(ElevePalette::kpiNotEnrolled(), QStringLiteral("clock"),
                                     QStringLiteral("eleve_view_status_non_inscrits"),
                                     QStringLiteral("eleves_kpi_non_inscrits"), m_kpis);

    connect(m_chipFilter, &QToolButton::clicked, this, &ElevesHeaderSection::filtersRequested);
    connect(m_chipView, &QToolButton::clicked, this, &ElevesHeaderSection::viewModeToggled);
    // The export chips stay enabled during an export and only change text and icon, so this test
    // is what stops a second request. The PDF chip works the same way.
    connect(m_chipExcel, &QToolButton::clicked, this, [this]() {
        if (!m_state.exportingExcel)
            Q_EMIT exportExcelRequested();
    });
    connect(m_chipPdf, &QToolButton::clicked, this, [this]() {
        if (!m_state.exportingPdf)
            Q_EMIT exportPdfRequested();
    });
    connect(m_chipRefresh, &QToolButton::clicked, this, [this]() {
        if (!m_state.loading)
            Q_EMIT refreshRequested();
    });
    // Comes last because layPanel uses the chips' holder and all three cards. Without this call
    // the blocks would have no cell until the first resize.
    layPanel();
    return m_panel;
}

// Makes the error banner without text. refresh fills it and shows it only while
// m_state.errorMessage is not empty.
QFrame *ElevesHeaderSection::buildBanner()
{
    const auto &space = ThemeTokens::current().spacing;
    m_banner = new QFrame(this);
    m_banner->setObjectName(QStringLiteral("eleves_error"));
    auto *row = new QHBoxLayout(m_banner);
    row->setContentsMargins(space.md, space.sm, space.md, space.sm);
    // Aligned to the top so that the icon stays beside the first line when a long message wraps.
    row->addWidget(AppIcons::label(QStringLiteral("alert-circle"), QStringLiteral("error"), 20, m_banner), 0, Qt::AlignTop);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("eleves_error_text"));
    m_bannerText->setWordWrap(true);
    row->addWidget(m_bannerText, 1);
    return m_banner;
}

QWidget *ElevesHeaderSection::buildSearchRow()
{
    const auto &space = ThemeTokens::current().spacing;
    m_searchRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_searchRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(space.sm);
    auto *field = new QFrame(m_searchRow);
    field->setObjectName(QStringLiteral("eleves_search_card"));
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(space.sm, 0, 4, 0);
    fieldRow->setSpacing(4);
    fieldRow->addWidget(AppIcons::label(QStringLiteral("search"), QStringLiteral("textMuted"), 18, field));
    m_search = new QLineEdit(field);
    m_search->setObjectName(QStringLiteral("eleves_search"));
    m_search->setPlaceholderText(t("eleve_view_search_hint"));
    m_search->setFrame(false);
    m_search->setMinimumHeight(38);
    fieldRow->addWidget(m_search, 1);
    m_searchClear = new QToolButton(field);
    m_searchClear->setObjectName(QStringLiteral("eleves_search_clear"));
    m_searchClear->setAutoRaise(true);
    m_searchClear->setCursor(Qt::PointingHandCursor);
    m_searchClear->setToolTip(t("common_clear"));
    AppIcons::setButtonIcon(m_searchClear, QStringLiteral("close"), QStringLiteral("textMuted"), 14);
    fieldRow->addWidget(m_searchClear);
    row->addWidget(field, 1);
    m_sortLabel = new QLabel(t("eleve_view_sort_label"), m_searchRow);
    m_sortLabel->setObjectName(QStringLiteral("eleves_sort_label"));
    row->addWidget(m_sortLabel);
    m_sort = new QComboBox(m_searchRow);
    m_sort->setObjectName(QStringLiteral("eleves_sort"));
    m_sort->setMinimumHeight(38);
    m_sort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each entry stores its labelKey as data, so a choice is recognised by the key and not by the
    // translated text.
    for (const EleveListRules::SortOption &option : EleveListRules::sortOptions())
        m_sort->addItem(AppIcons::icon(QStringLiteral("sliders"), ThemeTokens::current().primary, 16),
                        AppTranslations::tr(option.labelKey), option.labelKey);
    row->addWidget(m_sort);
    // textEdited fires for the user's typing but not for setText, so the text that refresh writes
    // does not come back as a new search.
    connect(m_search, &QLineEdit::textEdited, this, &ElevesHeaderSection::searchEdited);
    // clear() does not raise textEdited either, so the owner learns of the emptied field only
    // through searchCleared.
    connect(m_searchClear, &QToolButton::clicked, this, [this]() {
        m_search->clear();
        Q_EMIT searchCleared();
    });
    // activated fires only when the user picks an entry, so the setCurrentIndex call in refresh
    // does not ask for a new sort. Picking the current entry again does emit sortChosen.
    connect(m_sort, &QComboBox::activated, this, [this](int index) {
        const QString key = m_sort->itemData(index).toString();
        for (const EleveListRules::SortOption &option : EleveListRules::sortOptions())
            if (option.labelKey == key) {
                Q_EMIT sortChosen(option.field, option.direction);
                return;
            }
    });
    return m_searchRow;
}

// Only the first call chooses whether the panel starts open: closed on a mobile width, open
// otherwise. Later calls keep the current choice, so a window first seen at mobile width and then
// widened still has its panel closed until it is toggled.
void ElevesHeaderSection::applyWidth(double windowWidth)
{
    m_windowWidth = windowWidth;
    if (!m_initialised) {
        m_initialised = true;
        m_panelVisible = !ResponsiveLayout::isMobile(windowWidth);
    }
    refresh();
}

// The signal goes out after refresh, so a listener that asks collapsedBarShown gets the new
// answer.
void ElevesHeaderSection::toggleVisibility()
{
    m_panelVisible = !m_panelVisible;
    refresh();
    Q_EMIT visibilityToggled();
}

// The bar holds the toggle, so it must be there whenever the panel is closed, or nothing in the
// header could open it again. On a mobile width it stays above the open panel too; on a wider
// window with the panel open it is hidden.
bool ElevesHeaderSection::collapsedBarShown() const
{
    return ResponsiveLayout::isMobile(m_windowWidth) || !m_panelVisible;
}

// Replaces the whole state and merges nothing, so the caller must fill in every field each time. A
// field left at its default overwrites the earlier value.
void ElevesHeaderSection::setState(const State &state)
{
    m_state = state;
    refresh();
}

// m_panelLayout is kept as an int and cast back here. A value that matches no layout gives an
// empty string.
QString ElevesHeaderSection::panelLayoutName() const
{
    switch (static_cast<EleveListMetrics::PanelLayout>(m_panelLayout)) {
    case EleveListMetrics::PanelLayout::Compact: return QStringLiteral("compact");
    case EleveListMetrics::PanelLayout::Regular: return QStringLiteral("regular");
    case EleveListMetrics::PanelLayout::Wide: return QStringLiteral("wide");
    }
    return {};
}

// Works from the section's own width, not from m_windowWidth, since margins or a side menu can
// make the two differ. It runs on every resize but moves widgets only when the layout kind
// changes.
void ElevesHeaderSection::layPanel()
{
    const auto layout = EleveListMetrics::panelLayout(width());
    // On one line the chips keep their whole width.
    const int chipsWidth = layout == EleveListMetrics::PanelLayout::Wide ? m_chips->widget()->sizeHint().width() + 4 : 0;
    // Outside Wide the minimum is 0, which lets the chip area become narrower than its chips and
    // scroll.
    if (m_chips->minimumWidth() != chipsWidth)
        m_chips->setMinimumWidth(chipsWidth);
    // Stands after the minimum width, which may need an update even when the layout stays the
    // same. The first call must get past this test to place the blocks, so m_panelLayout has to
    // start at a value that equals no layout.
    if (static_cast<int>(layout) == m_panelLayout)
        return;
    m_panelLayout = static_cast<int>(layout);
    // removeWidget takes a widget out of the grid without deleting or hiding it, so the blocks and
    // cards can be given new cells below.
    for (QWidget *block : std::initializer_list<QWidget *>{m_titleBlock, m_chips, m_kpis})
        m_panelGrid->removeWidget(block);
    for (QWidget *card : std::initializer_list<QWidget *>{m_total, m_inscrits, m_nonInscrits})
        m_kpiGrid->removeWidget(card);
    const bool compact = layout == EleveListMetrics::PanelLayout::Compact;
    const bool wide = layout == EleveListMetrics::PanelLayout::Wide;
    // Wide puts everything on one line: title, cards, chips. Column 1 has the only stretch, so the
    // cards take the width left by the fixed title and the chips.
    if (wide) {
        m_titleBlock->setFixedWidth(EleveListMetrics::kPanelTitleWidth);
        m_panelGrid->addWidget(m_titleBlock, 0, 0);
        m_panelGrid->addWidget(m_kpis, 0, 1);
        m_panelGrid->addWidget(m_chips, 0, 2);
        m_panelGrid->setColumnStretch(1, 1);
    } else {
        // Undoes the setFixedWidth of the Wide layout, which had set both limits; otherwise the
        // title would keep that width when stacked.
        m_titleBlock->setMinimumWidth(0);
        m_titleBlock->setMaximumWidth(QWIDGETSIZE_MAX);
        m_panelGrid->addWidget(m_titleBlock, 0, 0);
        m_panelGrid->addWidget(m_chips, 1, 0);
        m_panelGrid->addWidget(m_kpis, 2, 0);
        // Column 1 is empty when the blocks are stacked. Its stretch must go back to 0, or it
        // would take the spare width from column 0.
        m_panelGrid->setColumnStretch(1, 0);
    }
    // Clears the stretch left by the previous layout. Going from three cards in a row to Compact,
    // which uses two columns, column 2 would otherwise keep a stretch of 1 and hold an empty strip
    // at the right.
    for (int c = 0; c < 3; ++c)
        m_kpiGrid->setColumnStretch(c, 0);
    if (compact) {
        // In Compact the total spans both columns of the first row, and the other two cards share
        // the second row equally.
        m_kpiGrid->addWidget(m_total, 0, 0, 1, 2);
        m_kpiGrid->addWidget(m_inscrits, 1, 0);
        m_kpiGrid->addWidget(m_nonInscrits, 1, 1);
        m_kpiGrid->setColumnStretch(0, 1);
        m_kpiGrid->setColumnStretch(1, 1);
    } else {
        m_kpiGrid->addWidget(m_total, 0, 0);
        m_kpiGrid->addWidget(m_inscrits, 0, 1);
        m_kpiGrid->addWidget(m_nonInscrits, 0, 2);
        for (int c = 0; c < 3; ++c)
            m_kpiGrid->setColumnStretch(c, 1);
    }
    // Only Regular, where the three cards have a full row to themselves, uses the roomier form. In
    // Compact they share a narrow width, and in Wide they share the line with the title and the
    // chips.
    for (EleveKpiCard *card : {m_total, m_inscrits, m_nonInscrits})
        card->setDense(compact || wide);
}

void ElevesHeaderSection::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layPanel();
}

// Rewrites the widgets from the stored state and emits none of the section's signals, so it can be
// called after any change and as often as needed.
void ElevesHeaderSection::refresh()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const bool barShown = collapsedBarShown();
    m_bar->setVisible(barShown);
    m_panel->setVisible(m_panelVisible);
    m_toggle->setIcon(AppIcons::icon(m_panelVisible ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                                     tokens.primary, 20));
    m_toggle->setToolTip(m_panelVisible ? t("scolarite_view_header_hide") : t("scolarite_view_header_show"));
    // The count replaces the {count} placeholder, so each translation can put it where its grammar
    // needs it.
    m_barTitle->setText(t("eleve_view_header_count").replace(QStringLiteral("{count}"),
                                                             QString::number(m_state.totalEleves)));
    // One active filter is enough. The flag colours the filter icon of the bar and shows the dot
    // on the filter chip, so both forms of the header tell the same.
    const bool filtersOn = m_state.activeFiltersCount >= 1;
    m_barFilter->setProperty("filtersOn", filtersOn);
    m_barFilter->setIcon(AppIcons::icon(QStringLiteral("filter"), filtersOn ? ElevePalette::filtersOn() : tokens.primary, 20));
    // Icon and tip name the mode a tap leads to, not the current one: in table view the button
    // offers the grid.
    m_barView->setIcon(AppIcons::icon(m_state.isTableView ? QStringLiteral("grid") : QStringLiteral("list"), tokens.primary, 20));
    m_barView->setToolTip(m_state.isTableView ? t("common_grid_mode") : t("common_list_mode"));
    m_barRefresh->setEnabled(!m_state.loading);
    m_barRefresh->setIcon(AppIcons::icon(m_state.loading ? QStringLiteral("clock") : QStringLiteral("refresh"), tokens.primary, 20));

    setEleveChipIcon(m_chipFilter, QStringLiteral("filter"), {});
    m_filterDot->setVisible(filtersOn);
    m_chipView->setText(m_state.isTableView ? t("eleve_view_action_more") : t("eleve_view_view_list"));
    setEleveChipIcon(m_chipView, m_state.isTableView ? QStringLiteral("grid") : QStringLiteral("list"), {});
    // Both exports depend on the same right, canAfficher, and are hidden rather than disabled
    // without it.
    m_chipExcel->setVisible(m_state.canAfficher);
    m_chipPdf->setVisible(m_state.canAfficher);
    m_chipExcel->setText(m_state.exportingExcel ? QStringLiteral("…") : t("eleve_view_action_excel"));
    m_chipPdf->setText(m_state.exportingPdf ? QStringLiteral("…") : t("eleve_view_action_pdf"));
    setEleveChipIcon(m_chipExcel, m_state.exportingExcel ? QStringLiteral("clock") : QStringLiteral("grid"),
                     ElevePalette::exportSpreadsheet());
    setEleveChipIcon(m_chipPdf, m_state.exportingPdf ? QStringLiteral("clock") : QStringLiteral("download"),
                     ElevePalette::exportPdf());
    setEleveChipIcon(m_chipRefresh, m_state.loading ? QStringLiteral("clock") : QStringLiteral("refresh"), {});

    // The cards count from the enrolled and not enrolled totals, while the bar title uses
    // totalEleves. The two agree only if the owner supplies matching numbers.
    const EleveListRules::Figures figures = EleveListRules::figures(m_state.totalInscrits, m_state.totalNonInscrits);
    // The total is the whole that the other two are compared with, so it is given no ratio.
    m_total->setFigure(figures.total, std::nullopt);
    m_inscrits->setFigure(figures.inscrits, figures.inscritsRatio);
    m_nonInscrits->setFigure(figures.nonInscrits, figures.nonInscritsRatio);

    m_banner->setVisible(!m_state.errorMessage.isEmpty());
    m_bannerText->setText(m_state.errorMessage);

    // The field is left alone while it has the focus, so a late state cannot overwrite what is
    // being typed. The comparison ignores outer spaces: with "6e a " in the field and "6e a" as
    // the query, nothing is rewritten.
    if (!m_search->hasFocus() && m_search->text().trimmed() != m_state.searchQuery)
        m_search->setText(m_state.searchQuery);
    // Follows the query in the state, not the text in the field, so the button appears once the
    // owner has taken over the search.
    m_searchClear->setVisible(!m_state.searchQuery.isEmpty());
    m_sortLabel->setVisible(!ResponsiveLayout::isMobile(m_windowWidth));
    // The index is used directly as a row of the box, which was filled in the order of
    // sortOptions. An extra entry added only to the box would shift the selection.
    m_sort->setCurrentIndex(EleveListRules::sortIndex(m_state.sortField, m_state.sortDirection));
    m_filterBar->setVisible(m_state.showFilterBar);
    // Replaces the spacing set in the constructor, because the gap depends on the window width: 6
    // pixels when very narrow, 8 otherwise.
    const int gap = EleveListMetrics::isVeryNarrow(m_windowWidth) ? 6 : 8;
    m_column->setSpacing(gap);
    // The chips' texts may have changed their width.
    if (m_panelLayout == static_cast<int>(EleveListMetrics::PanelLayout::Wide))
        m_chips->setMinimumWidth(m_chips->widget()->sizeHint().width() + 4);
}

// The rules find their widgets by object name, so renaming a widget in a builder means changing
// its rule here as well. Names in braces stand for theme tokens; colours from ElevePalette are
// joined in through StyleSheetBuilder::css.
void ElevesHeaderSection::applyStyle()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    // The second colour of the panel's gradient, which runs from the plain primary at the top left
    // to this mix at the bottom right.
    const QColor light = ElevePalette::blend(tokens.primary, QColor(Qt::white), 0.06);
    // The radii go with sizes set in the builders: 17 is half of the chips' 34 pixel height and
    // gives round ends, and 4 is half of the 8 pixel dot. Change them together. The Excel and PDF
    // rules name two ids, so their text colour wins over the general chip rule wherever they stand
    // in the list.
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#eleves_collapsed_bar"),
                  QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.md};"))
            .rule(QStringLiteral("#eleves_collapsed_title"),
                  QStringLiteral("color:{textPrimary};font-weight:700;font-size:{type.body};"))
            .rule(QStringLiteral("#eleves_header_panel"),
                  QStringLiteral("border:none;border-radius:{radius.lg};background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                                 "stop:0 {primary},stop:1 ") + StyleSheetBuilder::css(light) + QStringLiteral(");"))
            .rule(QStringLiteral("#eleves_header_icon"),
                  QStringLiteral("background:rgba(255,255,255,0.18);border-radius:{radius.md};"))
            .rule(QStringLiteral("#eleves_header_title"),
                  QStringLiteral("color:{onPrimary};font-size:{type.title};font-weight:700;background:transparent;"))
            .rule(QStringLiteral("#eleves_header_subtitle"),
                  QStringLiteral("color:{onPrimary};font-size:{type.small};background:transparent;"))
            .rule(QStringLiteral("#eleves_header_chips_scroll, #eleves_header_chips"),
                  QStringLiteral("background:transparent;"))
            .rule(QStringLiteral("#eleves_header_chips QToolButton"),
                  QStringLiteral("color:{onPrimary};background:rgba(255,255,255,0.16);border:1px solid "
                                 "rgba(255,255,255,0.28);border-radius:17px;padding:0 10px;font-weight:600;"))
            .rule(QStringLiteral("#eleves_header_chips QToolButton[accented=\"true\"]"),
                  QStringLiteral("background:{card};border:none;"))
            .rule(QStringLiteral("#eleves_header_chips QToolButton#eleves_chip_excel"),
                  QStringLiteral("color:") + StyleSheetBuilder::css(ElevePalette::exportSpreadsheet()) + u';')
            .rule(QStringLiteral("#eleves_header_chips QToolButton#eleves_chip_pdf"),
                  QStringLiteral("color:") + StyleSheetBuilder::css(ElevePalette::exportPdf()) + u';')
            .rule(QStringLiteral("#eleves_chip_refresh"), QStringLiteral("padding:0;"))
            .rule(QStringLiteral("#eleves_chip_filter_dot"),
                  QStringLiteral("background:{error};border-radius:4px;border:none;padding:0;"))
            .rule(QStringLiteral("#eleves_error"),
                  QStringLiteral("background:{errorContainer};border:1px solid {errorBorder};border-radius:{radius.md};"))
            .rule(QStringLiteral("#eleves_error_text"), QStringLiteral("color:{error};"))
            .rule(QStringLiteral("#eleves_search_card"),
                  QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.md};"))
            .rule(QStringLiteral("#eleves_search"), QStringLiteral("background:transparent;border:none;color:{textPrimary};"))
            .rule(QStringLiteral("#eleves_sort_label"), QStringLiteral("color:{textSecondary};font-size:{type.small};"))
            .build());
}

} // namespace app
