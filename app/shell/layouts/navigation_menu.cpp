/*
 * Draws the menu as a column of flat buttons and folding groups, and marks what belongs to the
 * current route. The item list, the current route and the colours are plain state: a change to
 * them, or a click on a group header, ends in rebuild(), which makes the whole content anew
 * instead of patching it. A click on an entry first moves the mark, then emits entryChosen;
 * opening the screen is left to the listener. The button and group tables point into the content
 * of the last rebuild, so pointers taken from them must not be kept across one.
 */
#include "app/shell/layouts/navigation_menu.h"

#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {
// Style sheet form of a colour with its own opacity: the default active colour at 0.10 gives
// "rgba(26,82,118,0.1)".
QString rgba(const QColor &c, double a)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(a);
}
} // namespace

NavigationMenu::NavigationMenu(Form form, QWidget *parent)
    : QScrollArea(parent)
    , m_form(form)
{
    setObjectName(QStringLiteral("sidebar_list_") + formSuffix(form));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// An item's identity comes first and gets the form's suffix, so the side bar and the drawer have
// different names for it. The fallback built from the route has no suffix and is the same in both
// forms.
QString NavigationMenu::entryName(const MenuItem &item, Form form)
{
    if (!item.identity.isEmpty())
        return item.identity + formSuffix(form);
    return QStringLiteral("menu_entry_") + item.route;
}

// m_expanded is left as it is, so groups the user folded or unfolded keep that state when the
// items or colours are set again.
void NavigationMenu::setItems(const QList<MenuItem> &items, const QString &currentRoute, const Colors &colors)
{
    m_items = items;
    m_current = currentRoute;
    m_colors = colors;
    rebuild();
}

// A new route drops the user's folding choices, and each group goes back to being open only when
// it is active. The early return keeps those choices when the route is unchanged.
void NavigationMenu::setCurrentRoute(const QString &route)
{
    if (route == m_current)
        return;
    m_current = route;
    m_expanded.clear();
    rebuild();
}

// Entries of folded groups are listed too, since folding hides widgets and not items. A group's
// own route is left out: it serves as the key of its folding state.
QStringList NavigationMenu::visibleRoutes() const
{
    QStringList out;
    for (const MenuItem &item : m_items) {
        if (item.kind == MenuItem::Kind::Entry)
            out << item.route;
        for (const MenuItem &child : item.children)
            out << child.route;
    }
    return out;
}

QStringList NavigationMenu::activeRoutes() const
{
    QStringList out;
    for (const QString &route : visibleRoutes()) {
        // An item without a route can never be active, whatever the matching rule would say of an
        // empty string.
        if (!route.isEmpty() && MenuRules::isMenuActive(route, m_current))
            out << route;
    }
    return out;
}

// Reads the state from the widgets of the last rebuild. isHidden() tells whether the body itself
// was hidden, so the answer holds even while the whole menu is off screen, where isVisible() would
// be false.
QStringList NavigationMenu::expandedGroups() const
{
    QStringList out;
    for (const MenuItem &item : m_items) {
        if (item.kind == MenuItem::Kind::Group && m_groupBodies.value(item.route) && !m_groupBodies.value(item.route)->isHidden())
            out << item.route;
    }
    return out;
}

// Null for an unknown route. When two items share a route, the one made last is returned.
QAbstractButton *NavigationMenu::entryButton(const QString &route) const
{
    return m_buttons.value(route);
}

// Active entries get the active colour, bold text and a 10% tint; the half-opaque border is for
// top-level entries only. Sub-entries are also tighter, with 6 pixels of vertical padding against
// 10.
void NavigationMenu::styleEntry(QAbstractButton *button, const MenuItem &item, bool sub) const
{
    const bool active = !item.route.isEmpty() && MenuRules::isMenuActive(item.route, m_current);
    button->setProperty("active", active);
    const QColor fg = active ? m_colors.active : m_colors.text;
    QString style = QStringLiteral("QToolButton{font-family:'ProductSans';text-align:left;border-radius:8px;padding:%1px 12px;"
                                   "color:%2;font-weight:%3;background:%4;border:%5;}")
                        .arg(sub ? 6 : 10)
                        .arg(fg.name(), active ? QStringLiteral("bold") : QStringLiteral("normal"),
                             active ? rgba(m_colors.active, 0.10) : QStringLiteral("transparent"),
                             active && !sub ? QStringLiteral("1px solid ") + rgba(m_colors.active, 0.5)
                                            : QStringLiteral("none"));
    button->setStyleSheet(style);
}

// The button is made without a parent; the layout it is added to hands it to the content widget,
// which then owns it. The click handler holds its own copy of the item, so it does not depend on
// m_items staying unchanged.
QAbstractButton *NavigationMenu::makeEntry(const MenuItem &item, bool sub)
{
    auto *button = new QToolButton();
    button->setObjectName(entryName(item, m_form));
    button->setText((sub ? QStringLiteral("    ") : QString()) + AppTranslations::tr(item.titleKey));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("route", item.route);
    styleEntry(button, item, sub);
    connect(button, &QToolButton::clicked, this, [this, item]() {
        // The new entry is marked at once, before the screen opens.
        if (!item.route.isEmpty())
            setCurrentRoute(item.route);
        // setCurrentRoute() may have rebuilt the menu by now, with this button only waiting for
        // deletion. The signal also goes out for the entry already current, so a listener hears
        // repeated clicks.
        Q_EMIT entryChosen(item);
    });
    m_buttons.insert(item.route, button);
    return button;
}

void NavigationMenu::rebuild()
{
    m_buttons.clear();
    m_groupBodies.clear();
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("menu_content"));
    content->setStyleSheet(QStringLiteral("#menu_content{background:%1;}").arg(m_colors.background.name()));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    for (const MenuItem &item : m_items) {
        if (item.kind == MenuItem::Kind::Gap) {
            column->addSpacing(6);
            continue;
        }
        if (item.kind == MenuItem::Kind::Entry) {
            column->addWidget(makeEntry(item, false));
            continue;
        }
        const bool active = MenuRules::isGroupActive(item.route, m_current);
        // The user's choice wins; without one, a group is open when it holds the current route. An
        // active group the user folded has false stored here and stays folded until the route
        // changes.
        const bool open = m_expanded.value(item.route, active);
        auto *header = new QToolButton();
        header->setObjectName(QStringLiteral("menu_group_") + item.route);
        header->setText(AppTranslations::tr(item.titleKey));
        header->setProperty("open", open);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        header->setProperty("active", active);
        const QColor fg = active ? m_colors.active : m_colors.text;
        header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        header->setIcon(
            AppIcons::icon(open ? QStringLiteral("chevron-down") : QStringLiteral("chevron-right"), fg, 16));
        header->setStyleSheet(QStringLiteral("QToolButton{font-family:'ProductSans';text-align:left;border:none;border-radius:8px;"
                                             "padding:10px 12px;color:%1;font-weight:%2;background:%3;}")
                                  .arg(fg.name(), active ? QStringLiteral("bold") : QStringLiteral("normal"),
                                       active ? rgba(m_colors.active, 0.10) : QStringLiteral("transparent")));
        column->addWidget(header);
        auto *body = new QWidget();
        auto *bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        bodyColumn->setSpacing(1);
        for (const MenuItem &child : item.children)
            bodyColumn->addWidget(makeEntry(child, true));
        body->setVisible(open);
        column->addWidget(body);
        m_groupBodies.insert(item.route, body);
        const QString key = item.route;
        connect(header, &QToolButton::clicked, this, [this, key]() {
            QWidget *b = m_groupBodies.value(key);
            // A hidden body means the click opens the group. The choice must be stored before
            // rebuild(), which reads it back and replaces this body.
            const bool nowOpen = b && b->isHidden();
            m_expanded.insert(key, nowOpen);
            rebuild();
        });
    }
    // The stretch takes the spare height, so a short menu stays at the top.
    column->addStretch(1);
    // The old entries may be the sender of the click that got us here.
    if (QWidget *old = takeWidget())
        old->deleteLater();
    // setWidget() deletes at once a widget still in place, which is why the old content had to be
    // taken out first.
    setWidget(content);
}

} // namespace app
