/*
 * Switches between three fee tabs by means of cards. A click only tells the controller; its
 * selectedChanged signal leads to showSelected, which builds the tab on first need, raises it and
 * tints its card, so a selection made elsewhere takes the same path. Built tabs are kept and
 * reused. The first show asks the controller to refresh, and its permissionsRefreshed signal hands
 * the rights to the tabs that exist by then.
 */
#include "app/modules/frais/views/frais_view.h"

#include "app/core/constants/theme_token_source.h"
#include "app/core/service_registry.h"
#include "app/modules/frais/controllers/frais_controller.h"
#include "app/modules/frais/controllers/frais_fourniture_api_controller.h"
#include "app/modules/frais/controllers/parametre_frais_scolarite_api_controller.h"
#include "app/modules/frais/controllers/parametre_paiement_api_controller.h"
#include "app/modules/frais/views/frais_fourniture_widget.h"
#include "app/modules/frais/views/frais_inscription_widget.h"
#include "app/modules/frais/views/parametre_frais_scolarite_widget.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_card.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/state_view.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

FraisView::FraisView(FraisController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("frais_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(tokens.spacing.md, tokens.spacing.md, tokens.spacing.md, tokens.spacing.sm);
    column->setSpacing(tokens.spacing.md);
    auto *cards = new QHBoxLayout();
    cards->setSpacing(tokens.spacing.sm);
    // One entry per card, in left-to-right order: the type, the translation key and the icon. The
    // type also names the button and is the key by which card and frame are found later.
    const QList<std::tuple<QString, const char *, QString>> options{
        {FraisController::kScolarite, "frais_card_scolarite", QStringLiteral("school")},
        {FraisController::kInscription, "frais_card_inscription", QStringLiteral("user-plus")},
        {FraisController::kFournitures, "frais_card_fournitures", QStringLiteral("briefcase")}};
    for (const auto &[type, label, icon] : options) {
        auto *frame = new AppCard(this);
        auto *button = new QToolButton(frame);
        button->setObjectName(QStringLiteral("frais_card_%1").arg(type));
        button->setText(t(label));
        // The unbroken label is kept here because fitCardLabels overwrites the visible text.
        button->setProperty("fullLabel", t(label));
        // Room for a label on two lines, so the cards keep one height.
        button->setMinimumHeight(28 + 2 * button->fontMetrics().lineSpacing() + 3 * tokens.spacing.xs);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // Three cards share a phone's width: none asks for more than its share.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Ignored drops the size hint from the width, so the equal stretch of 1 gives the cards
        // the same share of the row.
        frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        button->setAutoRaise(true);
        AppIcons::setButtonIcon(button, icon, QStringLiteral("primary"), 28);
        frame->contentLayout()->addWidget(button);
        cards->addWidget(frame, 1);
        m_cards.append({type, button});
        m_frames.append({type, frame});
        // A named copy, since C++17 does not let a lambda capture a structured binding.
        const QString chosen = type;
        connect(button, &QToolButton::clicked, this, [this, chosen]() { m_controller.select(chosen); });
    }
    column->addLayout(cards);
    m_tabs = new QStackedWidget(this);
    m_tabs->setObjectName(QStringLiteral("frais_tabs"));
    column->addWidget(m_tabs, 1);
    connect(&controller, &FraisController::selectedChanged, this, &FraisView::showSelected);
    connect(&controller, &FraisController::permissionsRefreshed, this, &FraisView::passRightsToTabs);
    // The controller may already hold a selection, for which no signal will come. This call also
    // builds the first tab and opens its data.
    showSelected();
}

// Returns null for a type that has no card.
QToolButton *FraisView::card(const QString &type) const
{
    for (const auto &[name, button] : m_cards)
        if (name == type)
            return button;
    return nullptr;
}

void FraisView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitCardLabels();
}

void FraisView::fitCardLabels()
{
    // On a phone a card is a third of the width: its label goes on two
    // lines rather than being cut in the middle.
    for (const auto &[type, button] : m_cards) {
        // Starts from the full label and not from the shown text, so a card that grows gets its
        // single line back.
        const QString full = button->property("fullLabel").toString();
        // With a spacing of 8, a button 110 wide has room for 94: a label 120 wide is split, one
        // 90 wide is not.
        const int room = button->width() - 2 * ThemeTokens::current().spacing.sm;
        const int space = full.indexOf(QLatin1Char(' '));
        const bool fits = button->fontMetrics().horizontalAdvance(full) <= room;
        // Only the first space becomes a line break, and a label of one word stays whole whatever
        // its width.
        button->setText(fits || space < 0 ? full : QString(full).replace(space, 1, QLatin1Char('\n')));
    }
}

QWidget *FraisView::currentTab() const
{
    return m_tabs->currentWidget();
}

void FraisView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_refreshed)
        return;
    // Set before the timer runs, so showing the view again in the meantime does not queue a second
    // refresh.
    m_refreshed = true;
    // After the first frame: the rights as the back end has them now.
    QTimer::singleShot(0, this, [this]() { m_controller.refreshOnScreenEnter(); });
}

void FraisView::passRightsToTabs()
{
    // The three tabs guard one resource: the rights just read hold for each.
    const PermissionFlags flags = m_controller.permissions();
    ServiceRegistry &registry = ServiceRegistry::instance();
    // Only tabs already built: a lookup would make the others' controllers.
    if (m_scolarite)
        if (auto *c = registry.findOrNull<ParametreFraisScolariteApiController>())
            c->setPermissions(flags);
    if (m_inscription)
        if (auto *c = registry.findOrNull<ParametrePaiementApiController>())
            c->setPermissions(flags);
    if (m_fournitures)
        if (auto *c = registry.findOrNull<FraisFournitureApiController>())
            c->setPermissions(flags);
}

// Returns the tab for a type and creates it on the first request. If the registry has no
// controller for it, an error panel takes its place.
QWidget *FraisView::tabFor(const QString &type)
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    if (type == FraisController::kScolarite) {
        if (!m_scolarite) {
            auto *controller = registry.findOrNull<ParametreFraisScolariteApiController>();
            if (!controller)
                return new StateView(StateView::Kind::Error, {}, {}, m_tabs);
            m_scolarite = new ParametreFraisScolariteWidget(*controller, m_tabs);
            // Opened after the widget is built, so the widget is already connected when the
            // controller starts to send signals.
            controller->open();
        }
        return m_scolarite;
    }
    if (type == FraisController::kFournitures) {
        if (!m_fournitures) {
            auto *controller = registry.findOrNull<FraisFournitureApiController>();
            if (!controller)
                return new StateView(StateView::Kind::Error, {}, {}, m_tabs);
            m_fournitures = new FraisFournitureWidget(*controller, m_tabs);
            controller->open();
        }
        return m_fournitures;
    }
    // The type is not tested here: whatever is neither tuition nor supplies ends in this branch.
    if (!m_inscription) {
        auto *controller = registry.findOrNull<ParametrePaiementApiController>();
        if (!controller)
            return new StateView(StateView::Kind::Error, {}, {}, m_tabs);
        m_inscription = new FraisInscriptionWidget(*controller, m_tabs);
        controller->open();
    }
    return m_inscription;
}

void FraisView::showSelected()
{
    const QString selected = m_controller.selectedFraisType();
    QString shown = selected;
    // Any type but tuition and supplies becomes registration. The rest of the method uses shown,
    // not selected, so the tab and the tinted card agree.
    if (shown != FraisController::kScolarite && shown != FraisController::kFournitures)
        shown = FraisController::kInscription;
    QWidget *tab = tabFor(shown);
    // Having the stack as parent does not make a tab one of its pages; it is added the first time
    // it is shown.
    if (m_tabs->indexOf(tab) < 0)
        m_tabs->addWidget(tab);
    m_tabs->setCurrentWidget(tab);
    for (const auto &[type, frame] : m_frames)
        frame->setTinted(type == shown);
}

} // namespace app
