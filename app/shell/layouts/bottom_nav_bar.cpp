/*
 * Draws the bottom tab bar and turns taps into signals. The tabs come from the user's rights, and
 * the current route is matched against their routes to find the selected one. A tap or a route
 * change records the old and new index and restarts the animation, whose values repaint the bar
 * with the bubble between the two. Navigation is left to the listeners of the signals.
 */
#include "app/shell/layouts/bottom_nav_bar.h"

#include "app/shell/layouts/menu_rules.h"
#include "app/translations/app_translations.h"
#include "app/widgets/animation_controller.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace app {

// The tabs are worked out once, here, so showing other rights takes a new bar.
BottomNavBar::BottomNavBar(const MenuAccess &access, const QString &currentRoute, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_tabs(tabs(access))
    , m_color(color)
    , m_move(new AnimationController(320, this))
{
    setObjectName(identityKey(m_tabs));
    setFixedHeight(68);
    // Equal indexes put the bubble at rest on the current tab from the first paint.
    m_selected = m_previous = selectedIndex(m_tabs, currentRoute);
    connect(m_move, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    for (const BottomNavTab &tab : m_tabs)
        setAccessibleDescription(accessibleDescription() + AppTranslations::tr(tab.labelKey) + QLatin1Char(' '));
}

// Home and More are added whatever the rights, the three between only with theirs, so the list
// holds two to five tabs. Its order is the drawing order and also decides which tab wins in
// selectedIndex().
QList<BottomNavTab> BottomNavBar::tabs(const MenuAccess &a)
{
    const auto has = [&](const char *key) { return MenuRules::has(a, QString::fromUtf8(key)); };
    QList<BottomNavTab> out;
    out.append({QStringLiteral("home"), QStringLiteral("dashboard"), QStringLiteral("nav_bottom_home"), {a.homeRoute}, false});
    if (has("afficher_eleve"))
        out.append({QStringLiteral("eleves"), QStringLiteral("school"), QStringLiteral("nav_bottom_students"),
                    {QStringLiteral("/eleves"), QStringLiteral("/eleve-detail"), QStringLiteral("/inscriptions"),
                     QStringLiteral("/inscription-detail"), QStringLiteral("/inscriptions-multiple"),
                     QStringLiteral("/reinscriptions-multiple")},
                    false});
    // One of the three payment rights is enough to show the tab.
    if (has("afficher_paiement_scolarite") || has("afficher_paiement_inscription")
        || has("afficher_paiement_frais_fourniture"))
        out.append({QStringLiteral("scolarites"), QStringLiteral("payments"), QStringLiteral("nav_bottom_scolarites"),
                    {QStringLiteral("/scolarites"), QStringLiteral("/paiement-frais-inscription"),
                     QStringLiteral("/paiement-frais-fourniture"), QStringLiteral("/scolarite-detail")},
                    false});
    if (has("afficher_note"))
        out.append({QStringLiteral("notes"), QStringLiteral("menu_book"), QStringLiteral("nav_bottom_notes"),
                    {QStringLiteral("/notes"), QStringLiteral("/classement-resultats"),
                     QStringLiteral("/planification-evaluations")},
                    false});
    out.append({QStringLiteral("more"), QStringLiteral("apps"), QStringLiteral("nav_more"), {}, true});
    return out;
}

// The first tab with a matching route wins. A route that belongs to none falls to More, or to 0
// without a More tab. An empty list also gives 0, so check the size before using the result as an
// index.
int BottomNavBar::selectedIndex(const QList<BottomNavTab> &tabs, const QString &current)
{
    int index = -1;
    for (int i = 0; i < tabs.size() && index < 0; ++i) {
        if (tabs[i].isMore)
            continue;
        for (const QString &route : tabs[i].routes) {
            if (MenuRules::isMenuActive(route, current)) {
                index = i;
                break;
            }
        }
    }
    for (int i = 0; i < tabs.size() && index < 0; ++i) {
        if (tabs[i].isMore)
            index = i;
    }
    if (index < 0)
        index = 0;
    // For an empty list size - 1 is -1; raising the upper bound to 0 keeps the range valid for
    // std::clamp.
    return std::clamp(index, 0, std::max(0, int(tabs.size()) - 1));
}

QString BottomNavBar::identityKey(const QList<BottomNavTab> &tabs)
{
    QStringList ids;
    for (const BottomNavTab &t : tabs)
        ids << t.id;
    return QStringLiteral("bottom_nav_") + ids.join(QLatin1Char('_'));
}

void BottomNavBar::setCurrentRoute(const QString &route)
{
    const int next = selectedIndex(m_tabs, route);
    // After a tap the index is already set, so the route change that follows does not restart the
    // slide.
    if (next == m_selected)
        return;
    m_previous = m_selected;
    m_selected = next;
    m_move->reset();
    m_move->forward();
}

void BottomNavBar::tap(int index)
{
    // The upper bound matters at the right edge: a release at x equal to the width gives an index
    // of m_tabs.size().
    if (m_keyboardVisible || index < 0 || index >= m_tabs.size())
        return;
    if (m_tabs[index].isMore) {
        // "More" opens the drawer; the selection stays where it was.
        Q_EMIT moreRequested();
        return;
    }
    if (index != m_selected) {
        m_previous = m_selected;
        m_selected = index;
        m_move->reset();
        m_move->forward();
    }
    // Sent for the tab already selected too, so a listener can react to a tap made from one of its
    // detail pages.
    Q_EMIT tabChosen(m_tabs[index].id);
}

void BottomNavBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_tabs.isEmpty())
        return;
    // At 390 px with five tabs a slot is 78 px wide, so x = 200 gives 2.56, cut to tab 2.
    const double slot = double(width()) / m_tabs.size();
    tap(int(event->position().x() / slot));
}

void BottomNavBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = int(m_tabs.size());
    if (n == 0)
        return;
    const double slot = double(width()) / n;
    // At rest the progress counts as 1.0, which puts the bubble on m_selected whatever value the
    // controller holds.
    const double t = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(m_move->isAnimating() ? m_move->value() : 1.0);
    // Halfway from tab 0 to tab 2 with 78 px slots: 78 * 1 + 39 = 117, the centre of tab 1.
    const double bubbleX = slot * (m_previous + (m_selected - m_previous) * t) + slot / 2;
    // Soft shadow above the bar, then the bar with its curve under the bubble.
    p.fillRect(QRectF(0, 10, width(), 2), QColor(0, 0, 0, 15));
    QPainterPath bar;
    bar.addRect(QRectF(0, 12, width(), height() - 12));
    QPainterPath notch;
    // A radius of 32 against the bubble's 26 leaves a gap around it. The notch is cut out of the
    // bar, not painted over it, so the background shows through.
    notch.addEllipse(QPointF(bubbleX, 12), 32, 32);
    p.fillPath(bar.subtracted(notch), Qt::white);
    p.setBrush(m_color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(bubbleX, 16), 26, 26);
    QFont f = font();
    f.setPixelSize(20);
    p.setFont(f);
    for (int i = 0; i < n; ++i) {
        const bool selected = i == m_selected;
        // The selected letter sits at the bubble's centre height, 16; the others stay at 40, in
        // the middle of the white bar that runs from 12 to 68.
        const QPointF c(slot * i + slot / 2, selected ? 16 : 40);
        p.setPen(selected ? Qt::white : m_color);
        // The label's first letter stands in for the icon glyph.
        const QString glyph = AppTranslations::tr(m_tabs[i].labelKey).left(1).toUpper();
        p.drawText(QRectF(c.x() - 13, c.y() - 13, 26, 26), Qt::AlignCenter, glyph);
    }
}

} // namespace app
