/*
 * Draws the alerts bell with its count and builds the menu behind it. The number comes from the
 * IncompleteDossierAlerts service, found once in the registry at construction; its countChanged
 * signal repaints the button, and painting asks alertCount again, so no copy of the number is
 * kept. A click goes to openMenu, which has buildMenu start a reload and fill a new menu, then
 * shows it. The service may be absent and parents have no alerts, and both cases read as a count
 * of zero.
 */
#include "app/shell/layouts/navbar_alerts_button.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/services/session/jwt_api_service.h"
#include "app/shell/layouts/incomplete_dossier_alerts.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace app {

NavbarAlertsButton::NavbarAlertsButton(const QColor &color, JwtApiService *session, QWidget *parent)
    : QToolButton(parent)
    , m_color(color)
    , m_session(session)
    , m_alerts(ServiceRegistry::instance().findOrNull<IncompleteDossierAlerts>())
{
    setObjectName(QStringLiteral("navbar_alerts"));
    setToolTip(AppTranslations::tr(QStringLiteral("nav_alerts_title")));
    setAutoRaise(true);
    setFixedSize(40, 40);
    // QWidget::update has several overloads; qOverload<> picks the one without arguments, which
    // repaints the whole button.
    if (m_alerts)
        connect(m_alerts, &IncompleteDossierAlerts::countChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QToolButton::clicked, this, &NavbarAlertsButton::openMenu);
}

QString NavbarAlertsButton::badgeText(int count)
{
    // The empty text tells paintEvent to draw no badge at all. 99 stays "99", while 100 becomes
    // "99+".
    if (count <= 0)
        return {};
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

int NavbarAlertsButton::alertCount() const
{
    if (!m_alerts)
        return 0;
    // With no session the role can't be asked, and the service's count is used as it is.
    if (m_session && m_session->isParentRole())
        return 0;
    return m_alerts->incompleteCount();
}

QMenu *NavbarAlertsButton::buildMenu()
{
    // Same condition as in alertCount: no reload is started for a parent, whose count is zero
    // anyway.
    if (m_alerts && (!m_session || !m_session->isParentRole()))
        m_alerts->reloadForced();
    // Read once for this menu: countChanged repaints the badge but does not rewrite a menu already
    // built.
    const int count = alertCount();
    // The button is the parent, so a menu that is built but not shown is freed with the button at
    // the latest.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("navbar_alerts_menu"));
    menu->setMinimumWidth(300);
    menu->setMaximumWidth(340);
    QAction *header = menu->addAction(AppIcons::icon(QStringLiteral("bell"), ThemeTokens::current().textMuted, 18),
                                      AppTranslations::tr(QStringLiteral("nav_alerts_title")));
    // Disabled, so the line serves as a heading and can't be chosen.
    header->setEnabled(false);
    menu->addSeparator();
    if (count <= 0) {
        QAction *empty = menu->addAction(AppIcons::icon(QStringLiteral("check"), ThemeTokens::current().success, 18),
                                         AppTranslations::tr(QStringLiteral("nav_alerts_empty")));
        empty->setEnabled(false);
        empty->setObjectName(QStringLiteral("alerts_empty"));
    } else {
        // An ordinary action holds one line of text; the widget action can carry three labels, one
        // of them wrapped.
        auto *action = new QWidgetAction(menu);
        action->setObjectName(QStringLiteral("incomplete_eleves"));
        auto *box = new QWidget();
        auto *column = new QVBoxLayout(box);
        auto *title = new QLabel(AppTranslations::trParams(QStringLiteral("home_incomplete_dossiers_title"),
                                                           {{QStringLiteral("count"), QString::number(count)}}));
        title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("font-weight:bold;color:{warning};")));
        auto *subtitle = new QLabel(AppTranslations::tr(QStringLiteral("home_incomplete_dossiers_subtitle")));
        subtitle->setWordWrap(true);
        auto *cta = new QLabel(AppTranslations::tr(QStringLiteral("home_incomplete_dossiers_cta")));
        cta->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("font-weight:bold;color:{warning};")));
        column->addWidget(title);
        column->addWidget(subtitle);
        column->addWidget(cta);
        // The action takes ownership of the box, which is why the box was created without a
        // parent.
        action->setDefaultWidget(box);
        menu->addAction(action);
        connect(action, &QAction::triggered, this, []() {
            // The router is looked up when the entry is chosen, so a router replaced since the
            // menu was built does no harm; with none, nothing happens.
            if (Router *router = Router::current())
                router->toNamed(QStringLiteral("/eleves"), QVariantMap{{QStringLiteral("incomplete"), true}});
        });
    }
    return menu;
}

void NavbarAlertsButton::openMenu()
{
    QMenu *menu = buildMenu();
    // popup returns at once, so the menu can't be a local object. Without this attribute each
    // click would leave one more menu attached to the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QWidget *w = window();
    // 360 is the menu's largest width, 340, plus a 20 pixel margin. A window 1200 wide puts the
    // menu at x = 840, y = 60; one narrower than 360 puts it at x = 0.
    menu->popup(w->mapToGlobal(QPoint(std::max(0, w->width() - 360), 56 + 4)));
}

void NavbarAlertsButton::paintEvent(QPaintEvent *)
{
    // The base class is not called, so all that shows of the button is drawn here.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Bell.
    const QRectF bell(10, 9, 20, 18);
    QPainterPath path;
    path.moveTo(bell.left(), bell.bottom());
    path.quadTo(bell.left() + 3, bell.bottom() - 3, bell.left() + 3, bell.top() + 8);
    // Starts at the arc's left end and sweeps clockwise over the top to its right end; Qt counts
    // positive angles counter-clockwise, hence -180.
    path.arcTo(QRectF(bell.left() + 3, bell.top(), 14, 14), 180, -180);
    path.quadTo(bell.right() - 3, bell.bottom() - 3, bell.right(), bell.bottom());
    path.closeSubpath();
    p.fillPath(path, m_color);
    p.setBrush(m_color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(bell.center().x(), bell.bottom() + 3), 3, 3);
    const QString badge = badgeText(alertCount());
    if (badge.isEmpty())
        return;
    QFont f = font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    // At least 16 wide, the height of the badge, so a single digit sits in a circle. A text 20
    // wide gives 28, and the box then starts at x = 40 - 28 - 2 = 10.
    const double w = std::max(16.0, QFontMetricsF(f).horizontalAdvance(badge) + 8);
    const QRectF box(width() - w - 2, 2, w, 16);
    p.setBrush(QColor(0xEF, 0x44, 0x44));
    p.drawRoundedRect(box, 8, 8);
    // The pen has been off since the clapper, which left the badge without an outline; text is
    // drawn with the pen, so it must be set now.
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, badge);
}

} // namespace app
