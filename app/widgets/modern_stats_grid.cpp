/*
 * Places stat cards by hand instead of with a layout. Each resize picks a column count from the
 * width inside the insets, then either sets out a grid or moves the cards into a scrolling strip.
 * heightForWidth repeats the cell arithmetic of relayout, so the two must change together.
 */
#include "app/widgets/modern_stats_grid.h"

#include "app/core/constants/responsive_layout.h"
#include "app/widgets/modern_stat_card.h"

#include <QResizeEvent>
#include <QScrollArea>

#include <cmath>

namespace app {

namespace {
constexpr int kInset = 16;
constexpr int kGap = 12;
constexpr int kSlotWidth = 260;
constexpr int kSlotHeight = 120;
} // namespace

ModernStatsGrid::ModernStatsGrid(QList<ModernStatCard *> cards, QWidget *parent)
    : QWidget(parent)
    , m_cards(std::move(cards))
{
    setObjectName(QStringLiteral("modern_stats_grid"));
    m_strip = new QScrollArea(this);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stripContent = new QWidget();
    m_strip->setWidget(m_stripContent);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The cards belong to the grid from the start, even before a first resize places them.
    for (ModernStatCard *card : m_cards)
        card->setParent(this);
}

int ModernStatsGrid::columnsFor(double available)
{
    if (ResponsiveLayout::isMobile(available))
        return 0;
    return available > ResponsiveLayout::kWideDesktopMinWidth ? 4 : 2;
}

int ModernStatsGrid::heightForWidth(int width) const
{
    const int available = width - 2 * kInset;
    const int columns = columnsFor(available);
    if (columns == 0)
        return kSlotHeight + 32;
    const double cellWidth = (available - kGap * (columns - 1)) / double(columns);
    const int cellHeight = int(std::round(cellWidth / aspectRatio(columns)));
    const int rows = int((m_cards.size() + columns - 1) / columns);
    return rows * cellHeight + std::max(0, rows - 1) * kGap;
}

void ModernStatsGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout(event->size().width());
}

void ModernStatsGrid::relayout(int width)
{
    const int available = width - 2 * kInset;
    m_columns = columnsFor(available);
    if (m_columns == 0) {
        m_strip->show();
        m_strip->setGeometry(0, 16, width, kSlotHeight + (height() - kSlotHeight - 32 > 0 ? 0 : 0));
        // The scroll area does not resize its content, so the width is set here: three cards need
        // 3 × 276 = 828.
        m_stripContent->resize(int(m_cards.size()) * (kSlotWidth + 16), kSlotHeight);
        for (int i = 0; i < m_cards.size(); ++i) {
            // Changing a widget's parent hides it, so each card must be shown again after the
            // move.
            m_cards[i]->setParent(m_stripContent);
            m_cards[i]->setGeometry(i * (kSlotWidth + 16), 0, kSlotWidth, kSlotHeight);
            m_cards[i]->show();
        }
        return;
    }
    m_strip->hide();
    const double cellWidth = (available - kGap * (m_columns - 1)) / double(m_columns);
    const int cellHeight = int(std::round(cellWidth / aspectRatio(m_columns)));
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / m_columns;
        const int col = i % m_columns;
        m_cards[i]->setParent(this);
        // Position and width are computed in fractions and cut to whole pixels only here, so
        // rounding does not build up across columns.
        m_cards[i]->setGeometry(int(kInset + col * (cellWidth + kGap)), row * (cellHeight + kGap), int(cellWidth),
                                cellHeight);
        m_cards[i]->show();
    }
    // Keeps a parent that ignores heightForWidth from squeezing the rows. The value depends on the
    // width alone, so a resize it causes settles at once.
    if (minimumHeight() != heightForWidth(width))
        setMinimumHeight(heightForWidth(width));
}

} // namespace app
