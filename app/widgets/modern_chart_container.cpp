/*
 * Builds a chart card out of plain widgets and animates its entrance. makeCard runs first and
 * hands the finished card to the AnimatedWrapper base, while the pieces needed later are kept as
 * members. When the card is first shown, a delay runs and then two controllers start; both report
 * to apply, which turns their values into the card's offset and opacity. Sizes are picked from the
 * screen width while building and are not revisited on resize.
 */
#include "app/widgets/modern_chart_container.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/animation_controller.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/pulsing_icon.h"

#include <QApplication>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {
// Writes a colour with its own alpha for a style sheet; the default accent at 0.12 becomes
// rgba(26,82,118,0.12). The alpha of the QColor itself is ignored.
QString rgba(QColor c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}
} // namespace

// The base class needs the card when it is constructed, so the card is built in the argument list
// of the private constructor. The options are copied rather than moved here because both arguments
// read them.
ModernChartContainer::ModernChartContainer(QWidget *chart, Options options, QWidget *parent, AnimationClock *clock)
    : ModernChartContainer(makeCard(chart, options), options, parent, clock)
{
}

// The base is initialised before the controllers, so they can ask it for its clock. The parameter
// hides the member function of the same name and may be null, hence this->clock().
ModernChartContainer::ModernChartContainer(Parts parts, Options options, QWidget *parent, AnimationClock *clock)
    : AnimatedWrapper(parts.card, parent, clock)
    , m_options(std::move(options))
    , m_menuButton(parts.menuButton)
    , m_body(parts.body)
    , m_iconTile(parts.iconTile)
    , m_slide(new AnimationController(800, this, this->clock()))
    , m_fade(new AnimationController(1000, this, this->clock()))
{
    setObjectName(QStringLiteral("modern_chart_container"));
    connect(m_slide, &AnimationController::valueChanged, this, &ModernChartContainer::apply);
    connect(m_fade, &AnimationController::valueChanged, this, &ModernChartContainer::apply);
    if (m_menuButton) {
        auto *menu = new QMenu(m_menuButton);
        for (const QString &item : m_options.menuItems) {
            QAction *action = menu->addAction(item);
            // The item text is captured by value because the loop variable ends with the loop. The
            // callback needs no check here: makeCard creates the button only when one is set.
            connect(action, &QAction::triggered, this, [this, item]() { m_options.onMenuSelected(item); });
        }
        m_menuButton->setMenu(menu);
        m_menuButton->setPopupMode(QToolButton::InstantPopup);
    }
    // Puts the card in its starting pose, before a controller has reported a change.
    apply();
}

// Static, because it runs before the object exists. The card has no parent when it is returned;
// its layout has already taken over the header and the body.
ModernChartContainer::Parts ModernChartContainer::makeCard(QWidget *chart, const Options &o)
{
    Parts parts;
    // These point into the result, so an optional piece that is not built stays null, which is
    // what hasIconTile and hasMenuButton test.
    QToolButton **menuButton = &parts.menuButton;
    QScrollArea **body = &parts.body;
    QLabel **iconTile = &parts.iconTile;
    const QScreen *screen = QApplication::primaryScreen();
    // Without a screen the wide measures are used.
    const bool wide = screen ? screen->availableGeometry().width() > ResponsiveLayout::kTabletMinWidth : true;
    auto *card = new QFrame();
    card->setObjectName(QStringLiteral("chart_card"));
    // The selector by object name keeps the border and radius on this frame; a bare declaration
    // would also reach the child widgets.
    card->setStyleSheet(QStringLiteral("#chart_card{background:white;border-radius:20px;border:1px solid %1;}")
                            .arg(rgba(o.color, 0.12)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QFrame();
    header->setObjectName(QStringLiteral("chart_header"));
    header->setStyleSheet(QStringLiteral("#chart_header{border-top-left-radius:20px;border-top-right-radius:20px;"
                                         "background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 %1,stop:1 %2);}")
                              .arg(rgba(o.color, 0.14), rgba(o.color, 0.04)));
    auto *row = new QHBoxLayout(header);
    const int inset = wide ? 12 : 10;
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(12);
    auto *bar = new QFrame();
    bar->setFixedSize(4, 36);
    bar->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;").arg(o.color.name()));
    row->addWidget(bar);
    if (!o.icon.isNull()) {
        *iconTile = new QLabel();
        (*iconTile)->setObjectName(QStringLiteral("chart_icon_tile"));
        (*iconTile)->setPixmap(PulsingIcon::tinted(o.icon, o.color, 20));
        (*iconTile)->setContentsMargins(8, 8, 8, 8);
        (*iconTile)->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;").arg(rgba(o.color, 0.15)));
        row->addWidget(*iconTile);
    }
    auto *title = new QLabel(o.title);
    title->setObjectName(QStringLiteral("chart_title"));
    title->setWordWrap(true);
    title->setStyleSheet(
        StyleSheetBuilder::themed(
            QStringLiteral("color:{textPrimary};font-weight:700;font-size:%1px;background:transparent;"))
            .arg(wide ? 18 : 15));
    // Caps the wrapped title at three line spacings plus 8 pixels: a spacing of 20 allows 68.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 3 + 8);
    row->addWidget(title, 1);
    // Both the items and a callback are required; with either missing the header has no menu
    // button.
    if (!o.menuItems.isEmpty() && o.onMenuSelected) {
        *menuButton = new QToolButton();
        (*menuButton)->setObjectName(QStringLiteral("chart_menu_button"));
        AppIcons::setButtonIcon(*menuButton, QStringLiteral("more-vertical"), QStringLiteral("textSecondary"), 20);
        (*menuButton)->setAutoRaise(true);
        row->addWidget(*menuButton);
    }
    column->addWidget(header);

    *body = new QScrollArea();
    (*body)->setObjectName(QStringLiteral("chart_body"));
    (*body)->setFrameShape(QFrame::NoFrame);
    (*body)->setWidgetResizable(true);
    (*body)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area holds a single widget, so the chart sits in a holder that also gives it its
    // inset. A null chart leaves an empty body.
    auto *holder = new QWidget();
    auto *holderLayout = new QVBoxLayout(holder);
    const int bodyInset = wide ? 12 : 8;
    holderLayout->setContentsMargins(bodyInset, bodyInset, bodyInset, bodyInset);
    if (chart)
        holderLayout->addWidget(chart);
    (*body)->setWidget(holder);
    // In a column of open height the body takes the chart's height.
    (*body)->setMinimumHeight(0);
    (*body)->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Only the body has a stretch factor, so spare height goes to the chart and not to the header.
    column->addWidget(*body, 1);
    parts.card = card;
    return parts;
}

bool ModernChartContainer::hasIconTile() const
{
    return m_iconTile != nullptr;
}

bool ModernChartContainer::hasMenuButton() const
{
    return m_menuButton != nullptr;
}

void ModernChartContainer::firstShown()
{
    // Visibility is checked when the delay ends, since the card may have been hidden in the
    // meantime.
    this->clock()->callLater(startDelayMs(), this, [this]() {
        if (!isVisible())
            return;
        m_slide->forward();
        m_fade->forward();
    });
}

// Computes the whole pose from both controllers, so either signal may call it. The offset begins
// at half the child's height: for a height of 320, a slide value of 0.5 eases to 0.9375 and leaves
// 0.0625 × 0.5 × 320 = 10 pixels. The height is read afresh on each call.
void ModernChartContainer::apply()
{
    const double slide = QEasingCurve(QEasingCurve::OutQuart).valueForProgress(m_slide->value());
    const double fade = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(m_fade->value());
    const double h = child() ? child()->height() : 0;
    setChildOffset(QPointF(0, (1.0 - slide) * 0.5 * h));
    setChildOpacity(fade);
}

} // namespace app
