/*
 * Builds a gradient card around one figure and animates it in. build creates the widgets before
 * the object exists, choosing a counting widget when the text parses as a whole number and a plain
 * label otherwise; setValue and figureText follow that choice. The icon tile pops as soon as the
 * card is constructed, while the entrance waits for the first show and its delay. apply derives
 * opacity, offset and scale from the single entrance controller.
 */
#include "app/widgets/modern_stat_card.h"

#include "app/widgets/animation_clock.h"
#include "app/widgets/animation_controller.h"
#include "app/widgets/counting_number_animation.h"
#include "app/widgets/curve_interval.h"
#include "app/widgets/pulsing_icon.h"
#include "app/widgets/transform_effect.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace app {

// Carries the widgets from build to the private constructor. The header only declares it, so it
// travels by pointer. Exactly one of counter and figure is set.
struct ModernStatCard::Parts {
    QWidget *card = nullptr;
    CountingNumberAnimation *counter = nullptr;
    QLabel *figure = nullptr;
    QWidget *tile = nullptr;
};

ModernStatCard::SizeClass ModernStatCard::sizeClass(double w)
{
    if (w < 600)
        return SizeClass::Compact;
    if (w > 600 && w <= 1024)
        return SizeClass::Medium;
    return SizeClass::Large;
}

// The values fill Sizes by position, so reordering its fields would silently swap measures.
// Compact reads as icon 16, title 11, figure 18, subtitle 9, insets 10 and 8, tile inset 4, gap 4.
ModernStatCard::Sizes ModernStatCard::sizes(SizeClass c)
{
    switch (c) {
    case SizeClass::Compact:
        return {16, 11, 18, 9, 10, 8, 4, 4};
    case SizeClass::Medium:
        return {18, 12, 20, 10, 12, 10, 5, 6};
    case SizeClass::Large:
        // Large leaves the switch for the final return, which also gives a result for a value
        // outside the enum.
        break;
    }
    return {20, 13, 22, 10, 12, 10, 5, 6};
}

// Drops every character but ASCII digits and minus signs, then converts: "1 250 F" becomes 1250.
// Text with no digits, a misplaced minus as in "3-4", or a number beyond 64 bits gives none.
std::optional<qint64> ModernStatCard::parseFigure(const QString &value)
{
    QString kept;
    for (const QChar c : value) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            kept.append(c);
    }
    bool ok = false;
    const qint64 n = kept.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// The counter is created before the base class can supply a clock, so a null clock is replaced by
// the current one for build.
ModernStatCard::ModernStatCard(Options options, QWidget *parent, AnimationClock *clock)
    : ModernStatCard(build(options, clock ? clock : AnimationClock::current()), options, parent, clock)
{
}

ModernStatCard::ModernStatCard(Parts *parts, Options options, QWidget *parent, AnimationClock *clock)
    : AnimatedWrapper(parts->card, parent, clock)
    , m_options(std::move(options))
    , m_counter(parts->counter)
    , m_figureLabel(parts->figure)
    , m_tile(parts->tile)
    , m_entrance(new AnimationController(650, this, this->clock()))
    , m_tilePop(new AnimationController(700, this, this->clock()))
{
    // Frees the carrier struct but not the widgets it points to. The initialisers above read it,
    // so it cannot go earlier.
    delete parts;
    setObjectName(QStringLiteral("modern_stat_card"));
    // Four more than the card's own minimum of 72 set in build; change the two together.
    setMinimumHeight(72 + 4);
    if (m_options.onTap)
        setCursor(Qt::PointingHandCursor);
    connect(m_entrance, &AnimationController::valueChanged, this, &ModernStatCard::apply);
    auto *tileEffect = new TransformEffect(m_tile);
    // The tile takes ownership of the effect, which the lambda below reaches through a plain
    // pointer.
    m_tile->setGraphicsEffect(tileEffect);
    connect(m_tilePop, &AnimationController::valueChanged, this, [tileEffect](double t) {
        // OutBack overshoots before it settles: half way it gives about 1.088, a scale of about
        // 1.035, and it ends at exactly 1.
        tileEffect->setScale(0.6 + 0.4 * QEasingCurve(QEasingCurve::OutBack).valueForProgress(t));
    });
    // Sets the small starting size by hand, so the tile does not depend on a first tick for it.
    tileEffect->setScale(0.6);
    m_tilePop->forward();
    apply();
}

ModernStatCard::Parts *ModernStatCard::build(const Options &o, AnimationClock *clock)
{
    const QScreen *screen = QApplication::primaryScreen();
    // Uses the screen width, not the card's; without a screen, 1280 selects Large.
    const Sizes sz = sizes(sizeClass(screen ? screen->availableGeometry().width() : 1280));
    auto *parts = new Parts;
    auto *card = new QFrame();
    card->setObjectName(QStringLiteral("stat_card_body"));
    QString stops;
    // An empty list falls back to one default colour, so the stops below always have a colour to
    // use.
    const QList<QColor> colors = o.gradientColors.isEmpty() ? QList<QColor>{QColor(0x1A, 0x52, 0x76)} : o.gradientColors;
    // Spreads the colours evenly: three get stops at 0, 0.5 and 1. A single colour takes 0
    // directly, which avoids dividing by zero, and is repeated at 1 below.
    for (int i = 0; i < colors.size(); ++i)
        stops += QStringLiteral(",stop:%1 %2").arg(colors.size() == 1 ? 0.0 : double(i) / (colors.size() - 1)).arg(colors[i].name());
    if (colors.size() == 1)
        stops += QStringLiteral(",stop:1 %1").arg(colors[0].name());
    card->setStyleSheet(QStringLiteral("#stat_card_body{border-radius:14px;margin:2px;"
                                       "background:qlineargradient(x1:0,y1:0,x2:1,y2:1%1);}"
                                       "QLabel{background:transparent;color:white;}")
                            .arg(stops));
    card->setMinimumHeight(72);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(sz.insetH + 2, sz.insetV + 2, sz.insetH + 2, sz.insetV + 2);
    column->setSpacing(0);
    // Together with the stretch at the end, this centres the content vertically.
    column->addStretch(1);
    auto *top = new QHBoxLayout();
    top->setSpacing(6);
    auto *title = new QLabel(o.title);
    title->setObjectName(QStringLiteral("stat_card_title"));
    title->setStyleSheet(QStringLiteral("color:rgba(255,255,255,0.95);font-weight:600;letter-spacing:0.4px;font-size:%1px;").arg(sz.title));
    // Lets the title become narrower than its text; otherwise a long title would force the card
    // wider.
    title->setMinimumWidth(10);
    top->addWidget(title, 1);
    auto *tile = new QLabel();
    tile->setObjectName(QStringLiteral("stat_card_icon"));
    tile->setPixmap(PulsingIcon::tinted(o.icon, Qt::white, sz.icon));
    tile->setContentsMargins(sz.tileInset, sz.tileInset, sz.tileInset, sz.tileInset);
    tile->setStyleSheet(QStringLiteral("background:rgba(255,255,255,0.2);border-radius:8px;"));
    top->addWidget(tile);
    column->addLayout(top);
    column->addSpacing(sz.gap);
    const QString figureStyle = QStringLiteral("color:white;font-weight:700;font-size:%1px;").arg(sz.figure);
    if (const auto n = parseFigure(o.value)) {
        // The counter's delay is the card's own plus 180, so a card delay of 100 gives 280.
        parts->counter = new CountingNumberAnimation(*n, 1100, o.delayMs + 180, nullptr, clock);
        parts->counter->setObjectName(QStringLiteral("stat_card_figure"));
        parts->counter->setStyleSheet(figureStyle);
        column->addWidget(parts->counter);
    } else {
        parts->figure = new QLabel(o.value);
        parts->figure->setObjectName(QStringLiteral("stat_card_figure"));
        parts->figure->setStyleSheet(figureStyle);
        column->addWidget(parts->figure);
    }
    if (o.subtitle) {
        column->addSpacing(2);
        auto *sub = new QLabel(*o.subtitle);
        sub->setObjectName(QStringLiteral("stat_card_subtitle"));
        sub->setStyleSheet(QStringLiteral("color:rgba(255,255,255,0.85);font-size:%1px;").arg(sz.subtitle));
        column->addWidget(sub);
    }
    column->addStretch(1);
    parts->card = card;
    parts->tile = tile;
    return parts;
}

// The kind of figure was fixed by build: a counter takes values that parse, and a label shows the
// text as it is, even a number.
void ModernStatCard::setValue(const QString &value)
{
    m_options.value = value;
    const auto n = parseFigure(value);
    if (m_counter && n)
        m_counter->setValue(*n);
    else if (m_figureLabel)
        m_figureLabel->setText(value);
}

QString ModernStatCard::figureText() const
{
    return m_counter ? m_counter->text() : (m_figureLabel ? m_figureLabel->text() : QString());
}

void ModernStatCard::firstShown()
{
    // The card keeps the pose from the constructor until the delay ends, and the entrance starts
    // only if it is visible then.
    this->clock()->callLater(m_options.delayMs, this, [this]() {
        if (isVisible())
            m_entrance->forward();
    });
}

void ModernStatCard::mouseReleaseEvent(QMouseEvent *event)
{
    AnimatedWrapper::mouseReleaseEvent(event);
    // A release outside the card does nothing, so a press can be abandoned by dragging away.
    if (m_options.onTap && rect().contains(event->position().toPoint()))
        m_options.onTap();
}

// At progress 0 the scale is 0.94, rising to 1 with a slight overshoot. The offset starts from
// 0.18 of the child's height, 18 pixels for a height of 100. Opacity is clamped to the 0..1 range.
void ModernStatCard::apply()
{
    const double t = m_entrance->value();
    setChildOpacity(std::clamp(CurveInterval{0.0, 0.7, QEasingCurve(QEasingCurve::OutQuad)}.transform(t), 0.0, 1.0));
    const double slide = CurveInterval{0.1, 1.0, QEasingCurve(QEasingCurve::OutCubic)}.transform(t);
    const double h = child() ? child()->height() : 0;
    setChildOffset(QPointF(0, (1.0 - slide) * 0.18 * h));
    setChildScale(0.94 + 0.06 * QEasingCurve(QEasingCurve::OutBack).valueForProgress(t));
}

} // namespace app
