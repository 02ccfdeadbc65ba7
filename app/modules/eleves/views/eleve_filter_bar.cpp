/*
 * Lays out the switches, chip and buttons of the filter bar and turns each click into a signal for
 * the owner. The constructor creates all widgets once, both forms of each switch included;
 * setValues then decides which of them show, and in what state, from the filter values, the tools
 * allowed and the window width. A click on reset, for example, changes nothing here until the
 * owner calls setValues again. m_compact remembers the form in force for the switch getters, and
 * applyStyle sets the colours apart from all this.
 */
#include "app/modules/eleves/views/eleve_filter_bar.h"

#include "app/core/constants/eleve_list_metrics.h"
#include "app/core/constants/eleve_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/eleves/views/eleve_filter_switch.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Makes one switch of the bar. Both forms of a switch live in the bar at once, so the suffix keeps
// their object names distinct: Compact with photo false gives eleves_bar_incomplete_compact. A
// tile and its compact twin take their wording from the same three keys.
EleveFilterSwitch *makeEleveBarSwitch(EleveFilterSwitch::Form form, bool photo, QWidget *parent)
{
    const QString suffix = form == EleveFilterSwitch::Form::Tile ? QStringLiteral("_tile") : QStringLiteral("_compact");
    if (photo)
        return new EleveFilterSwitch(form, QStringLiteral("image"), QStringLiteral("eleve_view_filter_has_photo"),
                                     QStringLiteral("eleve_view_filter_has_photo_hint"),
                                     QStringLiteral("eleve_view_filter_has_photo_short"),
                                     QStringLiteral("eleves_bar_has_photo") + suffix, parent);
    return new EleveFilterSwitch(form, QStringLiteral("notes"), QStringLiteral("eleve_view_filter_incomplete"),
                                 QStringLiteral("eleve_view_filter_incomplete_hint"),
                                 QStringLiteral("eleve_view_filter_incomplete_short"),
                                 QStringLiteral("eleves_bar_incomplete") + suffix, parent);
}

} // namespace

EleveFilterBar::EleveFilterBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("eleves_filter_bar"));
    const auto &space = ThemeTokens::current().spacing;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space.md, space.sm, space.md, space.sm);
    column->setSpacing(space.sm);

    m_chip = new QFrame(this);
    m_chip->setObjectName(QStringLiteral("eleves_bar_parent_chip"));
    auto *chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(space.sm, 2, 2, 2);
    chipRow->setSpacing(4);
    m_chipText = new QLabel(m_chip);
    m_chipText->setObjectName(QStringLiteral("eleves_bar_parent_chip_text"));
    m_chipText->setMinimumWidth(0);
    m_chipText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    chipRow->addWidget(m_chipText, 1);
    auto *chipClose = new QToolButton(m_chip);
    chipClose->setObjectName(QStringLiteral("eleves_bar_parent_chip_close"));
    chipClose->setAutoRaise(true);
    chipClose->setCursor(Qt::PointingHandCursor);
    AppIcons::setButtonIcon(chipClose, QStringLiteral("close"), QStringLiteral("primary"), 14);
    chipRow->addWidget(chipClose);
    m_chip->setMaximumWidth(360);
    column->addWidget(m_chip, 0, Qt::AlignLeft);

    // The tiles have a holder of their own, so one setVisible call hides both; the compact
    // switches share a line with the buttons and are hidden one by one.
    m_tiles = new QWidget(this);
    auto *tiles = new QVBoxLayout(m_tiles);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(space.sm);
    m_photoTile = makeEleveBarSwitch(EleveFilterSwitch::Form::Tile, true, m_tiles);
    m_incompleteTile = makeEleveBarSwitch(EleveFilterSwitch::Form::Tile, false, m_tiles);
    tiles->addWidget(m_photoTile);
    tiles->addWidget(m_incompleteTile);
    column->addWidget(m_tiles);

    auto *line = new QWidget(this);
    auto *flow = new FlowLayout(line, space.sm);
    flow->setContentsMargins(0, 0, 0, 0);
    m_photoCompact = makeEleveBarSwitch(EleveFilterSwitch::Form::Compact, true, line);
    m_incompleteCompact = makeEleveBarSwitch(EleveFilterSwitch::Form::Compact, false, line);
    flow->addWidget(m_photoCompact);
    flow->addWidget(m_incompleteCompact);
    m_reset = new QPushButton(t("common_reset"), line);
    m_reset->setObjectName(QStringLiteral("eleves_bar_reset"));
    m_reset->setFlat(true);
    m_reset->setCursor(Qt::PointingHandCursor);
    AppIcons::setButtonIcon(m_reset, QStringLiteral("refresh"), QStringLiteral("primary"), 16);
    flow->addWidget(m_reset);
    m_cards = new QPushButton(t("eleve_view_carte_from_filters"), line);
    m_cards->setObjectName(QStringLiteral("eleves_bar_cards"));
    m_cards->setCursor(Qt::PointingHandCursor);
    m_cards->setToolTip(t("eleve_view_carte_from_filters_tooltip"));
    flow->addWidget(m_cards);
    m_import = new QPushButton(t("eleve_view_import_excel"), line);
    m_import->setObjectName(QStringLiteral("eleves_bar_import"));
    m_import->setCursor(Qt::PointingHandCursor);
    m_import->setToolTip(t("eleve_view_import_excel_tooltip"));
    AppIcons::setButtonIcon(m_import, QStringLiteral("upload"), QStringLiteral("primary"), 16);
    flow->addWidget(m_import);
    // Takes the place of the import button while an import runs; setValues shows at most one of
    // the two.
    m_importBusy = new QLabel(t("common_loading"), line);
    m_importBusy->setObjectName(QStringLiteral("eleves_bar_import_busy"));
    flow->addWidget(m_importBusy);
    column->addWidget(line);

    connect(chipClose, &QToolButton::clicked, this, &EleveFilterBar::parentClearRequested);
    // Both forms feed the same signal, so the owner need not know which was clicked. The twin that
    // was not clicked keeps its old state until the next setValues.
    for (EleveFilterSwitch *photo : {m_photoTile, m_photoCompact})
        connect(photo, &EleveFilterSwitch::toggled, this, &EleveFilterBar::hasPhotoToggled);
    for (EleveFilterSwitch *incomplete : {m_incompleteTile, m_incompleteCompact})
        connect(incomplete, &EleveFilterSwitch::toggled, this, &EleveFilterBar::incompleteToggled);
    connect(m_reset, &QPushButton::clicked, this, &EleveFilterBar::resetRequested);
    connect(m_cards, &QPushButton::clicked, this, &EleveFilterBar::cardsRequested);
    connect(m_import, &QPushButton::clicked, this, &EleveFilterBar::importRequested);

    // Has to come after the widgets are created, as it writes to them. The default Tools leave the
    // cards button, the import button and the busy label hidden.
    setValues({}, {}, 0);
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// The answer depends on the last setValues: once the form changes, a pointer taken earlier is that
// of the hidden switch, so ask again rather than keep it.
EleveFilterSwitch *EleveFilterBar::hasPhotoSwitch() const
{
    return m_compact ? m_photoCompact : m_photoTile;
}

EleveFilterSwitch *EleveFilterBar::incompleteSwitch() const
{
    return m_compact ? m_incompleteCompact : m_incompleteTile;
}

// Brings the bar in line with one snapshot. Nothing is carried over from an earlier call and no
// signal of the bar goes out, so it can be repeated freely, for instance at each change of width.
void EleveFilterBar::setValues(const EleveFilterValues &values, const Tools &tools, double windowWidth)
{
    m_compact = EleveListMetrics::compactSwitches(windowWidth);
    m_tiles->setVisible(!m_compact);
    m_photoCompact->setVisible(m_compact);
    m_incompleteCompact->setVisible(m_compact);
    // The hidden form gets the value too, so a change of width swaps the two in the same state.
    // setOn emits nothing, so this does not come back as hasPhotoToggled.
    for (EleveFilterSwitch *photo : {m_photoTile, m_photoCompact})
        photo->setOn(values.hasPhotoOnly);
    for (EleveFilterSwitch *incomplete : {m_incompleteTile, m_incompleteCompact})
        incomplete->setOn(values.incompleteOnly);

    m_chip->setVisible(values.hasActiveParent());
    const QString chipText = AppTranslations::trParams(QStringLiteral("eleve_view_filter_parent_chip"),
                                                       {{QStringLiteral("name"), values.parentFilterName}});
    m_chipText->setText(chipText);
    m_chipText->setToolTip(chipText);
    m_reset->setVisible(values.activeCount() > 0);

    // The permission decides whether the button shows, a running download whether it can be
    // clicked: with canAfficher and downloadingCards both true it stays in place, disabled, with
    // the loading text.
    m_cards->setVisible(tools.canAfficher);
    m_cards->setEnabled(!tools.downloadingCards);
    m_cards->setText(tools.downloadingCards ? t("common_loading") : t("eleve_view_carte_from_filters"));
    m_cards->setIcon(AppIcons::icon(QStringLiteral("download"), ElevePalette::cardTools(), 16));
    // With canCreer false both are hidden; with it true, the button shows while importing is false
    // and the label while it is true.
    m_import->setVisible(tools.canCreer && !tools.importing);
    m_importBusy->setVisible(tools.canCreer && tools.importing);
}

// The selectors are the object names given in the constructor; a name changed there but not here
// loses its style without any error.
void EleveFilterBar::applyStyle()
{
    // This colour comes from ElevePalette and not from a theme token, so it is joined into the
    // rule as CSS text, while the others are names in braces left to the builder.
    const QString teal = StyleSheetBuilder::css(ElevePalette::cardTools());
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#eleves_filter_bar"),
                  QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.lg};"))
            .rule(QStringLiteral("#eleves_bar_parent_chip"),
                  QStringLiteral("background:{primaryContainer};border:none;border-radius:{radius.pill};"))
            .rule(QStringLiteral("#eleves_bar_parent_chip_text"),
                  QStringLiteral("color:{primary};font-size:{type.small};font-weight:600;"))
            .rule(QStringLiteral("#eleves_bar_reset"), QStringLiteral("color:{primary};border:none;background:transparent;"))
            .rule(QStringLiteral("#eleves_bar_cards"),
                  QStringLiteral("color:") + teal + QStringLiteral(";border:1px solid ") + teal +
                      QStringLiteral(";border-radius:{radius.md};padding:6px 10px;background:transparent;"))
            .rule(QStringLiteral("#eleves_bar_import"),
                  QStringLiteral("color:{primary};border:1px solid {primary};border-radius:{radius.md};"
                                 "padding:6px 10px;background:transparent;"))
            .rule(QStringLiteral("#eleves_bar_import_busy"), QStringLiteral("color:{textMuted};"))
            .build());
}

} // namespace app
