#pragma once

#include "app/data/models/role.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace app {

// One role of the roles screen: a row (list view) or a card (grid view)
// with its name, its school for the platform's staff, its creation date,
// and the actions the user's rights allow, in the order assign, edit,
// delete; no action area at all without any of them.
class RoleTile : public QFrame
{
    Q_OBJECT
public:
    enum class Shape { Row, Card };
    struct Rights
    {
        bool assign = false;
        bool edit = false;
        bool remove = false;
        bool any() const { return assign || edit || remove; }
    };

    RoleTile(const Role &role, Shape shape, Rights rights, const QString &schoolLine, const QString &createdLine,
             QWidget *parent = nullptr);

    const Role &role() const { return m_role; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *schoolLabel() const { return m_school; }
    QLabel *createdLabel() const { return m_created; }
    QToolButton *assignButton() const { return m_assign; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *deleteButton() const { return m_delete; }
    QWidget *actionArea() const { return m_actions; }

Q_SIGNALS:
    void assignRequested(const Role &role);
    void editRequested(const Role &role);
    void deleteRequested(const Role &role);

private:
    QToolButton *actionButton(const QString &icon, const char *tooltipKey, const char *name);
    void applyStyle();

    Role m_role;
    Shape m_shape;
    QLabel *m_name = nullptr;
    QLabel *m_school = nullptr;
    QLabel *m_created = nullptr;
    QWidget *m_actions = nullptr;
    QToolButton *m_assign = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_delete = nullptr;
};

} // namespace app
