/*
 * Paints the coloured header band and lays out its title, tool chips and three figure cards. The
 * constructor builds every widget once; afterwards they are only restyled, shown or hidden, and
 * moved between grid cells. Data enters through setState, which keeps a copy that refreshChips
 * reads again when a resize changes the chips' form. Width enters through resizeEvent, which sets
 * the compact and wide flags that relayout and refreshChips depend on. Clicks leave as the panel's
 * own signals, so a chip's look follows the next state handed in, not the click itself.
 */
#include "app/modules/inscriptions/views/inscriptions_header_panel.h"

#include "app/core/constants/inscription_palette.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// Sets only what the chips share. Icon, text and colours are missing until styleInscriptionChip
// has run, which the constructor's closing setState call brings about.
QToolButton *inscriptionHeaderChip(const QString &name, QWidget *parent)
{
    auto *chip = new QToolButton(parent);
    chip->setObjectName(name);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    chip->setMinimumHeight(32);
    return chip;
}

// Can be called repeatedly on the same chip: each call overwrites icon, text, tooltip and style
// sheet, so nothing of the former look survives. In compact form the label moves from the text to
// the tooltip, so an icon-only chip can still be identified.
void styleInscriptionChip(QToolButton *chip, const QString &icon, const QString &label, bool active,
                          const QColor &accent, bool compact)
{
    // The accent is drawn on the nearly white fill of an active chip; an inactive chip lets the
    // band show through and needs white content.
    const QColor content = active ? accent : QColor(Qt::white);
    chip->setIcon(AppIcons::icon(icon, content, 16));
    chip->setText(compact ? QString() : label);
    chip->setToolTip(compact ? label : QString());
    chip->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    chip->setProperty("active", active);
    // The 16 px radius is half the 32 px minimum height, which gives round ends at that height.
    chip->setStyleSheet(active ? QStringLiteral("QToolButton { background: rgba(255,255,255,0.92); color: %1;"
                                                " border: none; border-radius: 16px; padding: 4px 10px;"
                                                " font-weight: 600; }")
                                     .arg(accent.name())
                               : QStringLiteral("QToolButton { background: rgba(255,255,255,0.14); color: white;"
                                                " border: 1px solid rgba(255,255,255,0.55); border-radius: 16px;"
                                                " padding: 4px 10px; font-weight: 600; }"));
}

} // namespace

InscriptionsHeaderPanel::InscriptionsHeaderPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("inscriptions_header_panel"));
    // Its layout follows its own width: it must be free to shrink first.
    setMinimumWidth(1);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(16, 16, 16, 16);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(12);

    m_titleBlock = new QWidget(this);
    auto *titleRow = new QHBoxLayout(m_titleBlock);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(10);
    auto *tile = new QLabel(m_titleBlock);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(QStringLiteral("user-plus"), Qt::white, 20));
    tile->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.18); border-radius: 10px;"));
    titleRow->addWidget(tile);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *title = new QLabel(t("inscriptions_header_title"), m_titleBlock);
    title->setObjectName(QStringLiteral("inscriptions_header_title"));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 700;"));
    texts->addWidget(title);
    auto *subtitle = new QLabel(t("inscriptions_header_subtitle"), m_titleBlock);
    subtitle->setObjectName(QStringLiteral("inscriptions_header_subtitle"));
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85); font-size: 12px;"));
    texts->addWidget(subtitle);
    // The stretch lets the texts take the spare width and keeps the hide button at the right edge.
    titleRow->addLayout(texts, 1);
    m_hide = new QToolButton(m_titleBlock);
    m_hide->setObjectName(QStringLiteral("inscriptions_header_hide"));
    m_hide->setAutoRaise(true);
    m_hide->setCursor(Qt::PointingHandCursor);
    m_hide->setIcon(AppIcons::icon(QStringLiteral("chevron-up"), Qt::white, 18));
    m_hide->setToolTip(t("scolarite_view_header_hide"));
    titleRow->addWidget(m_hide, 0, Qt::AlignTop);
    connect(m_hide, &QToolButton::clicked, this, &InscriptionsHeaderPanel::hideRequested);

    m_toolbar = new QWidget(this);
    auto *tools = new QHBoxLayout(m_toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(8);
    m_filters = inscriptionHeaderChip(QStringLiteral("inscriptions_chip_filters"), m_toolbar);
    m_view = inscriptionHeaderChip(QStringLiteral("inscriptions_chip_view"), m_toolbar);
    m_drafts = inscriptionHeaderChip(QStringLiteral("inscriptions_chip_drafts"), m_toolbar);
    m_refresh = inscriptionHeaderChip(QStringLiteral("inscriptions_chip_refresh"), m_toolbar);
    // A plain text label that takes the refresh chip's place while loading; refreshChips shows one
    // or the other.
    m_spinner = new QLabel(QStringLiteral("…"), m_toolbar);
    m_spinner->setObjectName(QStringLiteral("inscriptions_chip_refresh_spinner"));
    m_spinner->setStyleSheet(QStringLiteral("color: white; font-weight: 700; padding: 0 8px;"));
    // The casts give the braced list one element type, without which the loop could not deduce it.
    // The list order is the order on screen.
    for (QWidget *w : {static_cast<QWidget *>(m_filters), static_cast<QWidget *>(m_view),
                       static_cast<QWidget *>(m_drafts), static_cast<QWidget *>(m_refresh), m_spinner})
        tools->addWidget(w);
    tools->addStretch(1);
    // The handlers sit outside the panel: a click changes neither m_state nor the chips here.
    connect(m_filters, &QToolButton::clicked, this, &InscriptionsHeaderPanel::filtersRequested);
    connect(m_view, &QToolButton::clicked, this, &InscriptionsHeaderPanel::viewModeToggled);
    connect(m_drafts, &QToolButton::clicked, this, &InscriptionsHeaderPanel::draftsRequested);
    connect(m_refresh, &QToolButton::clicked, this, &InscriptionsHeaderPanel::refreshRequested);

    m_kpis = new QWidget(this);
    m_kpiGrid = new QGridLayout(m_kpis);
    m_kpiGrid->setContentsMargins(0, 0, 0, 0);
    m_kpiGrid->setSpacing(10);
    // These calls must come before the share label and bar below, which use m_filteredCard as
    // parent and m_filteredColumn as layout, both set by kpiCard.
    kpiCard(QStringLiteral("user-plus"), t("inscriptions_total"), InscriptionPalette::blue(), &m_total, &m_totalCard);
    kpiCard(QStringLiteral("filter"), t("inscriptions_filtered"), InscriptionPalette::green(), &m_filtered,
            &m_filteredCard);
    kpiCard(QStringLiteral("layers"), t("inscriptions_kpi_classes"), InscriptionPalette::orange(), &m_classes,
            &m_classesCard);
    m_total->setObjectName(QStringLiteral("inscriptions_kpi_total"));
    m_filtered->setObjectName(QStringLiteral("inscriptions_kpi_filtered"));
    m_classes->setObjectName(QStringLiteral("inscriptions_kpi_classes"));
    m_percent = new QLabel(m_filteredCard);
    m_percent->setObjectName(QStringLiteral("inscriptions_kpi_filtered_pct"));
    m_percent->setStyleSheet(InscriptionPalette::css(QStringLiteral("color: {green}; font-weight: 600; font-size: 12px;")));
    m_bar = new QProgressBar(m_filteredCard);
    m_bar->setObjectName(QStringLiteral("inscriptions_kpi_filtered_bar"));
    // A thousand steps let the bar move by tenths of a percent, the same precision as the text
    // beside it.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    m_bar->setStyleSheet(InscriptionPalette::css(QStringLiteral("QProgressBar { background: {border}; border: none; border-radius: 2px; }"
                                        "QProgressBar::chunk { background: {green}; border-radius: 2px; }")));
    // Created without a parent, since addLayout below hands it to the card's column. The column
    // then reads caption, figure with share, bar.
    auto *line = new QHBoxLayout();
    line->addWidget(m_filtered);
    line->addWidget(m_percent);
    line->addStretch(1);
    m_filteredColumn->addLayout(line);
    m_filteredColumn->addWidget(m_bar);
    // Places the widgets with the initial flags; resizeEvent arranges them again once the real
    // width calls for another form.
    relayout();
    setState({});
}

// Builds one card and returns the figure's label and the card through the two out pointers. The
// address in cardOut also selects the variant: for &m_filteredCard the figure is left out of the
// column, and the column is kept in m_filteredColumn for the constructor to complete. Passing
// another address for that card would leave m_filteredColumn unset.
QWidget *InscriptionsHeaderPanel::kpiCard(const QString &icon, const QString &label, const QColor &accent, QLabel **value,
                                          QWidget **cardOut)
{
    auto *card = new QFrame(m_kpis);
    card->setObjectName(QStringLiteral("inscriptions_kpi_card"));
    // The selector names the card so that the white fill and radius do not spread to the labels
    // inside it.
    card->setStyleSheet(QStringLiteral("#inscriptions_kpi_card { background: white; border-radius: 12px; }"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    auto *tile = new QLabel(card);
    tile->setFixedSize(32, 32);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(icon, accent, 16));
    // A faint tint of the accent. HexArgb is needed because the default colour name drops the
    // alpha and would give a solid tile.
    QColor fill = accent;
    fill.setAlphaF(0.12);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(fill.name(QColor::HexArgb)));
    row->addWidget(tile);
    auto *column = new QVBoxLayout();
    column->setSpacing(0);
    auto *caption = new QLabel(label, card);
    caption->setStyleSheet(InscriptionPalette::css(QStringLiteral("color: {muted}; font-size: 11px;")));
    column->addWidget(caption);
    *value = new QLabel(QStringLiteral("0"), card);
    (*value)->setStyleSheet(InscriptionPalette::css(QStringLiteral("color: {ink}; font-size: 20px; font-weight: 700;")));
    // The filtered figure's line also holds its share and bar.
    if (cardOut != &m_filteredCard)
        column->addWidget(*value);
    else
        m_filteredColumn = column;
    row->addLayout(column, 1);
    *cardOut = card;
    return card;
}

// Replaces the whole state, so the caller passes every field each time, not just the changed ones.
void InscriptionsHeaderPanel::setState(const State &state)
{
    m_state = state;
    m_total->setText(QString::number(state.stats.total));
    m_filtered->setText(QString::number(state.stats.filtered));
    // filteredPct is a fraction: 0.375 reads "37.5%" and sets the bar to 375.
    m_percent->setText(QString::number(state.stats.filteredPct * 100, 'f', 1) + QLatin1Char('%'));
    // Only the bar is clamped: 1.5 fills it at 1000 while the text reads "150.0%". An unclamped
    // value would fall outside the bar's range and be ignored.
    m_bar->setValue(int(std::clamp(state.stats.filteredPct, 0.0, 1.0) * 1000));
    m_classes->setText(QString::number(state.stats.classes));
    refreshChips();
}

// Works from m_state and m_compact alone, so both setState and resizeEvent can call it, provided
// they update those first.
void InscriptionsHeaderPanel::refreshChips()
{
    const QColor theme = InscriptionListRules::themeColor();
    styleInscriptionChip(m_filters, QStringLiteral("filter"), t("common_filters"), m_state.activeFilters > 0,
                         InscriptionPalette::orange(), m_compact);
    // While the table is on, the chip carries the grid icon and label and is drawn active;
    // otherwise it carries the list ones.
    styleInscriptionChip(m_view, m_state.tableView ? QStringLiteral("grid") : QStringLiteral("list"),
                         m_state.tableView ? t("users_tool_grid") : t("users_tool_list"), m_state.tableView, theme,
                         m_compact);
    // Three drafts add " (3)" to the title, none leaves it bare. In compact form the count is seen
    // only in the tooltip.
    QString drafts = t("inscription_drafts_title");
    if (m_state.drafts >= 1)
        drafts += QStringLiteral(" (") + QString::number(m_state.drafts) + QLatin1Char(')');
    styleInscriptionChip(m_drafts, QStringLiteral("inbox"), drafts, m_state.drafts > 0, InscriptionPalette::blueGrey(),
                         m_compact);
    m_drafts->setVisible(m_state.canCreer);
    styleInscriptionChip(m_refresh, QStringLiteral("refresh"), t("inscriptions_refresh"), false, theme, m_compact);
    // Hiding the chip also keeps a second refresh from being clicked while one is loading.
    m_refresh->setVisible(!m_state.loading);
    m_spinner->setVisible(m_state.loading);
    m_hide->setVisible(!m_compact);
}

// Rearranges only when the width crosses a threshold, not at each pixel of a drag. The flags are
// stored before the two calls because both read them, and the chips are restyled because their
// labels and the hide button depend on m_compact.
void InscriptionsHeaderPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const double p = event->size().width();
    const bool compact = InscriptionListRules::isCompactPanel(p);
    const bool wide = InscriptionListRules::isWidePanel(p);
    if (compact != m_compact || wide != m_wide || !m_laidOut) {
        m_compact = compact;
        m_wide = wide;
        relayout();
        refreshChips();
    }
}

// Takes the widgets out of both grids and puts them back for the current flags. removeWidget
// neither deletes nor reparents, and does nothing for a widget not yet placed, so the first call
// needs no special case.
void InscriptionsHeaderPanel::relayout()
{
    m_laidOut = true;
    for (QWidget *w : {m_titleBlock, m_toolbar, m_kpis})
        m_grid->removeWidget(w);
    // A grid keeps its column stretches after its widgets leave. Without the reset, column 1 would
    // go on claiming width in the stacked form, where only column 0 is used.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, 0);
    if (m_wide) {
        // Fixing the title's width leaves the spare room to the cards in the stretched middle
        // column.
        m_titleBlock->setFixedWidth(220);
        m_grid->addWidget(m_titleBlock, 0, 0);
        m_grid->addWidget(m_kpis, 0, 1);
        m_grid->addWidget(m_toolbar, 0, 2);
        m_grid->setColumnStretch(1, 1);
    } else {
        // setFixedWidth set both limits, so both must be lifted or the title would stay at 220 px
        // when stacked.
        m_titleBlock->setMinimumWidth(0);
        m_titleBlock->setMaximumWidth(QWIDGETSIZE_MAX);
        m_grid->addWidget(m_titleBlock, 0, 0);
        m_grid->addWidget(m_toolbar, 1, 0);
        m_grid->addWidget(m_kpis, 2, 0);
        m_grid->setColumnStretch(0, 1);
    }
    for (QWidget *w : {m_totalCard, m_filteredCard, m_classesCard})
        m_kpiGrid->removeWidget(w);
    // Same reason as above: going from three columns to two would otherwise leave an empty third
    // column taking its share.
    for (int c = 0; c < 3; ++c)
        m_kpiGrid->setColumnStretch(c, 0);
    if (m_compact) {
        // The total spans both columns, with the other two cards side by side below it.
        m_kpiGrid->addWidget(m_totalCard, 0, 0, 1, 2);
        m_kpiGrid->addWidget(m_filteredCard, 1, 0);
        m_kpiGrid->addWidget(m_classesCard, 1, 1);
        m_kpiGrid->setColumnStretch(0, 1);
        m_kpiGrid->setColumnStretch(1, 1);
    } else {
        m_kpiGrid->addWidget(m_totalCard, 0, 0);
        m_kpiGrid->addWidget(m_filteredCard, 0, 1);
        m_kpiGrid->addWidget(m_classesCard, 0, 2);
        for (int c = 0; c < 3; ++c)
            m_kpiGrid->setColumnStretch(c, 1);
    }
}

// The gradient is rebuilt from the current rectangle, so it follows each resize. The area outside
// the rounded corners is left unpainted and shows what lies behind. The base paintEvent is not
// called, so a frame shape set on the panel would not appear.
void InscriptionsHeaderPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor theme = InscriptionListRules::themeColor();
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, theme);
    gradient.setColorAt(1, theme.lighter(125));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(path, gradient);
}

} // namespace app
