#pragma once

#include <QList>
#include <QMargins>
#include <QString>
#include <QVBoxLayout>

class QGridLayout;
class QLabel;
class QScrollArea;
class QWidget;

namespace app {

class StateView;

// The frame of a list screen: on a desktop window the header pinned above
// the scroll view, below it the header scrolling with the body; the body
// holds the first-load line, the empty state, the items (a table or a card
// grid) and the loading-more line. Parts are named "<prefix>_...".
class ListScreenFrame
{
public:
    StateView *emptyState() const { return m_empty; }
    QLabel *loadingMore() const { return m_loadingMore; }
    QScrollArea *scrollArea() const { return m_scroll; }
    bool headerPinned() const { return m_pinnedNow; }

protected:
    // The outer column, the pinned strip, the scroll view and its body with
    // the header's slot first (the scroll view is put in by finishBody()).
    void buildFrame(QWidget *view, const QString &prefix, const QMargins &pinnedMargins, int bodySpacing,
                    const QMargins &slotMargins);
    QLabel *addLoading(const QString &prefix, const QString &text);
    // The items: the table (made between the two calls) above the card grid.
    void beginItems(const QString &prefix, const QMargins &itemsMargins);
    void endItems(QWidget *table, const QString &prefix, const QMargins &gridMargins, int gridSpacing);
    // The loading-more line, then the scroll view into the outer column.
    void finishBody(const QString &prefix, const QString &loadingMoreText);
    // Moves the header into the pinned strip or back into the body's slot.
    void dockHeader(QWidget *header, bool pinned);

    QVBoxLayout *m_outer = nullptr;
    QWidget *m_pinned = nullptr;
    QVBoxLayout *m_pinnedColumn = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_bodyWidget = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_headerSlot = nullptr;
    QVBoxLayout *m_headerSlotColumn = nullptr;
    QLabel *m_loading = nullptr;
    StateView *m_empty = nullptr;
    QWidget *m_items = nullptr;
    QVBoxLayout *m_itemsColumn = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QLabel *m_loadingMore = nullptr;
    bool m_pinnedNow = false;
    // What the items were built for: a rebuild when it changes.
    QString m_itemsShape;
};

// The same frame with the screen's own header, table and card types.
template <class Header, class Table, class Card>
class TypedListScreenFrame : public ListScreenFrame
{
public:
    Header *header() const { return m_header; }
    Table *table() const { return m_table; }
    const QList<Card *> &cards() const { return m_cards; }

protected:
    // The frame with the header in the body's slot.
    void buildFrame(QWidget *view, const QString &prefix, const QMargins &pinnedMargins, int bodySpacing,
                    const QMargins &slotMargins)
    {
        ListScreenFrame::buildFrame(view, prefix, pinnedMargins, bodySpacing, slotMargins);
        m_header = new Header(m_headerSlot);
        m_headerSlotColumn->addWidget(m_header);
    }
    void addItems(const QString &prefix, const QMargins &itemsMargins, const QMargins &gridMargins, int gridSpacing)
    {
        beginItems(prefix, itemsMargins);
        m_table = new Table(m_items);
        endItems(m_table, prefix, gridMargins, gridSpacing);
    }
    void dockHeader(bool pinned) { ListScreenFrame::dockHeader(m_header, pinned); }

    Header *m_header = nullptr;
    Table *m_table = nullptr;
    QList<Card *> m_cards;
};

} // namespace app
