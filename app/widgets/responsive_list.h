#pragma once

#include "app/widgets/responsive_list_delegate.h"

#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QListView;
class QStackedLayout;
class QTableView;

namespace app {

// Shows any item model the way the width it is given allows: cards below
// the tablet width, a compact list up to the desktop width, a table from
// there (the breakpoints of ResponsiveLayout). One model, two views; the
// list controller keeps the model and reacts to `activated`. With no rows,
// the placeholder (a StateView) shows instead.
class ResponsiveList : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Cards, Compact, Table };
    // What a screen's own layout switch asks over the width rule: the table
    // at any width, never the table (cards, then the compact list), or cards
    // at any width, in one to three columns (ResponsiveLayout::cardColumns).
    enum class Preference { ByWidth, Table, NoTable, Cards };
    using Columns = ResponsiveListDelegate::Columns;

    explicit ResponsiveList(QWidget *parent = nullptr);

    static Mode modeFor(double width);
    static Mode modeFor(double width, Preference preference);

    void setPreference(Preference preference);
    // How many columns of cards `Preference::Cards` lays out, given the
    // list; unset: ResponsiveLayout::cardColumns of the list's width.
    using CardColumnRule = std::function<int(const QWidget &list)>;
    void setCardColumnRule(CardColumnRule rule);
    Preference preference() const { return m_preference; }
    // Columns of cards shown now (1 but for cards in columns).
    int cardColumns() const { return m_cardColumns; }

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }
    // Which columns make a card's or a line's title, subtitle and trailing value.
    void setColumns(const Columns &columns);
    // Shown instead of the views while the model has no rows (taken over).
    void setPlaceholder(QWidget *placeholder);

    Mode mode() const { return m_mode; }
    QListView *listView() const { return m_list; }
    QTableView *tableView() const { return m_table; }
    QAbstractItemView *currentView() const;
    QWidget *placeholder() const { return m_placeholder; }
    bool showsPlaceholder() const;

Q_SIGNALS:
    void modeChanged(ResponsiveList::Mode mode);
    // A row was clicked or activated with the keyboard.
    void activated(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply(Mode mode);
    void layCardColumns();
    void hideKeyColumns();
    void updateContent();
    void applyStyle();

    QStackedLayout *m_stack;
    QListView *m_list;
    QTableView *m_table;
    ResponsiveListDelegate *m_delegate;
    QWidget *m_placeholder = nullptr;
    QAbstractItemModel *m_model = nullptr;
    QList<QMetaObject::Connection> m_modelConnections;
    Mode m_mode = Mode::Cards;
    Preference m_preference = Preference::ByWidth;
    int m_cardColumns = 1;
    CardColumnRule m_cardColumnRule;
};

} // namespace app
