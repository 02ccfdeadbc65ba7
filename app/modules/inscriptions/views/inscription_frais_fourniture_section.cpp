/*
 * Draws the supplies checklist as one card with a header, action chips, a grid of tiles and a
 * total bar. Both the constructor and setInputs go through build(), which discards the card and
 * creates another from m_inputs, so widgets are not updated in place. Tiles are placed by
 * layoutTiles, first from build() and later from the event filter when the tile area's width calls
 * for another number of columns. Taps and chip clicks only call the owner's callbacks; the
 * selection on screen changes when the owner calls setInputs.
 */
#include "app/modules/inscriptions/views/inscription_frais_fourniture_section.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Spacing in pixels between tiles, both across and down.
constexpr int kGap = 8;

// The 22 x 22 box of a tile.
QLabel *checkBox(bool ticked, const QColor &color, QWidget *parent)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *box = new QLabel(parent);
    box->setObjectName(QStringLiteral("fourniture_check"));
    box->setFixedSize(22, 22);
    box->setAlignment(Qt::AlignCenter);
    // The state is also kept as a dynamic property, since the style sheet holds only the resulting
    // colours.
    box->setProperty("ticked", ticked);
    // When ticked, fill and border take the same colour, so the box looks solid behind the check
    // mark.
    box->setStyleSheet(QStringLiteral("#fourniture_check{background:%1;border:1.5px solid %2;border-radius:6px;}")
                           .arg(InscriptionPanelStyle::css(ticked ? color : tokens.surface),
                                InscriptionPanelStyle::css(ticked ? color : tokens.borderStrong)));
    // The pixmap is requested at the parent's pixel ratio to suit high-density screens, so parent
    // must not be null for a ticked box.
    if (ticked)
        box->setPixmap(AppIcons::pixmap(QStringLiteral("check"), tokens.onPrimary, 14, parent->devicePixelRatioF()));
    return box;
}

// A tile: the whole of it answers a tap.
class FournitureTile : public QFrame {
public:
    // Builds one of two arrangements. With grid false, box, name and amount share a row; with grid
    // true, box and amount sit above the name. The arrangement is fixed for the tile's life, which
    // is why layoutTiles creates tiles again instead of moving them.
    FournitureTile(const FraisFournitureOption &option, bool selected, const QColor &color, const QString &amount,
                   std::function<void()> onTap, bool grid, QWidget *parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        const ThemeTokens &tokens = ThemeTokens::current();
        // The option's id in the name lets the style sheet below select this frame by its object
        // name, so the border does not spread to the child labels.
        setObjectName(QStringLiteral("fourniture_tile_%1").arg(option.id));
        setProperty("selected", selected);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:%3px solid %4;border-radius:10px;}"
                                     "QLabel{background:transparent;}")
                          .arg(objectName(),
                               selected ? InscriptionPanelStyle::tint(color, 0.08)
                                        : InscriptionPanelStyle::css(tokens.surfaceMuted),
                               selected ? QStringLiteral("1.4") : QStringLiteral("1"),
                               selected ? InscriptionPanelStyle::tint(color, 0.45)
                                        : InscriptionPanelStyle::css(tokens.border)));
        auto *name = InscriptionPanelStyle::text(option.nom, this, QStringLiteral("fourniture_tile_name"));
        name->setStyleSheet(QStringLiteral("font-size:13px;color:%1;").arg(InscriptionPanelStyle::css(tokens.textPrimary)));
        auto *value = InscriptionPanelStyle::text(amount, this, QStringLiteral("fourniture_tile_amount"));
        value->setStyleSheet(QStringLiteral("font-size:13px;font-weight:700;color:%1;")
                                 .arg(InscriptionPanelStyle::css(selected ? color : tokens.textPrimary)));
        if (!grid) {
            auto *row = new QHBoxLayout(this);
            row->setContentsMargins(10, 9, 10, 9);
            row->setSpacing(10);
            // The name takes the spare width and wraps, while the amount keeps its natural width.
            // m_amount stays null on this path, so resizeEvent leaves the amount uncut.
            row->addWidget(checkBox(selected, color, this));
            name->setWordWrap(true);
            row->addWidget(name, 1);
            row->addWidget(value);
            return;
        }
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(10, 9, 10, 9);
        column->setSpacing(6);
        auto *top = new QHBoxLayout();
        top->setSpacing(8);
        top->addWidget(checkBox(selected, color, this));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(0);
        // Ignored makes the layout disregard the label's preferred width. A long amount therefore
        // cannot widen the tile or its column; it gets whatever remains beside the box and is cut
        // to fit in resizeEvent.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_amount = value;
        // The full amount is kept apart because the label's own text is replaced by the shortened
        // one. Cutting from the label's text would not bring characters back when the tile grows
        // again.
        m_amountText = amount;
        top->addWidget(value, 1);
        column->addLayout(top);
        name->setWordWrap(true);
        // Limits the name to about three lines, plus 2 px of slack: with a line spacing of 16 the
        // limit is 50 px. Longer names are clipped at the bottom.
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 3 + 2);
        name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(name);
        // Takes up the extra height when a neighbour in the same grid row is taller, so box and
        // name stay at the top.
        column->addStretch(1);
    }

protected:
    // A tap counts on release, and only with the left button and the pointer still inside, so
    // dragging off the tile cancels it. Handled taps do not reach the base class, which would
    // ignore the event and let it pass on to the parent.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
            // The owner may answer by calling setInputs, which schedules this tile for deletion,
            // so no member is used after the call.
            m_onTap();
            return;
        }
        QFrame::mouseReleaseEvent(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        // The amount stays on one line, cut with an ellipsis when too long.
        if (m_amount)
            m_amount->setText(m_amount->fontMetrics().elidedText(m_amountText, Qt::ElideRight,
                                                                 std::max(0, m_amount->width())));
    }

private:
    // May be empty; the release handler tests it before calling.
    std::function<void()> m_onTap;
    // Set only in the grid arrangement; null means there is nothing to shorten.
    QLabel *m_amount = nullptr;
    QString m_amountText;
};

// Creates a rounded button whose text and icon share one colour. Highlighting changes only
// background and border, and the caller connects the click.
QPushButton *actionChip(const QString &objectName, const QString &label, const QString &icon, const QColor &color,
                        bool highlighted, QWidget *parent)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *chip = new QPushButton(label, parent);
    chip->setObjectName(objectName);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setIcon(AppIcons::icon(icon, color, 14));
    chip->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border:1px solid %3;border-radius:14px;"
                                       "padding:4px 10px;font-size:12px;font-weight:600;}")
                            .arg(InscriptionPanelStyle::css(color),
                                 highlighted ? InscriptionPanelStyle::tint(color, 0.12)
                                             : InscriptionPanelStyle::css(tokens.surface),
                                 highlighted ? InscriptionPanelStyle::tint(color, 0.30)
                                             : InscriptionPanelStyle::css(tokens.border)));
    return chip;
}

} // namespace

InscriptionFraisFournitureSection::InscriptionFraisFournitureSection(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("inscription_fournitures_section"));
    // The layout must exist before build() runs, because build() adds the card through layout().
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    build();
}

int InscriptionFraisFournitureSection::columnsForWidth(int width)
{
    // The limits belong to the wider class: 419 gives one column, 420 gives two and 720 gives
    // three. A width of 0 gives one, so the result can be used as a divisor in layoutTiles.
    if (width < 420)
        return 1;
    if (width < 720)
        return 2;
    return 3;
}

double InscriptionFraisFournitureSection::selectedTotal(const QList<FraisFournitureOption> &options,
                                                        const QSet<qint64> &selected)
{
    // The sum walks the options, not the ids, so an id without an option adds nothing. With
    // options 1 at 5000 and 2 at 7000, the selection {2, 9} gives 7000.
    double total = 0;
    for (const FraisFournitureOption &option : options)
        if (selected.contains(option.id))
            total += option.montant;
    return total;
}

// Ignores the selection. build() shows this sum only while nothing is ticked, as a hint of what
// the whole list costs.
double InscriptionFraisFournitureSection::catalogueTotal(const QList<FraisFournitureOption> &options)
{
    double total = 0;
    for (const FraisFournitureOption &option : options)
        total += option.montant;
    return total;
}

// Replaces options, selection and callbacks together and rebuilds the card. Widget pointers
// obtained earlier from the accessors belong to the discarded card and must be fetched again.
void InscriptionFraisFournitureSection::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    build();
}

void InscriptionFraisFournitureSection::build()
{
    // A rebuild can start from a click on a chip or tile inside this very card. deleteLater keeps
    // the sender alive until control returns to the event loop, and hiding removes the old card
    // from view and from the layout's space meanwhile.
    if (m_card) {
        m_card->hide();
        m_card->deleteLater();
    }
    // The members point into the discarded card, so they are cleared before the early return
    // below. With no options the accessors then give null or an empty list instead of dangling
    // pointers.
    m_card = nullptr;
    m_count = nullptr;
    m_selectChip = nullptr;
    m_clearChip = nullptr;
    m_tileArea = nullptr;
    m_grid = nullptr;
    m_tiles.clear();
    m_totalLabel = nullptr;
    m_catalogue = nullptr;
    m_totalAmount = nullptr;
    // Without options nothing at all is drawn.
    if (m_inputs.options.isEmpty())
        return;

    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor accent = InscriptionPanelStyle::accentOr(m_inputs.accentColor);
    const int optionCount = int(m_inputs.options.size());
    int selectedCount = 0;
    for (const FraisFournitureOption &option : m_inputs.options)
        if (m_inputs.selectedIds.contains(option.id))
            ++selectedCount;
    // The count is the owner's set, as the pill shows it.
    selectedCount = int(m_inputs.selectedIds.size());
    // These two flags steer the rest of the method. With 3 of 5 ticked both are false: the pill
    // reads "3 / 5" and both chips appear. With none ticked the colours turn neutral and the
    // catalogue sum is shown.
    const bool none = m_inputs.selectedIds.isEmpty();
    const bool all = selectedCount == optionCount;

    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("fournitures_card"));
    m_card->setStyleSheet(QStringLiteral("#fournitures_card{background:%1;border:1px solid %2;border-radius:14px;}"
                                         "QLabel{background:transparent;}")
                              .arg(InscriptionPanelStyle::css(tokens.surface),
                                   none ? InscriptionPanelStyle::css(tokens.border)
                                        : InscriptionPanelStyle::tint(accent, 0.35)));
    layout()->addWidget(m_card);
    auto *cardColumn = new QVBoxLayout(m_card);
    // The 1 px margin keeps the header off the card's border, and the header's corner radius of 13
    // is the card's 14 less that pixel, so the curves follow each other.
    cardColumn->setContentsMargins(1, 1, 1, 1);
    cardColumn->setSpacing(0);

    auto *header = new QFrame(m_card);
    header->setObjectName(QStringLiteral("fournitures_header"));
    header->setStyleSheet(QStringLiteral("#fournitures_header{background:%1;border-top-left-radius:13px;"
                                         "border-top-right-radius:13px;}")
                              .arg(InscriptionPanelStyle::tint(accent, 0.06)));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(14, 12, 14, 10);
    headerColumn->setSpacing(8);
    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    auto *iconBox = new QFrame(header);
    iconBox->setObjectName(QStringLiteral("fournitures_icon"));
    iconBox->setFixedSize(36, 36);
    iconBox->setStyleSheet(QStringLiteral("#fournitures_icon{background:%1;border-radius:10px;}")
                               .arg(InscriptionPanelStyle::tint(accent, 0.12)));
    auto *iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(8, 8, 8, 8);
    iconLayout->addWidget(InscriptionPanelStyle::icon(QStringLiteral("briefcase"), accent, 20, iconBox));
    titleRow->addWidget(iconBox);
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    auto *title = InscriptionPanelStyle::text(QStringLiteral("Frais de fournitures"), header,
                                              QStringLiteral("fournitures_title"));
    title->setStyleSheet(QStringLiteral("font-weight:700;font-size:14px;color:%1;")
                             .arg(InscriptionPanelStyle::css(tokens.textPrimary)));
    titles->addWidget(title);
    auto *subtitle = InscriptionPanelStyle::text(m_inputs.subtitle, header, QStringLiteral("fournitures_subtitle"));
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(InscriptionPanelStyle::css(tokens.textSecondary)));
    titles->addWidget(subtitle);
    titleRow->addLayout(titles, 1);
    // With nothing ticked the pill shows just the number of options, such as "5".
    m_count = InscriptionPanelStyle::text(none ? QString::number(optionCount)
                                               : QStringLiteral("%1 / %2").arg(selectedCount).arg(optionCount),
                                          header, QStringLiteral("fournitures_count"));
    const QColor countColor = none ? tokens.textSecondary : accent;
    m_count->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:10px;padding:2px 10px;"
                                          "font-weight:700;font-size:12px;}")
                               .arg(InscriptionPanelStyle::css(countColor), InscriptionPanelStyle::tint(countColor, 0.12)));
    titleRow->addWidget(m_count, 0, Qt::AlignTop);
    headerColumn->addLayout(titleRow);

    auto *chips = new QWidget(header);
    auto *chipFlow = new FlowLayout(chips, 8);
    // m_selectChip holds whichever of the two buttons is created; the object name tells them
    // apart.
    if (!all) {
        m_selectChip = actionChip(QStringLiteral("fournitures_select_all"), QStringLiteral("Tout sélectionner"),
                                  QStringLiteral("check"), accent, true, chips);
        // The callback is looked up in m_inputs at the moment of the click, and an empty one makes
        // the chip do nothing.
        connect(m_selectChip, &QPushButton::clicked, this, [this]() {
            if (m_inputs.onSelectAll)
                m_inputs.onSelectAll();
        });
    } else {
        m_selectChip = actionChip(QStringLiteral("fournitures_deselect_all"), QStringLiteral("Tout désélectionner"),
                                  QStringLiteral("minus-circle"), accent, false, chips);
        connect(m_selectChip, &QPushButton::clicked, this, [this]() {
            if (m_inputs.onClearAll)
                m_inputs.onClearAll();
        });
    }
    chipFlow->addWidget(m_selectChip);
    // The clear chip appears only for a partial selection. With everything ticked the first chip
    // already clears, and with nothing ticked there is nothing to clear.
    if (!none && !all) {
        m_clearChip = actionChip(QStringLiteral("fournitures_clear"), QStringLiteral("Effacer"), QStringLiteral("close"),
                                 tokens.textSecondary, false, chips);
        connect(m_clearChip, &QPushButton::clicked, this, [this]() {
            if (m_inputs.onClearAll)
                m_inputs.onClearAll();
        });
        chipFlow->addWidget(m_clearChip);
    }
    headerColumn->addWidget(chips);
    cardColumn->addWidget(header);

    m_tileArea = new QWidget(m_card);
    m_tileArea->setObjectName(QStringLiteral("fournitures_tiles"));
    // The columns depend on the width of this inner area, not of the section, so its resize events
    // are watched here.
    m_tileArea->installEventFilter(this);
    auto *tileHolder = new QVBoxLayout();
    tileHolder->setContentsMargins(12, 12, 12, 4);
    tileHolder->addWidget(m_tileArea);
    cardColumn->addLayout(tileHolder);
    m_grid = new QGridLayout(m_tileArea);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(kGap);
    m_grid->setVerticalSpacing(kGap);
    // columnsForWidth returns 1 to 3, so 0 matches no layout and the new card's tiles get laid out
    // whatever the previous card used.
    m_columns = 0;
    rebuildTiles();

    auto *totalBar = new QFrame(m_card);
    totalBar->setObjectName(QStringLiteral("fournitures_total_bar"));
    auto *totalRow = new QHBoxLayout(totalBar);
    totalRow->setContentsMargins(14, 8, 14, 12);
    auto *totalTexts = new QVBoxLayout();
    totalTexts->setSpacing(2);
    m_totalLabel = InscriptionPanelStyle::text(none ? QStringLiteral("Aucun frais sélectionné")
                                                    : QStringLiteral("Total sélectionné"),
                                               totalBar, QStringLiteral("fournitures_total_label"));
    m_totalLabel->setStyleSheet(QStringLiteral("font-size:13px;font-weight:600;color:%1;")
                                    .arg(InscriptionPanelStyle::css(tokens.textPrimary)));
    totalTexts->addWidget(m_totalLabel);
    // m_catalogue stays null whenever something is ticked.
    if (none) {
        m_catalogue = InscriptionPanelStyle::text(
            QStringLiteral("Catalogue : ") + InscriptionAmountFormats::panelGnf(catalogueTotal(m_inputs.options)),
            totalBar, QStringLiteral("fournitures_catalogue"));
        m_catalogue->setStyleSheet(QStringLiteral("font-size:11px;color:%1;").arg(InscriptionPanelStyle::css(tokens.textMuted)));
        totalTexts->addWidget(m_catalogue);
    }
    totalRow->addLayout(totalTexts, 1);
    m_totalAmount = InscriptionPanelStyle::text(
        none ? QStringLiteral("0 GNF")
             : InscriptionAmountFormats::panelGnf(selectedTotal(m_inputs.options, m_inputs.selectedIds)),
        totalBar, QStringLiteral("fournitures_total_amount"));
    m_totalAmount->setStyleSheet(none ? QStringLiteral("font-size:14px;font-weight:600;color:%1;")
                                            .arg(InscriptionPanelStyle::css(tokens.textMuted))
                                      : QStringLiteral("font-size:18px;font-weight:800;color:%1;")
                                            .arg(InscriptionPanelStyle::css(accent)));
    totalRow->addWidget(m_totalAmount);
    cardColumn->addWidget(totalBar);
}

// Right after build() the area has not yet been given its place by the layouts, so this width is
// provisional. The later resize event brings the real one, and layoutTiles runs again if the
// column count differs.
void InscriptionFraisFournitureSection::rebuildTiles()
{
    if (!m_tileArea)
        return;
    const int width = m_tileArea->width() > 0 ? m_tileArea->width() : 0;
    layoutTiles(width);
}

void InscriptionFraisFournitureSection::layoutTiles(int width)
{
    const int columns = columnsForWidth(width);
    // Widths within one class keep the existing tiles: going from 430 to 700 stays at two columns
    // and creates nothing.
    if (columns == m_columns && !m_tiles.isEmpty())
        return;
    m_columns = columns;
    // Each tile leaves the grid at once, so its cell is free for the new one, but is destroyed
    // only later because its own event handler may still be running.
    for (QWidget *tile : std::as_const(m_tiles)) {
        m_grid->removeWidget(tile);
        tile->deleteLater();
    }
    m_tiles.clear();
    // All three columns are set, not just those in use. After going from three to two, a leftover
    // stretch on the third would keep a share of the width empty.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    const QColor accent = InscriptionPanelStyle::accentOr(m_inputs.accentColor);
    const bool grid = columns > 1;
    for (int i = 0; i < m_inputs.options.size(); ++i) {
        // The tap handler captures its own copy of the option, so it does not refer into
        // m_inputs.options.
        const FraisFournitureOption option = m_inputs.options.at(i);
        auto *tile = new FournitureTile(option, m_inputs.selectedIds.contains(option.id), accent,
                                        InscriptionAmountFormats::panelGnf(option.montant),
                                        [this, option]() {
                                            if (m_inputs.onToggle)
                                                m_inputs.onToggle(option);
                                        },
                                        grid, m_tileArea);
        // Fills row by row: with three columns, index 4 lands in row 1, column 1.
        m_grid->addWidget(tile, i / columns, i % columns);
        m_tiles << tile;
    }
}

bool InscriptionFraisFournitureSection::eventFilter(QObject *watched, QEvent *event)
{
    // Uses the new width carried by the event. The event is then passed on, so the area still
    // handles its own resize.
    if (watched == m_tileArea && event->type() == QEvent::Resize)
        layoutTiles(static_cast<QResizeEvent *>(event)->size().width());
    return QWidget::eventFilter(watched, event);
}

} // namespace app
