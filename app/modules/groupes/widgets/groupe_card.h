#pragma once

#include "app/data/models/groupe.h"
#include "app/widgets/app_card.h"

#include <QStringList>

class QLabel;
class QToolButton;

namespace app {

// One group: the initial in a circle, the name and "Créé le …". As a line
// of the list it ends with its edit and delete buttons; as a tile of the
// grid, with a menu of the same actions. Each action shows only with its
// right.
class GroupeCard : public AppCard
{
    Q_OBJECT
public:
    enum class Shape { Line, Tile };
    struct Actions
    {
        bool edit = false;
        bool remove = false;
    };

    GroupeCard(const Groupe &groupe, Shape shape, Actions actions, QWidget *parent = nullptr);

    const Groupe &groupe() const { return m_groupe; }
    Shape shape() const { return m_shape; }
    QLabel *initialLabel() const { return m_initial; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *metaLabel() const { return m_meta; }
    // A line's buttons (none on a tile, or without the right).
    QToolButton *editButton() const { return m_edit; }
    QToolButton *deleteButton() const { return m_delete; }
    // A tile's menu button (none without any right).
    QToolButton *menuButton() const { return m_menu; }
    // What the actions offer, "edit" and "delete", whatever the shape.
    QStringList actionNames() const;
    // The tile's menu of actions.
    void openMenu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void editRequested(const app::Groupe &groupe);
    void deleteRequested(const app::Groupe &groupe);

private:
    QToolButton *actionButton(const QString &objectName, const QString &icon, const QString &colorToken,
                              const QString &tip);
    void applyStyle();

    Groupe m_groupe;
    Shape m_shape;
    Actions m_actions;
    QLabel *m_initial = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_meta = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_delete = nullptr;
    QToolButton *m_menu = nullptr;
};

} // namespace app
