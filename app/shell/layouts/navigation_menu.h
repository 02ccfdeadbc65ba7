#pragma once

#include "app/shell/layouts/menu_model.h"

#include <QColor>
#include <QHash>
#include <QScrollArea>

class QAbstractButton;
class QVBoxLayout;

namespace app {

// The menu in its side-bar (desktop) or drawer (mobile) form: entries and
// groups of the MenuModel, the current route's entry and group marked.
class NavigationMenu : public QScrollArea {
    Q_OBJECT
public:
    enum class Form { Mobile, Desktop };
    struct Colors {
        QColor active = QColor(0x1A, 0x52, 0x76);
        QColor text = QColor(0x42, 0x42, 0x42);
        QColor background = Qt::white;
    };

    NavigationMenu(Form form, QWidget *parent = nullptr);

    static QString formSuffix(Form form) { return form == Form::Mobile ? QStringLiteral("mobile") : QStringLiteral("desktop"); }
    // objectName of an entry's button.
    static QString entryName(const MenuItem &item, Form form);

    void setItems(const QList<MenuItem> &items, const QString &currentRoute, const Colors &colors);
    void setCurrentRoute(const QString &route);
    const QList<MenuItem> &items() const { return m_items; }
    // Routes of the entries on show, groups' entries included, in order.
    QStringList visibleRoutes() const;
    QStringList activeRoutes() const;
    // Group routes whose entries are unfolded.
    QStringList expandedGroups() const;
    QAbstractButton *entryButton(const QString &route) const;

Q_SIGNALS:
    void entryChosen(const app::MenuItem &item);

private:
    void rebuild();
    QAbstractButton *makeEntry(const MenuItem &item, bool sub);
    void styleEntry(QAbstractButton *button, const MenuItem &item, bool sub) const;

    Form m_form;
    QList<MenuItem> m_items;
    QString m_current;
    Colors m_colors;
    QHash<QString, bool> m_expanded; // user's choice per group until rebuilt for another screen
    QHash<QString, QAbstractButton *> m_buttons;
    QHash<QString, QWidget *> m_groupBodies;
};

} // namespace app
