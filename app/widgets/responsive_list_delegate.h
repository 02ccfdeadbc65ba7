#pragma once

#include <QStyledItemDelegate>

namespace app {

// Paints one row of a ResponsiveList's list view: a card (title, subtitle,
// the other columns as "Header: value" lines, trailing value at the top
// right) or a compact line (title and subtitle, trailing at the right); a
// leading column shows in a round badge before the title.
class ResponsiveListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Columns {
        int title = 0;
        int subtitle = -1;
        int trailing = -1;
        // A short text (an initial) in a round badge before the title.
        int leading = -1;
        // Model columns that are keys for filtering, never shown.
        QList<int> hidden = {};
    };

    explicit ResponsiveListDelegate(QObject *parent = nullptr);

    void setCards(bool cards) { m_cards = cards; }
    // Cards laid in columns take this width; 0: the row's.
    void setCardWidth(int width) { m_cardWidth = width; }
    int cardWidth() const { return m_cardWidth; }
    bool cards() const { return m_cards; }
    void setColumns(const Columns &columns) { m_columns = columns; }
    const Columns &columns() const { return m_columns; }

    // The columns shown as detail lines on a card.
    QList<int> detailColumns(const QAbstractItemModel *model) const;
    // The detail columns of one row that hold a value.
    QList<int> shownDetails(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QString cell(const QModelIndex &index, int column) const;
    // Paints the leading badge at the left of `box` (vertically centred
    // there); returns its width, 0 when the row has none.
    int paintLeadingBadge(QPainter *painter, const QRect &box, const QModelIndex &index,
                          const QFont &font) const;

    bool m_cards = true;
    int m_cardWidth = 0;
    Columns m_columns;
};

} // namespace app
