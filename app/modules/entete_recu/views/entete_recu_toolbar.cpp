/*
 * Shows, for the element now selected in the editor, the one group of controls that fits it, and
 * passes the user's changes to the controller. The constructor builds three control bodies and two
 * hint labels once; refresh() then picks which of these five is visible and fills it from the
 * controller's style. A click or slider move restyles nothing here: it calls a controller method,
 * and the display follows when toolbarChanged queues a refresh. Sliders and the frame switch are
 * updated with their signals blocked, so showing a value does not write it back.
 */
#include "app/modules/entete_recu/views/entete_recu_toolbar.h"

#include "app/core/constants/entete_recu_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/entete_recu/controllers/entete_recu_controller.h"
#include "app/modules/entete_recu/views/entete_recu_hex_field.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Looks the text up at the moment of the call. The title, the hints and the button captions call
// it once while they are built and keep that wording; the chip asks again at each refresh through
// targetLabel().
QString enteteToolbarText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// The width is the line plus equal space on both sides, 4 + 1 + 4 = 9 pixels. The size has to be
// fixed because the line is placed by hand, so no layout would give the holder a size.
QWidget *enteteToolbarSeparator()
{
    auto *holder = new QWidget();
    holder->setFixedSize(9, 28);
    auto *line = new QFrame(holder);
    line->setGeometry(4, 0, 1, 28);
    line->setStyleSheet(QStringLiteral("background:%1;").arg(EnteteRecuPalette::hairline().name()));
    return holder;
}

// A new slider stands at 0, so setRange(24, 140) moves it to 24 and emits valueChanged. Callers
// connect after this returns, which keeps that first jump away from the controller. The step
// serves arrow keys and page clicks but does not limit dragging: with step 4 the slider can still
// report 25.
QSlider *enteteToolbarSlider(int min, int max, int step, int width)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(min, max);
    slider->setSingleStep(step);
    slider->setPageStep(step);
    slider->setFixedWidth(width);
    return slider;
}

} // namespace

// The accent is a palette fallback until the owner calls setAccent(). All bodies have to exist
// before the closing refresh(), which uses their controls without testing the pointers. That first
// refresh is direct, so the toolbar shows the current selection without waiting for a signal.
EnteteRecuToolbar::EnteteRecuToolbar(EnteteRecuController *controller, QWidget *parent)
    : QFrame(parent)
    , m_controller(controller)
    , m_accent(EnteteRecuPalette::zoneFallback())
{
    setObjectName(QStringLiteral("entete_recu_toolbar"));
    // The rule names this object so that background and border stay on the toolbar. A plain QFrame
    // rule would also match the labels and separator lines inside, which are frames too.
    setStyleSheet(QStringLiteral("QFrame#entete_recu_toolbar{background:%1;border:1px solid %2;border-radius:12px;}")
                      .arg(EnteteRecuPalette::paper().name(), EnteteRecuPalette::hairline().name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(10);

    auto *header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(AppIcons::label(QStringLiteral("sliders"), QStringLiteral("primary"), 18, this));
    auto *title = new QLabel(enteteToolbarText("entete_recu_format"), this);
    title->setStyleSheet(QStringLiteral("font-weight:800;"));
    header->addWidget(title);
    m_chip = new QLabel(this);
    m_chip->setObjectName(QStringLiteral("entete_recu_toolbar_chip"));
    // The chip can show words typed into a zone. Plain text keeps Qt from reading something like
    // <b> in them as markup.
    m_chip->setTextFormat(Qt::PlainText);
    // Ignored drops the text width from the size hint, so a long zone text cannot widen the
    // toolbar. The chip takes what the title leaves, through its stretch of 1.
    m_chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_chip, 1);
    column->addLayout(header);

    m_imageModeHint = new QLabel(enteteToolbarText("entete_recu_banner_hint"), this);
    m_imageModeHint->setObjectName(QStringLiteral("entete_recu_toolbar_banner_hint"));
    m_imageModeHint->setWordWrap(true);
    m_idle = new QLabel(enteteToolbarText("entete_recu_toolbar_idle"), this);
    m_idle->setObjectName(QStringLiteral("entete_recu_toolbar_idle"));
    m_idle->setWordWrap(true);
    for (QLabel *hint : {m_imageModeHint, m_idle})
        hint->setStyleSheet(QStringLiteral("color:%1;font-size:13px;").arg(EnteteRecuPalette::hintGrey().name()));
    m_textBody = buildTextBody();
    m_imageBody = buildImageBody();
    m_borderBody = buildBorderBody();
    // All five go into the same column. Hidden widgets take no room in a box layout, so the
    // visible one closes up under the header.
    for (QWidget *body : {static_cast<QWidget *>(m_imageModeHint), m_textBody, m_imageBody, m_borderBody,
                          static_cast<QWidget *>(m_idle)})
        column->addWidget(body);

    if (controller)
        connect(controller, &EnteteRecuController::toolbarChanged, this, &EnteteRecuToolbar::scheduleRefresh);
    refresh();
}

// Refreshes directly instead of queueing, because the accent is baked into the style sheets and
// icons of the visible controls and would otherwise stay old until the next controller change.
void EnteteRecuToolbar::setAccent(const QColor &accent)
{
    m_accent = accent;
    refresh();
}

// Several changes in one event loop turn give a single refresh: the first sets the flag and the
// others return. The flag is cleared before refresh() runs, so a change signalled during the
// refresh can queue another. The timer is bound to this object, so a toolbar deleted in the
// meantime gets no call.
void EnteteRecuToolbar::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this]() {
        m_refreshQueued = false;
        refresh();
    });
}

// Makes a button without a state or look of its own; styleToggle() supplies both at each refresh.
// The click only runs the action, so the button changes its look once the controller has reported
// the new style.
QToolButton *EnteteRecuToolbar::toggle(const QString &icon, const QString &tooltipKey, std::function<void()> action)
{
    auto *button = new QToolButton();
    button->setObjectName(QStringLiteral("entete_recu_toggle_") + icon);
    button->setFixedSize(34, 34);
    button->setIconSize(QSize(18, 18));
    button->setToolTip(AppTranslations::tr(tooltipKey));
    button->setCursor(Qt::PointingHandCursor);
    // styleToggle() reads the icon name back from this property when it redraws the icon in
    // another colour. The two must keep the same property name.
    button->setProperty("enteteIcon", icon);
    connect(button, &QToolButton::clicked, this, [action = std::move(action)]() { action(); });
    return button;
}

// An active button gets the accent on icon and border plus a light tint behind it; an inactive one
// gets grey, a hairline and no fill. The icon is drawn again each time because its colour is part
// of the picture and a style sheet cannot change it.
void EnteteRecuToolbar::styleToggle(QToolButton *button, bool active)
{
    const QColor color = active ? m_accent : EnteteRecuPalette::darkGrey();
    button->setIcon(AppIcons::icon(button->property("enteteIcon").toString(), color, 18));
    button->setChecked(active);
    button->setProperty("active", active);
    button->setStyleSheet(QStringLiteral("QToolButton{border:1px solid %1;border-radius:8px;background:%2;}")
                              .arg(StyleSheetBuilder::css(active ? m_accent : EnteteRecuPalette::hairline()),
                                   StyleSheetBuilder::css(active ? EnteteRecuPalette::tint(m_accent, 0.12)
                                                                 : QColor(Qt::transparent))));
}

// Called once for the text colour and once for the frame colour, and each button keeps its own
// copy of apply and hex. Both sets use the same object names, so a search by name has to start
// from one body and not from the toolbar.
QList<QToolButton *> EnteteRecuToolbar::swatches(std::function<void(const QString &)> apply)
{
    QList<QToolButton *> out;
    for (const QString &hex : EnteteRecuPalette::swatches()) {
        auto *dot = new QToolButton();
        dot->setObjectName(QStringLiteral("entete_recu_swatch_") + hex.mid(1));
        dot->setFixedSize(26, 26);
        dot->setProperty("swatch", hex);
        dot->setCursor(Qt::PointingHandCursor);
        connect(dot, &QToolButton::clicked, this, [apply, hex]() { apply(hex); });
        out << dot;
    }
    return out;
}

// The margin of 2 leaves 26 - 2 - 2 = 22 pixels of the fixed button size, and a radius of 11 is
// half of that, which makes the swatch a circle. A change to the size, the margin or the radius
// needs the other two adapted.
void EnteteRecuToolbar::styleSwatch(QToolButton *button, bool selected)
{
    button->setProperty("selected", selected);
    button->setStyleSheet(QStringLiteral("QToolButton{background:%1;border-radius:11px;border:%2 solid %3;margin:2px;}")
                              .arg(button->property("swatch").toString(),
                                   selected ? QStringLiteral("2.4px") : QStringLiteral("1px"),
                                   StyleSheetBuilder::css(selected ? EnteteRecuPalette::nearBlack()
                                                                   : EnteteRecuPalette::paper())));
}

// Serves zones and the footer alike: the handlers name no target, so the controller applies each
// change to its own selection. The controls get their values in refresh(), and the order of the
// addWidget calls is the order on screen.
QWidget *EnteteRecuToolbar::buildTextBody()
{
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("entete_recu_text_toolbar"));
    auto *flow = new FlowLayout(body, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<QString, const char *>> aligns{{QStringLiteral("left"), "entete_recu_align_left"},
                                                         {QStringLiteral("center"), "entete_recu_align_center"},
                                                         {QStringLiteral("right"), "entete_recu_align_right"}};
    // The list is local to this function, so each handler captures align by value. The same value
    // goes into a property, which refresh() compares with the style to find the active button.
    for (const auto &[align, key] : aligns) {
        QToolButton *button = toggle(QStringLiteral("align-") + align, QString::fromLatin1(key), [this, align]() {
            if (m_controller)
                m_controller->setAlign(align);
        });
        button->setProperty("align", align);
        m_alignButtons << button;
        flow->addWidget(button);
    }
    flow->addWidget(enteteToolbarSeparator());
    m_bold = toggle(QStringLiteral("bold"), QStringLiteral("entete_recu_bold"), [this]() { m_controller->toggleBold(); });
    m_italic = toggle(QStringLiteral("italic"), QStringLiteral("entete_recu_italic"),
                      [this]() { m_controller->toggleItalic(); });
    m_underline = toggle(QStringLiteral("underline"), QStringLiteral("entete_recu_underline"),
                         [this]() { m_controller->toggleUnderline(); });
    m_uppercase = toggle(QStringLiteral("text-size"), QStringLiteral("entete_recu_uppercase"),
                         [this]() { m_controller->toggleUppercase(); });
    for (QToolButton *b : {m_bold, m_italic, m_underline, m_uppercase})
        flow->addWidget(b);
    flow->addWidget(enteteToolbarSeparator());
    m_sizeLabel = new QLabel(body);
    m_sizeLabel->setObjectName(QStringLiteral("entete_recu_font_size"));
    m_sizeLabel->setStyleSheet(QStringLiteral("font-weight:800;"));
    flow->addWidget(m_sizeLabel);
    // The range 5 to 36 is repeated as the clamp in refresh(). Keep both equal, so that the slider
    // shows the nearest end for a size outside it.
    m_sizeSlider = enteteToolbarSlider(5, 36, 1, 130);
    m_sizeSlider->setObjectName(QStringLiteral("entete_recu_font_size_slider"));
    connect(m_sizeSlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_controller)
            m_controller->setFontSize(value);
    });
    flow->addWidget(m_sizeSlider);
    flow->addWidget(enteteToolbarSeparator());
    m_textSwatches = swatches([this](const QString &hex) {
        if (m_controller)
            m_controller->setColor(hex);
    });
    for (QToolButton *dot : m_textSwatches)
        flow->addWidget(dot);
    m_hex = new EnteteRecuHexField([this](const QString &hex) {
        if (m_controller)
            m_controller->setColor(hex);
    });
    flow->addWidget(m_hex);
    QWidget *separator = enteteToolbarSeparator();
    auto *motto = new QPushButton(enteteToolbarText("entete_recu_motto_spans"));
    motto->setObjectName(QStringLiteral("entete_recu_motto_spans"));
    motto->setFlat(true);
    connect(motto, &QPushButton::clicked, this, [this]() { m_controller->applyMottoSpansToSelected(); });
    auto *clearSpans = new QPushButton(enteteToolbarText("entete_recu_clear_spans"));
    clearSpans->setObjectName(QStringLiteral("entete_recu_clear_spans"));
    clearSpans->setFlat(true);
    connect(clearSpans, &QPushButton::clicked, this, [this]() { m_controller->clearSpansForSelected(); });
    // The separator is listed with the two buttons so that all three hide together when the footer
    // is selected, leaving no loose line at the end of the row.
    m_spanControls = {separator, motto, clearSpans};
    for (QWidget *w : m_spanControls)
        flow->addWidget(w);
    return body;
}

// One body serves both the left and the right slot. Its handlers keep no side: source and size go
// to the controller's current selection, and the pick and clear buttons ask for the side at the
// moment of the click.
QWidget *EnteteRecuToolbar::buildImageBody()
{
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("entete_recu_image_toolbar"));
    auto *flow = new FlowLayout(body, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<QString, const char *>> sources{{QStringLiteral("none"), "entete_recu_img_none"},
                                                          {QStringLiteral("logo"), "entete_recu_img_logo"},
                                                          {QStringLiteral("custom"), "entete_recu_img_custom"}};
    // No button group makes these chips exclusive. Refresh() does it, by checking the chip whose
    // source equals the slot's and unchecking the others. Because they listen to clicked, which
    // setChecked() does not emit, that needs no signal blocker.
    for (const auto &[source, key] : sources) {
        auto *chip = new QPushButton(enteteToolbarText(key));
        chip->setObjectName(QStringLiteral("entete_recu_source_") + source);
        chip->setCheckable(true);
        chip->setProperty("source", source);
        connect(chip, &QPushButton::clicked, this, [this, source]() {
            if (m_controller)
                m_controller->setImageSlotSource(source);
        });
        m_sourceChips << chip;
        flow->addWidget(chip);
    }
    m_slotSlider = enteteToolbarSlider(24, 140, 4, 120);
    m_slotSlider->setObjectName(QStringLiteral("entete_recu_slot_slider"));
    connect(m_slotSlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_controller)
            m_controller->setImageSlotSize(value);
    });
    flow->addWidget(m_slotSlider);
    m_slotSize = new QLabel(body);
    m_slotSize->setObjectName(QStringLiteral("entete_recu_slot_size"));
    m_slotSize->setStyleSheet(QStringLiteral("font-size:12px;font-weight:700;"));
    flow->addWidget(m_slotSize);
    m_pickImage = new QPushButton(enteteToolbarText("entete_recu_pick_image"));
    m_pickImage->setObjectName(QStringLiteral("entete_recu_toolbar_pick"));
    AppIcons::setButtonIcon(m_pickImage, QStringLiteral("upload"), QStringLiteral("primary"), 16);
    connect(m_pickImage, &QPushButton::clicked, this, [this]() {
        if (!m_controller)
            return;
        // Anything but a selected right image counts as left. This holds because the body is shown
        // only while an image slot is selected. The side is read before the pick starts, so a
        // later change of selection does not redirect it.
        const QString side = m_controller->isRightImageSelected() ? QStringLiteral("right") : QStringLiteral("left");
        m_controller->whenDone(m_controller->pickImage(side), []() {});
    });
    m_clearImage = new QPushButton(enteteToolbarText("entete_recu_clear_image"));
    m_clearImage->setObjectName(QStringLiteral("entete_recu_toolbar_clear"));
    m_clearImage->setFlat(true);
    connect(m_clearImage, &QPushButton::clicked, this, [this]() {
        if (m_controller)
            m_controller->clearImage(m_controller->isRightImageSelected() ? QStringLiteral("right")
                                                                          : QStringLiteral("left"));
    });
    flow->addWidget(m_pickImage);
    flow->addWidget(m_clearImage);
    return body;
}

// The controls here act on the frame as a whole. Unlike the source chips, the switch listens to
// toggled, which also fires when code sets the value, so refresh() has to block its signals.
QWidget *EnteteRecuToolbar::buildBorderBody()
{
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("entete_recu_border_toolbar"));
    auto *flow = new FlowLayout(body, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    m_borderSwitch = new QCheckBox(enteteToolbarText("entete_recu_border"));
    m_borderSwitch->setObjectName(QStringLiteral("entete_recu_border_switch"));
    connect(m_borderSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (m_controller)
            m_controller->setBorderEnabled(on);
    });
    flow->addWidget(m_borderSwitch);
    m_borderSwatches = swatches([this](const QString &hex) {
        if (m_controller)
            m_controller->setBorderColor(hex);
    });
    for (QToolButton *dot : m_borderSwatches)
        flow->addWidget(dot);
    // Half pixels: 1 to 12 stand for 0.5 to 6.
    m_borderSlider = enteteToolbarSlider(1, 12, 1, 120);
    m_borderSlider->setObjectName(QStringLiteral("entete_recu_border_slider"));
    // The slider holds whole numbers, so the width is halved on the way out and doubled in
    // refresh(). Position 5 sends 2.5, and a stored 2.5 comes back as 5. The division has to be by
    // 2.0, as an integer division would lose the half.
    connect(m_borderSlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_controller)
            m_controller->setBorderWidth(value / 2.0);
    });
    flow->addWidget(m_borderSlider);
    return body;
}

// Tries the fixed elements by key first, then the selected zone's own text, and falls back to a
// prompt when nothing is selected. An empty string comes back only when the controller is gone.
QString EnteteRecuToolbar::targetLabel() const
{
    if (!m_controller)
        return QString();
    const QString key = m_controller->selectedKey();
    static const QList<std::pair<const char *, const char *>> named{{"footer", "entete_recu_footer"},
                                                                    {"border", "entete_recu_border"},
                                                                    {"left_image", "entete_recu_left_image"},
                                                                    {"right_image", "entete_recu_right_image"},
                                                                    {"banner", "entete_recu_banner"}};
    for (const auto &[k, label] : named)
        if (key == QLatin1String(k))
            return enteteToolbarText(label);
    const std::optional<EnteteRecuFreeLine> zone = m_controller->selectedFreeLine();
    if (!zone)
        return enteteToolbarText("entete_recu_select_element");
    const QString text = zone->text.trimmed();
    // A zone holding nothing but spaces would give a blank chip, so it gets a generic label after
    // trimming.
    if (text.isEmpty())
        return enteteToolbarText("entete_recu_zone_label");
    // A text of 28 characters is shown whole. One of 30 gives its first 28 plus the ellipsis, so
    // the label is at most 29 characters long.
    return text.size() > 28 ? text.left(28) + QStringLiteral("…") : text;
}

// Brings the chip up to date, then chooses one body and fills only that one. Hidden bodies keep
// old values, which does no harm because a body becomes visible only through this method and is
// filled in the same call.
void EnteteRecuToolbar::refresh()
{
    if (!m_controller)
        return;
    EnteteRecuController &c = *m_controller;
    const bool imageMode = c.style().mode == QLatin1String("image");
    // The banner counts as a highlighted selection only in image mode; in builder mode it alone
    // leaves the chip grey.
    const bool highlighted = c.isZoneSelected() || c.isFooterSelected() || c.isImageSlotSelected()
        || c.isBorderSelected() || (imageMode && c.isBannerSelected());
    m_chip->setText(targetLabel());
    m_chip->setProperty("highlighted", highlighted);
    m_chip->setStyleSheet(QStringLiteral("QLabel{font-size:11.5px;font-weight:600;padding:3px 8px;border-radius:10px;"
                                         "color:%1;background:%2;}")
                              .arg(StyleSheetBuilder::css(highlighted ? m_accent : EnteteRecuPalette::hintGrey()),
                                   StyleSheetBuilder::css(highlighted ? EnteteRecuPalette::tint(m_accent, 0.1)
                                                                      : EnteteRecuPalette::lightFill())));

    // The order decides. Image mode comes first, so a zone or slot that is still selected cannot
    // bring its controls back there. The idle hint stays when no test matches.
    QWidget *shown = m_idle;
    if (imageMode)
        shown = m_imageModeHint;
    else if (c.isBorderSelected())
        shown = m_borderBody;
    else if (c.isImageSlotSelected())
        shown = m_imageBody;
    else if (c.isTextSelected())
        shown = m_textBody;
    for (QWidget *body : {static_cast<QWidget *>(m_imageModeHint), m_textBody, m_imageBody, m_borderBody,
                          static_cast<QWidget *>(m_idle)})
        body->setVisible(body == shown);

    if (shown == m_textBody) {
        const EnteteRecuLineStyle style = c.selectedLineStyle();
        for (QToolButton *b : m_alignButtons)
            styleToggle(b, b->property("align").toString() == style.align);
        styleToggle(m_bold, style.bold);
        styleToggle(m_italic, style.italic);
        styleToggle(m_underline, style.underline);
        styleToggle(m_uppercase, style.uppercase);
        // The label shows the real size while the slider shows the clamped one. With a size of 40
        // the label reads 40 and the slider stands at its end, 36.
        m_sizeLabel->setText(QString::number(qRound(style.fontSize)));
        {
            // Without the blocker, setValue() would emit valueChanged and store the rounded value:
            // a size of 12.5 would become 13 just by being selected.
            const QSignalBlocker block(m_sizeSlider);
            m_sizeSlider->setValue(qRound(std::clamp(style.fontSize, 5.0, 36.0)));
        }
        // The style's colour is put in upper case before the comparison, so a stored "#1a2b3c" can
        // match a swatch written "#1A2B3C". The swatch side is compared as it stands, so the
        // palette entries have to be in upper case to match.
        for (QToolButton *dot : m_textSwatches)
            styleSwatch(dot, dot->property("swatch").toString() == style.color.toUpper());
        m_hex->setColorText(style.color);
        // The run buttons apply to zones only. The footer shares this body, so they are switched
        // here and not when the body is built.
        for (QWidget *w : m_spanControls)
            w->setVisible(c.isZoneSelected());
    } else if (shown == m_imageBody) {
        const EnteteRecuImageSlot slot = c.selectedImageSlot();
        for (QPushButton *chip : m_sourceChips) {
            const bool on = chip->property("source").toString() == slot.source;
            chip->setChecked(on);
            chip->setStyleSheet(on ? QStringLiteral("QPushButton{background:%1;border-radius:8px;padding:4px 10px;"
                                                    "font-size:12px;}")
                                         .arg(StyleSheetBuilder::css(EnteteRecuPalette::tint(m_accent, 0.18)))
                                   : QStringLiteral("QPushButton{font-size:12px;padding:4px 10px;}"));
        }
        {
            // Same guard as for the font size: a slot of 150 moves the slider to 140, and that
            // must not be stored as the new size. The label below still reads 150 px.
            const QSignalBlocker block(m_slotSlider);
            m_slotSlider->setValue(qRound(std::clamp(slot.size, 24.0, 140.0)));
        }
        m_slotSize->setText(QString::number(qRound(slot.size)) + QStringLiteral(" px"));
        // Picking and clearing concern an image of the user's own, so both buttons go away for the
        // sources none and logo.
        const bool custom = slot.source == QLatin1String("custom");
        m_pickImage->setVisible(custom);
        m_clearImage->setVisible(custom);
    } else if (shown == m_borderBody) {
        const EnteteRecuStyle &style = c.style();
        {
            // The blocker ends with this scope. It keeps setChecked() from sending the state that
            // was just read back to the controller.
            const QSignalBlocker block(m_borderSwitch);
            m_borderSwitch->setChecked(style.borderEnabled);
        }
        for (QToolButton *dot : m_borderSwatches)
            styleSwatch(dot, dot->property("swatch").toString() == style.borderColor.toUpper());
        // Clamping comes before doubling, so the result stays within the slider's 1 to 12. A width
        // of 1.3 gives 2.6, shown as position 3; unblocked, that would be stored as 1.5.
        const QSignalBlocker block(m_borderSlider);
        m_borderSlider->setValue(qRound(std::clamp(style.borderWidth, 0.5, 6.0) * 2));
    }
}

} // namespace app
