#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

namespace app {

class UsersApiController;

// One user as a row of the users table: number, avatar, name and e-mail,
// phone, role, school (wide table of a platform administrator), state and
// the view, edit and menu buttons. Deleted users are drawn lighter on a red
// tint. A press on a button reports its action; elsewhere, "tap".
class UserTableRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 58;

    struct Column
    {
        QString id; // "number", "avatar", "name", "phone", "role", "school", "status", "actions"
        QString titleKey;
        QRect box;
    };
    // The columns across `width`: fixed ones first, the rest shared.
    static QList<Column> columns(int width, bool wide, bool school);

    explicit UserTableRowDelegate(UsersApiController &controller, QObject *parent = nullptr);

    void setWide(bool wide) { m_wide = wide; }
    bool wide() const { return m_wide; }
    bool showsSchool() const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The button of `action` ("view", "edit", "more") in the row `row` drawn
    // in `rect`; empty when the row has none.
    QRect buttonRect(const QRect &rect, int row, const QString &action) const;

Q_SIGNALS:
    void actionClicked(int row, const QString &action, const QPoint &globalPos);

private:
    UsersApiController &m_controller;
    bool m_wide = false;
};

} // namespace app
