/*
 * Builds the editing cards for a receipt header and keeps them in step with the controller. The
 * constructor makes the fixed widgets once; refresh() then shows either the builder cards or the
 * banner card, depending on the style's mode, and updates counts, pictures and selection colours.
 * Clicks and edits go to the controller, whose linesChanged signal queues a refresh through
 * scheduleRefresh(). Zone tiles are replaced only when structure() differs from m_builtStructure,
 * so typing in a zone leaves its field in place.
 */
#include "app/modules/entete_recu/views/entete_recu_panels.h"

#include "app/core/constants/entete_recu_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/entete_recu/controllers/entete_recu_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace app {

namespace {

QString entetePanelText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// One place a zone can go, with its icon and label key. `column` is the value handed to the
// controller and compared with a zone's own column, so it must match the strings used there.
struct EnteteColumnChoice
{
    const char *column;
    const char *icon;
    const char *labelKey;
};

// Shared by the add buttons and by the column buttons of the tiles, so both offer the same places
// in the same order. The static list is built on the first call.
const QList<EnteteColumnChoice> &enteteColumnChoices()
{
    static const QList<EnteteColumnChoice> choices{{"left", "align-left", "entete_recu_zone_left"},
                                                   {"center", "align-center", "entete_recu_zone_center"},
                                                   {"right", "align-right", "entete_recu_zone_right"},
                                                   {"full", "rows", "entete_recu_zone_full"}};
    return choices;
}

QLabel *entetePanelHint(const QString &text, QWidget *parent)
{
    auto *hint = new QLabel(text, parent);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:%1;font-size:12.5px;").arg(EnteteRecuPalette::hintGrey().name()));
    return hint;
}

// A text field bound both ways to a text holder; edits go to `onEdit`, a
// focus selects through `onFocus`.
class EnteteBoundField : public QPlainTextEdit
{
public:
    // The starting text is set before the connections are made, so filling the field doesn't count
    // as an edit. `holder` must not be null, as it is read at once. Both connections have the
    // field as context and end with it, so a holder that outlives the field never calls into a
    // deleted one.
    EnteteBoundField(TextController *holder, int lines, bool multiLine, std::function<void(const QString &)> onEdit,
                     std::function<void()> onFocus, QWidget *parent)
        : QPlainTextEdit(parent)
        , m_multiLine(multiLine)
        , m_onFocus(std::move(onFocus))
    {
        setPlainText(holder->text());
        // Tab moves on to the next widget instead of putting a tab character into the text.
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        const int lineHeight = fontMetrics().lineSpacing();
        // The height is fixed, so longer text scrolls: 2 lines at a line spacing of 16 px give 2 *
        // 16 + 14 = 46 px.
        setFixedHeight(lines * lineHeight + 14);
        QObject::connect(holder, &TextController::textChanged, this, [this](const QString &text) {
            // An edit made here may come back through the holder. Setting the same text again
            // would throw the cursor to the start and clear the undo history, so equal text is
            // ignored.
            if (toPlainText() == text)
                return;
            // Text coming from the holder must not go out again through `onEdit` as if the user
            // had typed it.
            const QSignalBlocker block(this);
            setPlainText(text);
        });
        QObject::connect(this, &QPlainTextEdit::textChanged, this, [this, onEdit = std::move(onEdit)]() {
            QString text = toPlainText();
            // A single-line field takes out line breaks however they got in, by Enter or by
            // pasting: "A\nB" becomes "AB", with no space put between. `onEdit` then receives the
            // joined text.
            if (!m_multiLine && text.contains(QLatin1Char('\n'))) {
                text.remove(QLatin1Char('\n'));
                // Without the blocker, setPlainText() would fire textChanged again and run this
                // handler inside itself.
                const QSignalBlocker block(this);
                setPlainText(text);
                // setPlainText() leaves the cursor at the start; at the end, typing can go on.
                moveCursor(QTextCursor::End);
            }
            onEdit(text);
        });
    }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QPlainTextEdit::focusInEvent(event);
        // Runs for focus gained in any way, by click, by Tab or by the setFocus() call in
        // rebuildZoneTiles().
        if (m_onFocus)
            m_onFocus();
    }

private:
    bool m_multiLine;
    std::function<void()> m_onFocus;
};

} // namespace

EnteteRecuPanels::EnteteRecuPanels(EnteteRecuController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_accent(EnteteRecuPalette::zoneFallback())
{
    setObjectName(QStringLiteral("entete_recu_panels"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Has to exist before the first panelCard() call, which uses it as the parent of the card.
    // Holding the three builder cards in one widget lets refresh() show or hide them together.
    m_builder = new QWidget(this);
    m_builder->setObjectName(QStringLiteral("entete_recu_builder_panels"));
    auto *builder = new QVBoxLayout(m_builder);
    builder->setContentsMargins(0, 0, 0, 0);
    builder->setSpacing(12);
    // Made before its card because panelCard() places it in the header; its number is filled in by
    // refresh().
    m_zoneCount = new QLabel(m_builder);
    m_zoneCount->setObjectName(QStringLiteral("entete_recu_zone_count"));
    builder->addWidget(panelCard(QStringLiteral("notes"), QStringLiteral("entete_recu_text_zones"), buildZonesBody(),
                                 m_zoneCount, QStringLiteral("entete_recu_zones_card")));
    m_clearFooter = new QToolButton(m_builder);
    m_clearFooter->setObjectName(QStringLiteral("entete_recu_clear_footer"));
    m_clearFooter->setToolTip(entetePanelText("entete_recu_clear_footer"));
    m_clearFooter->setIcon(AppIcons::icon(QStringLiteral("trash"), EnteteRecuPalette::danger(), 18));
    m_clearFooter->setAutoRaise(true);
    connect(m_clearFooter, &QToolButton::clicked, this, [this]() { m_controller->clearFooter(); });
    builder->addWidget(panelCard(QStringLiteral("rule"), QStringLiteral("entete_recu_footer"), buildFooterBody(),
                                 m_clearFooter, QStringLiteral("entete_recu_footer_card")));
    builder->addWidget(panelCard(QStringLiteral("image"), QStringLiteral("entete_recu_images"), buildSlotsBody(),
                                 nullptr, QStringLiteral("entete_recu_images_card")));
    column->addWidget(m_builder);

    m_banner = panelCard(QStringLiteral("image"), QStringLiteral("entete_recu_banner"), buildBannerBody(), nullptr,
                         QStringLiteral("entete_recu_banner_panel"));
    // panelCard() parented this card to m_builder. Left there, it would vanish in image mode, when
    // m_builder is hidden and the banner is the card to show.
    m_banner->setParent(this);
    column->addWidget(m_banner);

    if (controller)
        connect(controller, &EnteteRecuController::linesChanged, this, &EnteteRecuPanels::scheduleRefresh);
    // Comes last: refresh() uses the tile layout, footer field, slot buttons and banner widgets
    // that the build methods above have stored, and doesn't check them for null.
    refresh();
}

void EnteteRecuPanels::setAccent(const QColor &accent)
{
    m_accent = accent;
    // Tiles get their accent-coloured column icons when they are made, and refresh() doesn't
    // recolour those. With zones present, the emptied list differs from structure(), so the tiles
    // are made again in the new accent.
    m_builtStructure.clear();
    refresh();
}

// Folds a burst of signals into one refresh: three linesChanged in a row start one timer, and
// refresh() runs once control is back in the event loop. A tile's button has then finished its
// click handler before the tile may be replaced.
void EnteteRecuPanels::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // With `this` as context, the call is dropped if the panel is destroyed first.
    QTimer::singleShot(0, this, [this]() {
        // Cleared before refresh(), so that a change signalled while it runs can queue another
        // pass instead of being lost.
        m_refreshQueued = false;
        refresh();
    });
}

// Puts `body` under a header of icon, title and optional `trailing` widget. The layouts reparent
// `body` and `trailing` to the card, which is why the build methods can return widgets without a
// parent. `name` becomes both the object name and the style selector, so each card needs its own.
QWidget *EnteteRecuPanels::panelCard(const QString &icon, const QString &titleKey, QWidget *body, QWidget *trailing,
                                     const QString &name)
{
    auto *card = new QFrame(m_builder ? m_builder : this);
    card->setObjectName(name);
    // The #name selector keeps the border on the card alone. QLabel and QPlainTextEdit derive from
    // QFrame, so a plain QFrame rule would frame the titles and fields inside as well.
    card->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:12px;}")
                            .arg(name, EnteteRecuPalette::paper().name(), EnteteRecuPalette::hairline().name()));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(12);
    auto *header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(AppIcons::label(icon, QStringLiteral("primary"), 20, card));
    auto *title = new QLabel(AppTranslations::tr(titleKey), card);
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:800;"));
    header->addWidget(title, 1);
    if (trailing)
        header->addWidget(trailing);
    layout->addLayout(header);
    layout->addWidget(body);
    return card;
}

// Returns the hint, the row of add buttons and an empty tile area. The tiles themselves come
// later, from rebuildZoneTiles().
QWidget *EnteteRecuPanels::buildZonesBody()
{
    auto *body = new QWidget();
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(entetePanelHint(entetePanelText("entete_recu_text_zones_hint"), body));
    layout->addSpacing(12);
    auto *adds = new QWidget(body);
    auto *flow = new FlowLayout(adds, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const EnteteColumnChoice &choice : enteteColumnChoices()) {
        const QString column = QString::fromLatin1(choice.column);
        auto *add = new QPushButton(entetePanelText(choice.labelKey), adds);
        add->setObjectName(QStringLiteral("entete_recu_add_") + column);
        add->setIcon(AppIcons::icon(QString::fromLatin1(choice.icon), m_accent, 16));
        add->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:8px;padding:6px 10px;}")
                               .arg(StyleSheetBuilder::css(EnteteRecuPalette::tint(m_accent, 0.1))));
        // `column` is captured by value because the loop's variable is gone by the time of the
        // click.
        connect(add, &QPushButton::clicked, this, [this, column]() { m_controller->addTextZone(column); });
        flow->addWidget(add);
    }
    layout->addWidget(adds);
    layout->addSpacing(14);
    // The tiles have a widget and layout of their own, so rebuildZoneTiles() can empty m_tiles
    // without touching the hint or the add buttons.
    auto *tiles = new QWidget(body);
    tiles->setObjectName(QStringLiteral("entete_recu_zone_tiles"));
    m_tiles = new QVBoxLayout(tiles);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    m_tiles->setSpacing(10);
    layout->addWidget(tiles);
    return body;
}

QWidget *EnteteRecuPanels::buildFooterBody()
{
    // The footer may hold line breaks, hence multi-line with 2 visible rows. It is bound to the
    // controller's own footerController and is made once, so it is not part of the tile rebuild.
    m_footerField = new EnteteBoundField(
        &m_controller->footerController, 2, true, [this](const QString &text) { m_controller->setFooterText(text); },
        [this]() { m_controller->select(QStringLiteral("footer")); }, nullptr);
    m_footerField->setObjectName(QStringLiteral("entete_recu_footer_field"));
    m_footerField->setPlaceholderText(entetePanelText("entete_recu_footer_hint"));
    return m_footerField;
}

// The two slot tiles are left without text or picture here; styleSlotTile() sets both on refresh.
// A click only selects the slot's key in the controller, and refresh() draws the selection from
// the controller's state.
QWidget *EnteteRecuPanels::buildSlotsBody()
{
    auto *body = new QWidget();
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *row = new QHBoxLayout();
    row->setSpacing(10);
    m_leftSlot = new QPushButton(body);
    m_leftSlot->setObjectName(QStringLiteral("entete_recu_left_slot"));
    m_rightSlot = new QPushButton(body);
    m_rightSlot->setObjectName(QStringLiteral("entete_recu_right_slot"));
    for (QPushButton *tile : {m_leftSlot, m_rightSlot}) {
        tile->setMinimumHeight(118);
        // Two tiles share a phone's width.
        tile->setMinimumWidth(80);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The same 120 x 64 box that styleSlotTile() scales pictures into; with a smaller icon
        // size here, the button would shrink them again.
        tile->setIconSize(QSize(120, 64));
        row->addWidget(tile, 1);
    }
    connect(m_leftSlot, &QPushButton::clicked, this, [this]() { m_controller->select(QStringLiteral("left_image")); });
    connect(m_rightSlot, &QPushButton::clicked, this,
            [this]() { m_controller->select(QStringLiteral("right_image")); });
    layout->addLayout(row);
    m_borderButton = new QPushButton(entetePanelText("entete_recu_border"), body);
    m_borderButton->setObjectName(QStringLiteral("entete_recu_border_button"));
    connect(m_borderButton, &QPushButton::clicked, this, [this]() { m_controller->select(QStringLiteral("border")); });
    layout->addWidget(m_borderButton, 0, Qt::AlignLeft);
    return body;
}

QWidget *EnteteRecuPanels::buildBannerBody()
{
    auto *body = new QWidget();
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(entetePanelHint(entetePanelText("entete_recu_banner_hint"), body));
    m_bannerThumb = new QLabel(body);
    m_bannerThumb->setObjectName(QStringLiteral("entete_recu_banner_thumb"));
    // A fixed height keeps the card from jumping between picture and text. refresh() scales the
    // picture to at most 132 px, which leaves 8 px for the border and some air.
    m_bannerThumb->setFixedHeight(140);
    m_bannerThumb->setAlignment(Qt::AlignCenter);
    m_bannerThumb->setWordWrap(true);
    m_bannerThumb->setStyleSheet(QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:10px;color:%3;}")
                                     .arg(EnteteRecuPalette::lightFill().name(), EnteteRecuPalette::hairline().name(),
                                          EnteteRecuPalette::midGrey().name()));
    layout->addWidget(m_bannerThumb);
    auto *buttons = new QHBoxLayout();
    auto *pick = new QPushButton(entetePanelText("entete_recu_pick_banner"), body);
    pick->setObjectName(QStringLiteral("entete_recu_pick_banner"));
    pick->setIcon(AppIcons::icon(QStringLiteral("upload"), EnteteRecuPalette::paper(), 16));
    pick->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:8px;"
                                       "padding:8px 14px;font-weight:600;}")
                            .arg(StyleSheetBuilder::css(m_accent), EnteteRecuPalette::paper().name()));
    connect(pick, &QPushButton::clicked, this,
            [this]() { m_controller->whenDone(m_controller->pickImage(QStringLiteral("banner")), []() {}); });
    m_clearBanner = new QPushButton(entetePanelText("entete_recu_clear_image"), body);
    m_clearBanner->setObjectName(QStringLiteral("entete_recu_clear_banner"));
    m_clearBanner->setFlat(true);
    connect(m_clearBanner, &QPushButton::clicked, this,
            [this]() { m_controller->clearImage(QStringLiteral("banner")); });
    buttons->addWidget(pick);
    buttons->addWidget(m_clearBanner);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return body;
}

// Sums up what decides the set of tiles: one "id|column" entry per zone, in order, such as
// "z1|left". Adding, removing, moving or changing the column of a zone alters the list. The text
// is left out on purpose, otherwise each typed letter would replace the field being typed in.
QStringList EnteteRecuPanels::structure() const
{
    QStringList out;
    for (const EnteteRecuFreeLine &zone : m_controller->style().allZones())
        out << zone.id + QLatin1Char('|') + zone.column;
    return out;
}

// Stands in for the tiles when there are no zones. It has no "zoneKey" property, so the selection
// loop in refresh() passes over it. The parent is set when it is added to m_tiles.
QWidget *EnteteRecuPanels::emptyZones()
{
    auto *box = new QFrame();
    box->setObjectName(QStringLiteral("entete_recu_empty_zones"));
    box->setStyleSheet(QStringLiteral("QFrame#entete_recu_empty_zones{background:%1;border:1px solid %2;"
                                      "border-radius:10px;}")
                           .arg(EnteteRecuPalette::veryLightFill().name(), EnteteRecuPalette::hairline().name()));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(6);
    QLabel *icon = AppIcons::label(QStringLiteral("plus"), QStringLiteral("primary"), 40, box);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(entetePanelText("entete_recu_lines_empty"), box);
    title->setStyleSheet(QStringLiteral("font-weight:700;"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel *help = entetePanelHint(entetePanelText("entete_recu_empty_help"), box);
    help->setAlignment(Qt::AlignCenter);
    layout->addWidget(help);
    auto *buttons = new QWidget(box);
    auto *flow = new FlowLayout(buttons, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *add = new QPushButton(entetePanelText("entete_recu_add_zone"), buttons);
    add->setObjectName(QStringLiteral("entete_recu_empty_add"));
    add->setIcon(AppIcons::icon(QStringLiteral("plus"), EnteteRecuPalette::paper(), 16));
    add->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:8px;"
                                      "padding:8px 14px;}")
                           .arg(StyleSheetBuilder::css(m_accent), EnteteRecuPalette::paper().name()));
    // With no zone to go by, the first one starts in the centre column; its tile can move it
    // elsewhere.
    connect(add, &QPushButton::clicked, this, [this]() { m_controller->addTextZone(QStringLiteral("center")); });
    auto *preset = new QPushButton(entetePanelText("entete_recu_guinee_preset_short"), buttons);
    preset->setObjectName(QStringLiteral("entete_recu_empty_preset"));
    preset->setIcon(AppIcons::icon(QStringLiteral("sparkles"), m_accent, 16));
    connect(preset, &QPushButton::clicked, this, [this]() { m_controller->applyGuineePreset(); });
    flow->addWidget(add);
    flow->addWidget(preset);
    layout->addWidget(buttons);
    return box;
}

// Makes the tile for the zone at `index`, which must lie within allZones(); `count` only tells
// whether there is a zone below. The frame's own look is left to refresh(), which styles a new
// tile because it has no "selected" property yet.
QWidget *EnteteRecuPanels::zoneTile(int index, int count)
{
    const EnteteRecuFreeLine zone = m_controller->style().allZones().at(index);
    const QString key = EnteteRecuController::zoneKey(zone);
    auto *tile = new QFrame();
    tile->setObjectName(QStringLiteral("entete_recu_zone_tile_") + zone.id);
    // refresh() compares this property with the controller's selectedKey() to find the selected
    // tile.
    tile->setProperty("zoneKey", key);
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(4);
    auto *header = new QHBoxLayout();
    header->setSpacing(2);
    auto *arrows = new QVBoxLayout();
    arrows->setSpacing(0);
    // The click handlers keep the id, not the index, so they still mean this zone if the order has
    // changed since the tile was made.
    const QString id = zone.id;
    // Captures by reference, which holds because it is only called within this method. The click
    // handler inside it outlives the method and so copies `id` and `step`.
    auto arrow = [&](const char *icon, const char *tooltip, bool enabled, int step, const char *name) {
        auto *button = new QToolButton(tile);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        button->setFixedSize(22, 16);
        button->setIcon(AppIcons::icon(QString::fromLatin1(icon),
                                       enabled ? EnteteRecuPalette::arrowGrey() : EnteteRecuPalette::hairline(), 16));
        button->setToolTip(entetePanelText(tooltip));
        button->setEnabled(enabled);
        connect(button, &QToolButton::clicked, this, [this, id, step]() { m_controller->moveZone(id, step); });
        arrows->addWidget(button);
    };
    // Step -1 moves up and +1 down. Of 3 zones, index 0 has no way up and index 2 no way down; a
    // single zone has both arrows disabled.
    arrow("chevron-up", "entete_recu_move_up", index > 0, -1, "entete_recu_move_up");
    arrow("chevron-down", "entete_recu_move_down", index < count - 1, +1, "entete_recu_move_down");
    header->addLayout(arrows);
    header->addSpacing(2);
    // Shows the place in the list, counted from 1, and not the id. A move changes structure(), so
    // the tiles are made again and the numbers stay in order.
    auto *label = new QLabel(entetePanelText("entete_recu_zone_label") + QLatin1Char(' ') + QString::number(index + 1),
                             tile);
    label->setObjectName(QStringLiteral("entete_recu_zone_label"));
    label->setStyleSheet(QStringLiteral("font-size:12.5px;font-weight:700;"));
    header->addWidget(label, 1);
    for (const EnteteColumnChoice &choice : enteteColumnChoices()) {
        const QString column = QString::fromLatin1(choice.column);
        const bool current = zone.column == column;
        auto *button = new QToolButton(tile);
        button->setObjectName(QStringLiteral("entete_recu_zone_column_") + column);
        button->setFixedSize(28, 28);
        button->setToolTip(entetePanelText(choice.labelKey));
        button->setIcon(AppIcons::icon(QString::fromLatin1(choice.icon),
                                       current ? m_accent : EnteteRecuPalette::midGrey(), 18));
        button->setProperty("current", current);
        // QColor::name() has no alpha and would turn Qt::transparent into solid #000000, so the
        // background goes through StyleSheetBuilder::css().
        button->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:6px;background:%1;}")
                                  .arg(StyleSheetBuilder::css(current ? EnteteRecuPalette::tint(m_accent, 0.12)
                                                                      : QColor(Qt::transparent))));
        connect(button, &QToolButton::clicked, this, [this, id, column]() { m_controller->setZoneColumn(id, column); });
        header->addWidget(button);
    }
    auto *remove = new QToolButton(tile);
    remove->setObjectName(QStringLiteral("entete_recu_remove_zone"));
    remove->setAutoRaise(true);
    remove->setToolTip(entetePanelText("entete_recu_remove_line"));
    remove->setIcon(AppIcons::icon(QStringLiteral("trash"), EnteteRecuPalette::danger(), 18));
    connect(remove, &QToolButton::clicked, this, [this, id]() { m_controller->removeZone(id); });
    header->addWidget(remove);
    layout->addLayout(header);

    // Full-width zones get 4 rows and keep line breaks; the others get 2 rows and a single line
    // that only wraps. Both are fixed when the field is made, which works because a new column
    // changes structure() and brings a new tile.
    const bool full = zone.column == QLatin1String("full");
    auto *field = new EnteteBoundField(
        m_controller->lineControllerFor(zone.id, zone.text), full ? 4 : 2, full,
        [this, id](const QString &text) { m_controller->editLineText(id, text); },
        [this, key]() {
            // Skips the call when the zone is already selected, for instance when a rebuild gives
            // the focus back to its field.
            if (m_controller->selectedKey() != key)
                m_controller->select(key);
        },
        tile);
    field->setObjectName(QStringLiteral("entete_recu_zone_field"));
    field->setPlaceholderText(entetePanelText("entete_recu_line_hint"));
    field->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;border:1px solid %2;border-radius:8px;}")
                             .arg(EnteteRecuPalette::paper().name(), EnteteRecuPalette::outline().name()));
    layout->addWidget(field);
    return tile;
}

// Replaces all tiles by new ones for the current zones, or by the empty box. Called from refresh()
// when the structure has changed.
void EnteteRecuPanels::rebuildZoneTiles()
{
    // A field that has the focus keeps it across the rebuild.
    QWidget *focused = focusWidget();
    QString focusedName;
    // Remembers the tile's object name, which contains the zone id, so the focus follows a zone
    // that has moved. The footer field doesn't need this, as it is never rebuilt. If the zone is
    // gone, no new tile matches and the focus is not set again.
    if (focused && isAncestorOf(focused) && focused->objectName() == QLatin1String("entete_recu_zone_field"))
        focusedName = focused->parentWidget() ? focused->parentWidget()->objectName() : QString();
    while (QLayoutItem *item = m_tiles->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so both need deleting. The
        // widget goes through deleteLater() because one of its own events may still be running.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const QList<EnteteRecuFreeLine> zones = m_controller->style().allZones();
    // Made while the panel may be on screen: shown at once.
    if (zones.isEmpty()) {
        QWidget *empty = emptyZones();
        m_tiles->addWidget(empty);
        empty->show();
        return;
    }
    for (int i = 0; i < zones.size(); ++i) {
        QWidget *tile = zoneTile(i, int(zones.size()));
        m_tiles->addWidget(tile);
        tile->show();
        // Searches inside the new tile, not the whole panel: the old tile has children of the same
        // names and may still be waiting for its deletion. The cursor goes to the end of the text,
        // as its former place is not kept.
        if (!focusedName.isEmpty() && tile->objectName() == focusedName)
            if (auto *field = tile->findChild<QPlainTextEdit *>(QStringLiteral("entete_recu_zone_field"))) {
                field->setFocus();
                field->moveCursor(QTextCursor::End);
            }
    }
}

// Sets text, picture and frame of one slot button. `bytes` may be missing or unreadable as an
// image; an icon then takes the picture's place.
void EnteteRecuPanels::styleSlotTile(QPushButton *tile, bool selected, const std::optional<QByteArray> &bytes,
                                     const QString &source, const QString &labelKey)
{
    // Whatever is neither "none" nor "logo" counts as a custom image.
    const char *sourceKey = source == QLatin1String("none")   ? "entete_recu_img_none"
                            : source == QLatin1String("logo") ? "entete_recu_img_logo"
                                                              : "entete_recu_img_custom";
    tile->setText(AppTranslations::tr(labelKey) + QLatin1Char('\n') + entetePanelText(sourceKey));
    tile->setProperty("selected", selected);
    // For "none" the bytes are ignored even if some are stored. fromData() gives a null image when
    // it can't decode them, which leads to the same placeholder branch as missing bytes.
    QImage image = bytes && source != QLatin1String("none") ? QImage::fromData(*bytes) : QImage();
    if (!image.isNull()) {
        // Fits the picture into 120 x 64 without distortion: 300 x 300 becomes 64 x 64, and 240 x
        // 64 becomes 120 x 32.
        tile->setIcon(QIcon(QPixmap::fromImage(image.scaled(120, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
    } else {
        const bool none = source == QLatin1String("none");
        tile->setIcon(AppIcons::icon(none ? QStringLiteral("image-off") : QStringLiteral("image"),
                                     none ? EnteteRecuPalette::outline() : EnteteRecuPalette::midGrey(), 40));
    }
    tile->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:%2 solid %3;border-radius:10px;"
                                       "font-size:12px;padding:8px;}")
                            .arg(StyleSheetBuilder::css(selected ? EnteteRecuPalette::tint(m_accent, 0.05)
                                                                 : EnteteRecuPalette::paper()),
                                 selected ? QStringLiteral("1.6px") : QStringLiteral("1px"),
                                 StyleSheetBuilder::css(selected ? m_accent : EnteteRecuPalette::hairline())));
}

// Brings the widgets in line with the controller's current style and selection. It can be called
// at any time after construction; without a controller, the widgets stay as they are.
void EnteteRecuPanels::refresh()
{
    if (!m_controller)
        return;
    EnteteRecuController &c = *m_controller;
    const EnteteRecuStyle &style = c.style();
    const bool imageMode = style.mode == QLatin1String("image");
    m_builder->setVisible(!imageMode);
    m_banner->setVisible(imageMode);
    if (imageMode) {
        const bool hasBanner = c.bannerBytes() && !c.bannerBytes()->isEmpty();
        const QImage banner = hasBanner ? QImage::fromData(*c.bannerBytes()) : QImage();
        // Bytes that don't decode get the same text as no banner at all.
        if (!banner.isNull()) {
            m_bannerThumb->setPixmap(QPixmap::fromImage(
                banner.scaled(std::max(40, m_bannerThumb->width() - 8), 132, Qt::KeepAspectRatio,
                              Qt::SmoothTransformation)));
        } else {
            m_bannerThumb->setPixmap(QPixmap());
            m_bannerThumb->setText(entetePanelText("entete_recu_banner_empty"));
        }
        // Depends on the bytes and not on the decoded picture, so a stored banner that can't be
        // shown can still be removed.
        m_clearBanner->setVisible(hasBanner);
        // The builder cards are hidden now and need no update. Zone changes made meanwhile are
        // caught on return, when structure() is compared with the list last built.
        return;
    }
    m_zoneCount->setText(QString::number(style.allZones().size()));
    m_zoneCount->setStyleSheet(QStringLiteral("font-weight:800;color:%1;").arg(StyleSheetBuilder::css(m_accent)));
    const QStringList now = structure();
    if (now != m_builtStructure) {
        // Stored before the rebuild, so a refresh() reached from within it would not start a
        // second one.
        m_builtStructure = now;
        rebuildZoneTiles();
    }
    // Comes after the rebuild so that new tiles are styled in the same pass. Setting a style sheet
    // makes Qt restyle the tile and its children, so tiles whose selection and accent are
    // unchanged are skipped.
    for (int i = 0; i < m_tiles->count(); ++i) {
        QWidget *tile = m_tiles->itemAt(i)->widget();
        if (!tile || !tile->property("zoneKey").isValid())
            continue;
        const bool selected = tile->property("zoneKey").toString() == c.selectedKey();
        // A new tile has no "selected" property; the isValid() test keeps that from being read as
        // false and leaving an unselected tile without a frame.
        if (tile->property("selected").isValid() && tile->property("selected").toBool() == selected
            && tile->property("accent").toString() == m_accent.name())
            continue;
        tile->setProperty("selected", selected);
        tile->setProperty("accent", m_accent.name());
        tile->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:%3 solid %4;border-radius:10px;}")
                                .arg(tile->objectName(),
                                     StyleSheetBuilder::css(selected ? EnteteRecuPalette::tint(m_accent, 0.06)
                                                                     : EnteteRecuPalette::veryLightFill()),
                                     selected ? QStringLiteral("1.5px") : QStringLiteral("1px"),
                                     StyleSheetBuilder::css(selected ? m_accent : EnteteRecuPalette::hairline())));
    }
    // Shown if either the field's holder or the style has footer text, so the button is there even
    // while the two differ. Text of spaces alone counts as empty.
    m_clearFooter->setVisible(!c.footerController.text().trimmed().isEmpty() || !style.footerText.trimmed().isEmpty());
    const bool footerSelected = c.isFooterSelected();
    m_footerField->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;border:%2 solid %3;border-radius:8px;}")
                                     .arg(StyleSheetBuilder::css(footerSelected ? EnteteRecuPalette::tint(m_accent, 0.04)
                                                                                : EnteteRecuPalette::veryLightFill()),
                                          footerSelected ? QStringLiteral("1.5px") : QStringLiteral("1px"),
                                          StyleSheetBuilder::css(footerSelected ? m_accent
                                                                                : EnteteRecuPalette::hairline())));
    // A slot set to "logo" shows the shared logo; otherwise it gets its own image's bytes, which
    // styleSlotTile() ignores when the source is "none".
    styleSlotTile(m_leftSlot, c.isLeftImageSelected(),
                  style.leftImage.source == QLatin1String("logo") ? c.logoBytes() : c.imgGaucheBytes(),
                  style.leftImage.source, QStringLiteral("entete_recu_left_image"));
    styleSlotTile(m_rightSlot, c.isRightImageSelected(),
                  style.rightImage.source == QLatin1String("logo") ? c.logoBytes() : c.imgDroiteBytes(),
                  style.rightImage.source, QStringLiteral("entete_recu_right_image"));
    // The frame has no card of its own, so this button's colours are what shows here that it is
    // selected.
    const bool border = c.isBorderSelected();
    m_borderButton->setIcon(AppIcons::icon(QStringLiteral("square"), border ? m_accent : EnteteRecuPalette::darkGrey(), 16));
    m_borderButton->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:8px;padding:6px 12px;"
                                                 "color:%2;}")
                                      .arg(StyleSheetBuilder::css(border ? m_accent : EnteteRecuPalette::outline()),
                                           StyleSheetBuilder::css(border ? m_accent : EnteteRecuPalette::darkGrey())));
}

} // namespace app
