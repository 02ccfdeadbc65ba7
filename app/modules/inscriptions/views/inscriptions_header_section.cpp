/*
 * Builds the top of the list once in the constructor, then redraws it from a complete State on
 * each setState call. Data flows one way: the owner passes a State, the widgets show it, and
 * clicks, typing and sort choices go out as signals without altering the State. The collapsed bar
 * and the expanded panel emit through the same section signals, so the owner need not know which
 * one was used. The text of the search field is the exception to setState: it goes through
 * setSearchText.
 */
#include "app/modules/inscriptions/views/inscriptions_header_section.h"

#include "app/core/constants/inscription_palette.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The fixed 34 by 34 size matters beyond looks: the badges laid over these buttons are placed by
// hand in pixel coordinates that assume it.
QToolButton *inscriptionBarButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(34, 34);
    return button;
}

// The badge is a child of the button and sits in no layout, so the caller must set its geometry.
// Being transparent for mouse events, it lets a click on it reach the button underneath.
QLabel *inscriptionBadge(QWidget *on, const QString &name)
{
    auto *badge = new QLabel(on);
    badge->setObjectName(name);
    badge->setAlignment(Qt::AlignCenter);
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    return badge;
}

} // namespace

// Children are created and added from top to bottom: bar, panel, error box, search row. The
// signals are connected next, and the first setState comes last because it touches nearly all of
// these widgets.
InscriptionsHeaderSection::InscriptionsHeaderSection(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("inscriptions_header_section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Collapsed bar.
    m_bar = new QFrame(this);
    // The style sheet below selects by this object name, which keeps the border off the child
    // widgets. Changing the name in one place alone would lose the styling.
    m_bar->setObjectName(QStringLiteral("inscriptions_collapsed_bar"));
    m_bar->setStyleSheet(InscriptionPalette::css(QStringLiteral("#inscriptions_collapsed_bar { background: white; border: 1px solid {border};"
                                        " border-radius: 12px; }")));
    auto *barRow = new QHBoxLayout(m_bar);
    barRow->setContentsMargins(6, 4, 6, 4);
    barRow->setSpacing(2);
    m_toggle = inscriptionBarButton(QStringLiteral("inscriptions_bar_toggle"), m_bar);
    barRow->addWidget(m_toggle);
    m_count = new QLabel(m_bar);
    m_count->setObjectName(QStringLiteral("inscriptions_bar_count"));
    m_count->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_count->setMinimumWidth(20);
    // The stretch of 1 gives the label the spare width, which pushes the four buttons after it to
    // the right edge.
    barRow->addWidget(m_count, 1);
    m_barFilters = inscriptionBarButton(QStringLiteral("inscriptions_bar_filters"), m_bar);
    m_barFilters->setToolTip(t("common_filters"));
    m_dot = inscriptionBadge(m_barFilters, QStringLiteral("inscriptions_bar_filters_dot"));
    // Placed inside the 34-pixel button: the dot spans x 24 to 32, and its radius of 4, half of 8,
    // makes it a circle.
    m_dot->setGeometry(24, 4, 8, 8);
    m_dot->setStyleSheet(InscriptionPalette::css(QStringLiteral("background: {orange}; border-radius: 4px;")));
    m_barView = inscriptionBarButton(QStringLiteral("inscriptions_bar_view"), m_bar);
    m_barDrafts = inscriptionBarButton(QStringLiteral("inscriptions_bar_drafts"), m_bar);
    m_barDrafts->setToolTip(t("inscription_drafts_title"));
    AppIcons::setButtonIcon(m_barDrafts, QStringLiteral("inbox"), QStringLiteral("textSecondary"), 18);
    m_draftsBadge = inscriptionBadge(m_barDrafts, QStringLiteral("inscriptions_bar_drafts_badge"));
    // Ends flush with the button's right edge, 18 + 16 = 34. The radius of 7 is half the height of
    // 14, which rounds both ends fully.
    m_draftsBadge->setGeometry(18, 0, 16, 14);
    m_draftsBadge->setStyleSheet(InscriptionPalette::css(
        QStringLiteral("background: {blue-grey}; color: white; border-radius: 7px; font-size: 9px; font-weight: 700;")));
    m_barRefresh = inscriptionBarButton(QStringLiteral("inscriptions_bar_refresh"), m_bar);
    m_barRefresh->setToolTip(t("inscriptions_refresh"));
    // This order is the order on screen, left to right. The view button has no tooltip yet because
    // its text depends on the mode and is set in setState.
    for (QToolButton *b : {m_barFilters, m_barView, m_barDrafts, m_barRefresh})
        barRow->addWidget(b);
    column->addWidget(m_bar);

    m_panel = new InscriptionsHeaderPanel(this);
    column->addWidget(m_panel);

    m_error = new QFrame(this);
    m_error->setObjectName(QStringLiteral("inscriptions_error_box"));
    m_error->setStyleSheet(InscriptionPalette::css(QStringLiteral("#inscriptions_error_box { background: {red-soft}; border: 1px solid {red};"
                                          " border-radius: 10px; }")));
    auto *errorRow = new QHBoxLayout(m_error);
    errorRow->setContentsMargins(12, 8, 12, 8);
    auto *errorIcon = new QLabel(m_error);
    errorIcon->setPixmap(AppIcons::pixmap(QStringLiteral("alert-circle"), InscriptionPalette::red(), 18));
    errorRow->addWidget(errorIcon);
    m_errorText = new QLabel(m_error);
    m_errorText->setObjectName(QStringLiteral("inscriptions_error_text"));
    m_errorText->setWordWrap(true);
    m_errorText->setStyleSheet(InscriptionPalette::css(QStringLiteral("color: {red};")));
    errorRow->addWidget(m_errorText, 1);
    column->addWidget(m_error);

    // Created without a parent; column takes ownership when addLayout is called below.
    auto *searchRow = new QHBoxLayout();
    searchRow->setSpacing(8);
    m_searchCard = new QFrame(this);
    m_searchCard->setObjectName(QStringLiteral("inscriptions_search_card"));
    // The line edit gives up its own border and background so that the card around the icon, field
    // and clear button looks like a single input.
    m_searchCard->setStyleSheet(InscriptionPalette::css(QStringLiteral("#inscriptions_search_card { background: white; border: 1px solid"
                                               " {border}; border-radius: 12px; }"
                                               "QLineEdit { border: none; background: transparent; }")));
    auto *searchLine = new QHBoxLayout(m_searchCard);
    searchLine->setContentsMargins(10, 0, 4, 0);
    searchLine->addWidget(AppIcons::label(QStringLiteral("search"), QStringLiteral("textMuted"), 16, m_searchCard));
    m_search = new QLineEdit(m_searchCard);
    m_search->setObjectName(QStringLiteral("inscriptions_search"));
    m_search->setPlaceholderText(t("inscriptions_search_hint_full"));
    searchLine->addWidget(m_search, 1);
    m_clear = new QToolButton(m_searchCard);
    m_clear->setObjectName(QStringLiteral("inscriptions_search_clear"));
    m_clear->setAutoRaise(true);
    AppIcons::setButtonIcon(m_clear, QStringLiteral("close"), QStringLiteral("textMuted"), 16);
    searchLine->addWidget(m_clear);
    searchRow->addWidget(m_searchCard, 1);
    m_sort = new QComboBox(this);
    // Sizes the control for about 10 characters instead of its longest entry, so a long
    // translation does not squeeze the search field.
    m_sort->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_sort->setMinimumContentsLength(10);
    m_sort->setObjectName(QStringLiteral("inscriptions_sort"));
    // The translated text is what the user sees, while the key travels as item data. The handler
    // below looks the choice up by that key, so it does not depend on the language.
    for (const InscriptionListRules::SortChoice &choice : InscriptionListRules::sortChoices())
        m_sort->addItem(AppTranslations::tr(choice.key), choice.key);
    searchRow->addWidget(m_sort);
    column->addLayout(searchRow);

    connect(m_toggle, &QToolButton::clicked, this, &InscriptionsHeaderSection::toggleRequested);
    connect(m_barFilters, &QToolButton::clicked, this, &InscriptionsHeaderSection::filtersRequested);
    connect(m_barView, &QToolButton::clicked, this, &InscriptionsHeaderSection::viewModeToggled);
    connect(m_barDrafts, &QToolButton::clicked, this, &InscriptionsHeaderSection::draftsRequested);
    connect(m_barRefresh, &QToolButton::clicked, this, &InscriptionsHeaderSection::refreshRequested);
    // The panel's hide button and the bar's chevron ask for the same thing. Neither changes
    // visibility here; that happens when the owner calls setState with a new headerVisible.
    connect(m_panel, &InscriptionsHeaderPanel::hideRequested, this, &InscriptionsHeaderSection::toggleRequested);
    connect(m_panel, &InscriptionsHeaderPanel::filtersRequested, this, &InscriptionsHeaderSection::filtersRequested);
    connect(m_panel, &InscriptionsHeaderPanel::viewModeToggled, this, &InscriptionsHeaderSection::viewModeToggled);
    connect(m_panel, &InscriptionsHeaderPanel::draftsRequested, this, &InscriptionsHeaderSection::draftsRequested);
    connect(m_panel, &InscriptionsHeaderPanel::refreshRequested, this, &InscriptionsHeaderSection::refreshRequested);
    // textEdited fires for the user's typing but not for setText, which is why setSearchText can
    // write to the field without reporting a search.
    connect(m_search, &QLineEdit::textEdited, this, &InscriptionsHeaderSection::searchEdited);
    // Clicking does not empty the field; it just reports the request, and the text changes when
    // the owner calls setSearchText.
    connect(m_clear, &QToolButton::clicked, this, &InscriptionsHeaderSection::searchCleared);
    // activated is emitted for a user's choice, even of the entry already selected, and not for
    // setCurrentIndex. The m_filling test also ignores anything arriving while setState is
    // running.
    connect(m_sort, &QComboBox::activated, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        const QString key = m_sort->itemData(index).toString();
        // Turns the key back into its field and direction. A key that matches no choice emits
        // nothing.
        for (const InscriptionListRules::SortChoice &choice : InscriptionListRules::sortChoices())
            if (choice.key == key) {
                Q_EMIT sortChosen(choice.field, choice.direction);
                return;
            }
    });
    // Applies the defaults so the widgets start consistent: panel shown, bar, error box, badges
    // and clear button hidden.
    setState({});
}

void InscriptionsHeaderSection::setSearchText(const QString &text)
{
    // Writing identical text would still move the cursor to the end, which would disturb someone
    // typing in the middle of the field when their own text comes back.
    if (m_search->text() != text)
        m_search->setText(text);
}

// Replaces the whole state; nothing is merged with the previous one, so the caller must fill in
// each field it cares about. searchQuery decides here whether the clear button shows, and does not
// write the field.
void InscriptionsHeaderSection::setState(const State &state)
{
    m_state = state;
    m_filling = true;
    // On a narrow window with headerVisible true, the bar and the panel are both shown. On a wide
    // one exactly one of them is.
    const bool barShown = state.narrow || !state.headerVisible;
    m_bar->setVisible(barShown);
    m_bar->setMinimumHeight(state.veryNarrow ? 38 : 44);
    m_toggle->setIcon(AppIcons::icon(state.headerVisible ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                                     InscriptionPalette::slate(), 18));
    m_toggle->setToolTip(state.headerVisible ? t("scolarite_view_header_hide") : t("scolarite_view_header_show"));
    QString count = t("inscriptions_header_count");
    count.replace(QStringLiteral("{count}"), QString::number(state.total));
    m_count->setText(count);
    const bool filtered = state.panel.activeFilters > 0;
    m_barFilters->setIcon(AppIcons::icon(QStringLiteral("filter"), filtered ? InscriptionPalette::orange() : InscriptionPalette::slate(), 18));
    m_dot->setVisible(filtered);
    // Icon and tooltip stand for the mode a click leads to, not the current one: in table view
    // they offer the grid.
    m_barView->setIcon(AppIcons::icon(state.panel.tableView ? QStringLiteral("grid") : QStringLiteral("list"),
                                      InscriptionPalette::slate(), 18));
    m_barView->setToolTip(state.panel.tableView ? t("common_grid_mode") : t("common_list_mode"));
    // Hiding the button hides its badge too, since the badge is its child; setVisible(true) on the
    // badge then shows nothing until the button returns.
    m_barDrafts->setVisible(state.panel.canCreer);
    m_draftsBadge->setText(QString::number(state.panel.drafts));
    m_draftsBadge->setVisible(state.panel.drafts > 0);
    // Disabled while loading, so a second refresh cannot be requested from the bar.
    m_barRefresh->setEnabled(!state.panel.loading);
    m_barRefresh->setIcon(AppIcons::icon(state.panel.loading ? QStringLiteral("clock") : QStringLiteral("refresh"),
                                         InscriptionPalette::slate(), 18));

    m_panel->setVisible(state.headerVisible);
    // Passed on even while the panel is hidden, so that it is up to date when shown again.
    m_panel->setState(state.panel);
    m_error->setVisible(!state.errorMessage.isEmpty());
    m_errorText->setText(state.errorMessage);
    m_clear->setVisible(!state.searchQuery.isEmpty());
    m_searchCard->setFixedHeight(state.narrow ? 40 : 46);
    m_sort->setFixedHeight(state.narrow ? 40 : 44);
    const int index = InscriptionListRules::sortIndex(state.sortField, state.sortDirection);
    m_sort->setCurrentIndex(index);
    // Read again at each state, so a changed theme colour is picked up by the next call. The
    // border uses it at alpha 90 of 255, about 35 %; HexArgb is needed to keep that alpha, as the
    // plain name() used for the text drops it.
    const QColor theme = InscriptionListRules::themeColor();
    m_sort->setStyleSheet(QStringLiteral("QComboBox { background: white; border: 1px solid %1; border-radius: 10px;"
                                         " padding: 0 10px; color: %2; font-weight: 700; }")
                              .arg(QColor(theme.red(), theme.green(), theme.blue(), 90).name(QColor::HexArgb),
                                   theme.name()));
    m_filling = false;
}

} // namespace app
