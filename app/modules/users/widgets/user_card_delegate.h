#pragma once

#include <QStyledItemDelegate>

namespace app {

class UsersApiController;

// One user as a card of the users list: the accent of its state, the
// avatar, the name, role, phone and (for a platform administrator) school,
// the state's pill, the menu button when the card has a menu, and a footer
// with the e-mail, the role and the view and edit buttons the rights allow.
// A press on a button reports its action; elsewhere, "tap".
class UserCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kCardHeight = 178;
    // Space around a card inside its grid cell (half the gap between cards).
    static constexpr int kCellMargin = 8;

    explicit UserCardDelegate(UsersApiController &controller, QObject *parent = nullptr);

    void setCellWidth(int width) { m_cellWidth = width; }
    int cellWidth() const { return m_cellWidth; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the button of `action` ("more", "view", "edit") of the card of
    // `row` stands within its cell `cell`; empty when the card has none.
    QRect buttonRect(const QRect &cell, int row, const QString &action) const;

Q_SIGNALS:
    void actionClicked(int row, const QString &action, const QPoint &globalPos);

private:
    UsersApiController &m_controller;
    int m_cellWidth = 320;
};

} // namespace app
