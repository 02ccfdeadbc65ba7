#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;
class QScrollArea;

namespace app {

class ModernStatCard;

// Stat cards laid out for the width: four columns above 1200 available,
// two from 600, a horizontally scrolling strip of 260 × 120 slots below.
class ModernStatsGrid : public QWidget {
    Q_OBJECT
public:
    explicit ModernStatsGrid(QList<ModernStatCard *> cards, QWidget *parent = nullptr);

    // Columns for an available width; 0: the scrolling strip.
    static int columnsFor(double available);
    static double aspectRatio(int columns) { return columns == 4 ? 2.8 : 2.6; }
    int columns() const { return m_columns; }
    QList<ModernStatCard *> cards() const { return m_cards; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout(int width);

    QList<ModernStatCard *> m_cards;
    QScrollArea *m_strip = nullptr;
    QWidget *m_stripContent = nullptr;
    int m_columns = -1;
};

} // namespace app
