#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class QListView;
class QStackedWidget;

namespace app {

class UsersApiController;
class UserCardDelegate;
class UserTableRowDelegate;

// The users list over the controller's one model: cards in one to eight
// columns (as many 300-400 px cards as the width holds), or the table, with
// its header band, one page at a time. Presses on a card or a row come out
// as actions ("tap", "view", "edit", "more") with the row.
class UsersListView : public QWidget
{
    Q_OBJECT
public:
    explicit UsersListView(UsersApiController &controller, QWidget *parent = nullptr);

    void showTable(bool table);
    bool showsTable() const { return m_table; }
    int cardColumns() const { return m_columns; }
    QListView *cardsView() const { return m_cards; }
    QListView *rowsView() const { return m_rows; }
    QWidget *tableHeader() const { return m_header; }
    bool wideTable() const;

    // The button of `action` on row `row`, in this widget's coordinates;
    // empty when the row shows none. "tap" gives the card or the row.
    QRect actionRect(int row, const QString &action) const;

Q_SIGNALS:
    void actionClicked(int row, const QString &action, const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layCards();
    void applyStyle();

    UsersApiController &m_controller;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_cardsPage = nullptr;
    QListView *m_cards = nullptr;
    QWidget *m_tablePage = nullptr;
    QWidget *m_header = nullptr;
    QListView *m_rows = nullptr;
    UserCardDelegate *m_cardDelegate = nullptr;
    UserTableRowDelegate *m_rowDelegate = nullptr;
    bool m_table = false;
    int m_columns = 1;
};

} // namespace app
