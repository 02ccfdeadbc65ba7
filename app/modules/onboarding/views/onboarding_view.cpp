/*
 * Shows the first-start slides over an animated gradient tinted by the current slide. The
 * controller holds the page index, the progress and the completing flag; buttons, dots and swipes
 * ask it to change, and its signals lead back to refresh(), which sets the widgets from that
 * state. Progress signals bypass refresh() and repaint just the bars. The slide pages come in two
 * sizes and are rebuilt when the view's height crosses the compact limit. An event filter on the
 * whole application watches presses inside the view and tells a hold, which pauses autoplay, from
 * a swipe.
 */
#include "app/modules/onboarding/views/onboarding_view.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_tokens.h"
#include "app/core/service_registry.h"
#include "app/modules/onboarding/controllers/onboarding_controller.h"
#include "app/widgets/app_icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Moves each channel linearly from a to b: red 0.2 towards 0.6 at t = 0.55 gives 0.42. Keep t
// within 0 to 1 so the channels stay in range. Alpha is not carried over, so the result is opaque.
QColor blend(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Four story bars: full before the current slide, live progress on it.
class ProgressBars : public QWidget {
public:
    explicit ProgressBars(OnboardingController *c, QWidget *parent)
        : QWidget(parent)
        , m_c(c)
    {
        // The bars are 3.5 high; the remaining half pixel leaves room for their antialiased lower
        // edge.
        setFixedHeight(4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const int n = OnboardingController::kPageCount;
        const double gap = 5.0;
        // The gaps come off the width first, and the rest is shared equally. At 415 pixels with
        // four bars, 15 go to gaps and each bar gets 100, so they start at 0, 105, 210 and 315.
        const double w = (width() - gap * (n - 1)) / n;
        // Clamped so an index outside the pages still marks the first or last bar as current.
        const int current = std::clamp(m_c->currentIndex(), 0, n - 1);
        for (int i = 0; i < n; ++i) {
            const QRectF track(i * (w + gap), 0, w, 3.5);
            p.setBrush(QColor(255, 255, 255, int(0.28 * 255)));
            p.drawRoundedRect(track, 1.75, 1.75);
            // With index 2, progress 0.4 and bars of 100 pixels, the white parts are 100, 100, 40
            // and 0 wide.
            const double fill = i < current ? 1.0 : (i == current ? m_c->progress() : 0.0);
            if (fill > 0) {
                p.setBrush(Qt::white);
                p.drawRoundedRect(QRectF(track.x(), 0, w * fill, 3.5), 1.75, 1.75);
            }
        }
    }

private:
    OnboardingController *m_c;
};

// Builds one slide as a scroll area, so a card taller than the space can still be reached. The
// compact flag is fixed at build time: changing size means building the page again, which
// rebuildPages() does. The scroll area takes ownership of the page, and the caller owns the scroll
// area through the parent.
QWidget *buildPage(const OnboardingView::Slide &slide, bool compact, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    // Lets the page grow to the viewport. Without it the page would keep its own preferred size,
    // and the stretches above and below the content would have no height to share for centring.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Clears the scroll area and the page inside it, so the gradient painted by the view shows
    // behind the card.
    scroll->setStyleSheet(QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:transparent;}"));
    auto *page = new QWidget;
    page->setAttribute(Qt::WA_TranslucentBackground);
    scroll->setWidget(page);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(24, 12, 24, 12);
    col->setSpacing(compact ? 16 : 24);
    col->addStretch(1);

    const int circle = compact ? 118 : 136;
    auto *icon = new QLabel(page);
    // The glyph is smaller than its disc, leaving a margin all round: (136 - 64) / 2 = 36 pixels
    // normally and (118 - 54) / 2 = 32 when compact.
    const int glyph = compact ? 54 : 64;
    icon->setPixmap(AppIcons::pixmap(slide.icon, QColor(Qt::white), glyph, page->devicePixelRatioF()));
    icon->setObjectName(QStringLiteral("onboarding_icon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(circle, circle);
    // Half the side as radius turns the fixed square into a circle, 68 for 136 and 59 for 118.
    // Both sizes are even, so the integer division loses nothing.
    icon->setStyleSheet(QStringLiteral("background:rgba(255,255,255,56);border:2px solid rgba(255,255,255,90);"
                                       "border-radius:%1px;")
                            .arg(circle / 2));
    col->addWidget(icon, 0, Qt::AlignHCenter);

    auto *card = new QWidget(page);
    card->setObjectName(QStringLiteral("onboarding_card"));
    // Asks a plain QWidget to paint the background given by its style sheet.
    card->setAttribute(Qt::WA_StyledBackground);
    card->setMaximumWidth(520);
    // The object name limits the white background and the rounding to the card. Without a selector
    // the labels inside would take them too.
    card->setStyleSheet(QStringLiteral("#onboarding_card{background:white;border-radius:22px;}"));
    auto *cc = new QVBoxLayout(card);
    cc->setContentsMargins(20, 22, 20, 22);
    cc->setSpacing(12);
    auto *title = new QLabel(slide.title, card);
    title->setObjectName(QStringLiteral("onboarding_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;font-size:%2px;")
                             .arg(slide.colour.name())
                             .arg(compact ? 20 : 22));
    cc->addWidget(title);
    auto *text = new QLabel(slide.text, card);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // The colour name is handed to the theme builder while %1 is still open; the font size is
    // filled in afterwards.
    text->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:%1px;")).arg(compact ? 13.5 : 14.5));
    cc->addWidget(text);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    pills->addStretch(1);
    // Pill colours are tints of the slide colour. They must be written with HexArgb, since the
    // default name() drops alpha: 8% opacity becomes the prefix 14 in #14rrggbb, and 18% becomes
    // 2e.
    QColor bg = slide.colour;
    bg.setAlphaF(0.08);
    QColor border = slide.colour;
    border.setAlphaF(0.18);
    for (const QString &h : slide.highlights) {
        auto *pill = new QLabel(h, card);
        pill->setStyleSheet(QStringLiteral("background:%1;border:1px solid %2;border-radius:12px;color:%3;"
                                           "font-size:12px;font-weight:600;padding:4px 10px;")
                                .arg(bg.name(QColor::HexArgb), border.name(QColor::HexArgb), slide.colour.name()));
        pills->addWidget(pill);
    }
    // Together with the stretch before the pills, this keeps the row centred whatever the number
    // of highlights.
    pills->addStretch(1);
    cc->addLayout(pills);
    col->addWidget(card, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return scroll;
}

} // namespace

// The list is built at the first call and lives until the program ends, so references to it stay
// valid. Colours are read from the theme in force at that first call. The list needs at least
// kPageCount entries, because refresh() and paintEvent() index it with a value clamped to that
// count, and its order is the page order.
const QList<OnboardingView::Slide> &OnboardingView::slides()
{
    static const QList<Slide> list{
        {QStringLiteral("school"),
         QStringLiteral("NOUVEAU"),
         QStringLiteral("Bienvenue sur Tavelo"),
         QStringLiteral("Pilotez votre établissement en toute simplicité : élèves, finances, notes et organisation "
                        "au même endroit."),
         {QStringLiteral("Multi-écoles"), QStringLiteral("Web + Mobile"), QStringLiteral("Sécurisé")},
         ThemeTokens::current().primary},
        {QStringLiteral("cloud-off"),
         QStringLiteral("OFFLINE"),
         QStringLiteral("Travaillez hors ligne"),
         QStringLiteral("Inscrivez, pointez et suivez même sans connexion. La synchronisation se fait dès le retour "
                        "d’internet."),
         {QStringLiteral("Mode offline"), QStringLiteral("Sync auto"), QStringLiteral("Zéro perte")},
         ThemeTokens::current().info},
        {QStringLiteral("sparkles"),
         QStringLiteral("IA"),
         QStringLiteral("Assistance IA intégrée"),
         QStringLiteral("Un assistant intelligent pour trouver une action, comprendre un écran ou gagner du temps "
                        "au quotidien."),
         {QStringLiteral("Aide contextuelle"), QStringLiteral("Gain de temps"), QStringLiteral("Toujours disponible")},
         ThemeTokens::current().highlight},
        {QStringLiteral("chart"),
         QStringLiteral("COMPLET"),
         QStringLiteral("Tout pour votre école"),
         QStringLiteral("Tableau de bord, inscriptions, scolarité, présences et paiements — une expérience fluide et "
                        "complète."),
         {QStringLiteral("Dashboard"), QStringLiteral("Inscriptions"), QStringLiteral("Finances")},
         ThemeTokens::current().success},
    };
    return list;
}

// Builds the widgets from top to bottom, then connects them, and fills in their state last. A
// controller passed in takes precedence over the one in the registry.
OnboardingView::OnboardingView(OnboardingController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller ? controller : ServiceRegistry::instance().find<OnboardingController>())
{
    // Runs before any signal is connected. Whatever it changes is picked up by the refresh() at
    // the end of the constructor.
    m_controller->onInit();
    setObjectName(QStringLiteral("onboarding_view"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 14, 20, 20);
    root->setSpacing(10);

    m_bars = new ProgressBars(m_controller, this);
    m_bars->setObjectName(QStringLiteral("onboarding_progress"));
    root->addWidget(m_bars);

    auto *top = new QHBoxLayout;
    m_back = new QPushButton(this);
    m_back->setIcon(AppIcons::icon(QStringLiteral("arrow-left"), QColor(Qt::white), 22));
    m_back->setIconSize(QSize(22, 22));
    m_back->setObjectName(QStringLiteral("onboarding_back"));
    m_back->setToolTip(QStringLiteral("Précédent"));
    m_back->setFixedSize(40, 40);
    m_back->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:white;font-size:20px;border:none;}"));
    top->addWidget(m_back);
    top->addStretch(1);
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("onboarding_badge"));
    m_badge->setStyleSheet(QStringLiteral("background:rgba(255,255,255,46);color:white;font-weight:bold;"
                                          "letter-spacing:1px;border-radius:12px;padding:4px 12px;"));
    top->addWidget(m_badge);
    top->addStretch(1);
    m_skip = new QPushButton(QStringLiteral("Passer"), this);
    m_skip->setObjectName(QStringLiteral("onboarding_skip"));
    m_skip->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:white;border:none;font-weight:600;}"
                                         "QPushButton:disabled{color:rgba(255,255,255,120);}"));
    top->addWidget(m_skip);
    root->addLayout(top);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("onboarding_pages"));
    // The pages are the one item with a stretch factor, so they take the spare height and the bars
    // and buttons stay at the edges.
    root->addWidget(m_pages, 1);

    m_dots = new QWidget(this);
    m_dots->setObjectName(QStringLiteral("onboarding_dots"));
    auto *dots = new QHBoxLayout(m_dots);
    dots->setContentsMargins(0, 0, 0, 0);
    dots->setSpacing(6);
    dots->addStretch(1);
    for (int i = 0; i < OnboardingController::kPageCount; ++i) {
        auto *dot = new QPushButton(m_dots);
        dot->setObjectName(QStringLiteral("onboarding_dot_%1").arg(i));
        dot->setFixedHeight(8);
        dot->setCursor(Qt::PointingHandCursor);
        // The loop index is captured by value, so each dot keeps its own page number after the
        // loop has moved on.
        connect(dot, &QPushButton::clicked, this, [this, i]() { m_controller->goToPage(i); });
        dots->addWidget(dot);
        // The position in this list is the page index; refresh() relies on that to find the active
        // dot.
        m_dotButtons << dot;
    }
    dots->addStretch(1);
    root->addWidget(m_dots);

    // Shared by the continue and login buttons, which take turns as the main action: the first
    // before the last slide, the second on it.
    const QString white = StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:white;border:none;border-radius:14px;color:{primary};"
                       "font-weight:bold;font-size:15px;}QPushButton:disabled{color:{textDisabled};}"));
    m_continue = new QPushButton(QStringLiteral("Continuer"), this);
    m_continue->setObjectName(QStringLiteral("onboarding_continue"));
    m_continue->setFixedHeight(52);
    m_continue->setStyleSheet(white);
    root->addWidget(m_continue);
    m_login = new QPushButton(QStringLiteral("Se connecter"), this);
    m_login->setObjectName(QStringLiteral("onboarding_login"));
    m_login->setFixedHeight(52);
    m_login->setStyleSheet(white);
    root->addWidget(m_login);
    m_home = new QPushButton(QStringLiteral("Voir l’accueil"), this);
    m_home->setObjectName(QStringLiteral("onboarding_home"));
    m_home->setFixedHeight(50);
    m_home->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:1.5px solid white;border-radius:14px;"
                                         "color:white;font-weight:600;}QPushButton:disabled{color:rgba(255,255,255,120);"
                                         "border-color:rgba(255,255,255,120);}"));
    root->addWidget(m_home);

    // A failed completion leaves the screen in place so the user can press again.
    auto guarded = [](QPointer<OnboardingController> c, auto action) {
        // The inner lambda captures nothing and takes its values as parameters, because a
        // coroutine copies parameters into its own frame. Captures would belong to a closure that
        // may be gone when the coroutine resumes after a suspension.
        [](QPointer<OnboardingController> c, auto action) -> QCoro::Task<void> {
            if (!c)
                co_return;
            // Nobody awaits this task, so an exception has no caller to reach and ends here.
            try {
                co_await action(c.data());
            } catch (const std::exception &) {
            }
        }(c, action);
    };
    // The button handlers share a pointer that turns null when the controller is destroyed, so a
    // later click does nothing.
    QPointer<OnboardingController> c(m_controller);
    connect(m_back, &QPushButton::clicked, this, [c]() {
        if (c)
            c->previous();
    });
    connect(m_skip, &QPushButton::clicked, this,
            [guarded, c]() { guarded(c, [](OnboardingController *x) { return x->skip(); }); });
    connect(m_continue, &QPushButton::clicked, this,
            [guarded, c]() { guarded(c, [](OnboardingController *x) { return x->nextOrFinish(); }); });
    connect(m_login, &QPushButton::clicked, this,
            [guarded, c]() { guarded(c, [](OnboardingController *x) { return x->goLoginAfterOnboarding(); }); });
    connect(m_home, &QPushButton::clicked, this,
            [guarded, c]() { guarded(c, [](OnboardingController *x) { return x->complete(false); }); });

    // The view is the context object of these connections, so they end with it and a longer-lived
    // controller does not call into a deleted view.
    connect(m_controller, &OnboardingController::currentIndexChanged, this, &OnboardingView::refresh);
    connect(m_controller, &OnboardingController::isCompletingChanged, this, &OnboardingView::refresh);
    // Progress changes the bars alone. Going through refresh() would set texts and style sheets
    // again at each step.
    connect(m_controller, &OnboardingController::progressChanged, m_bars, qOverload<>(&QWidget::update));

    // Started by a press and stopped by the release: it fires only when the pointer stays down for
    // kLongPressMs.
    m_holdTimer = new QTimer(this);
    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(kLongPressMs);
    connect(m_holdTimer, &QTimer::timeout, this, &OnboardingView::holdStarted);

    // Runs from 0 to 1 in ten seconds and repeats without end. Each new value repaints the view,
    // and paintEvent() reads the current value to place the circles.
    m_orbs = new QVariantAnimation(this);
    m_orbs->setStartValue(0.0);
    m_orbs->setEndValue(1.0);
    m_orbs->setDuration(10000);
    m_orbs->setLoopCount(-1);
    connect(m_orbs, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_orbs->start();

    // Child widgets receive the mouse events that land on them, so a filter on the application is
    // needed to see presses anywhere in the view. It is installed after m_holdTimer exists, as
    // eventFilter() uses that timer.
    qApp->installEventFilter(this);
    // Pages come before refresh(), which selects one of them. The widget still has its small
    // default height here, so this first build is compact, and a resize to 720 or more replaces
    // it.
    rebuildPages();
    refresh();
}

// Stops the filtering while the view is still whole, before the base class deletes the children
// that eventFilter() uses.
OnboardingView::~OnboardingView()
{
    qApp->removeEventFilter(this);
}

// Replaces all the pages with ones of the current size and records that size, so resizeEvent() can
// tell when it no longer fits.
void OnboardingView::rebuildPages()
{
    m_compactBuilt = isCompact();
    // Removing a page shifts the others down, so index 0 is the next one until none is left. The
    // stack does not delete what it removes; deleteLater() does so once control is back in the
    // event loop, as this can run inside a resize event.
    while (m_pages->count() > 0) {
        QWidget *w = m_pages->widget(0);
        m_pages->removeWidget(w);
        w->deleteLater();
    }
    for (const Slide &s : slides())
        m_pages->addWidget(buildPage(s, m_compactBuilt, m_pages));
    // Emptying the stack lost its current page, so the selection is restored from the controller.
    m_pages->setCurrentIndex(std::clamp(m_controller->currentIndex(), 0, OnboardingController::kPageCount - 1));
}

void OnboardingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rebuilds only when the limit is crossed: going from 700 to 710 keeps the pages, going from
    // 710 to 730 replaces them.
    if (isCompact() != m_compactBuilt)
        rebuildPages();
}

// Sets the widgets from the controller's state and keeps none of its own, so it can be called at
// any time once the pages exist. It runs after a page change and when completing starts or ends.
void OnboardingView::refresh()
{
    // The clamped index is used for the stack, the badge and the dots alike, so they agree even if
    // the controller reports a value out of range.
    const int index = std::clamp(m_controller->currentIndex(), 0, OnboardingController::kPageCount - 1);
    const bool last = index >= OnboardingController::kPageCount - 1;
    const bool completing = m_controller->isCompleting();
    m_pages->setCurrentIndex(index);
    m_badge->setText(slides().at(index).badge);
    // Invisible and inert on the first slide, keeping its place in the bar.
    m_back->setEnabled(index != 0);
    m_back->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;font-size:20px;border:none;}")
                              .arg(index == 0 ? QStringLiteral("transparent") : QStringLiteral("white")));
    // Blocked while completing, so a second press cannot start another completion; the login and
    // home buttons follow the same rule below.
    m_skip->setEnabled(!completing);
    // The active dot is stretched into a bar 26 wide, the others stay 8 wide. With a height of 8,
    // the radius of 4 rounds the ends fully.
    for (int i = 0; i < m_dotButtons.size(); ++i) {
        m_dotButtons[i]->setFixedWidth(i == index ? 26 : 8);
        m_dotButtons[i]->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:4px;background:%1;}")
                                           .arg(i == index ? QStringLiteral("white")
                                                           : QStringLiteral("rgba(255,255,255,97)")));
    }
    // Either the continue button shows, or the login and home pair on the last slide.
    m_continue->setVisible(!last);
    m_login->setVisible(last);
    m_home->setVisible(last);
    m_login->setEnabled(!completing);
    m_home->setEnabled(!completing);
    m_login->setText(completing ? QStringLiteral("…") : QStringLiteral("Se connecter"));
    // The current bar depends on the index as well as on progress, so a page change repaints the
    // strip too.
    m_bars->update();
    update();
}

// Paints the backdrop under the child widgets. It runs for each animation step, so its work should
// stay light.
void OnboardingView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int index = std::clamp(m_controller->currentIndex(), 0, OnboardingController::kPageCount - 1);
    const QColor c = slides().at(index).colour;
    // Runs from corner to corner: the slide colour, then a mix 55% of the way to the secondary
    // colour, then the secondary colour.
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, c);
    g.setColorAt(0.5, blend(c, ThemeTokens::current().secondary, 0.55));
    g.setColorAt(1, ThemeTokens::current().secondary);
    p.fillRect(rect(), g);

    // Three drifting circles behind the content.
    const double t = 2 * M_PI * m_orbs->currentValue().toDouble();
    // Positions go from -1 to 1, where -1 touches the left or top edge and 1 the right or bottom.
    // In a view 400 wide, a circle of 160 at 0.75 starts at 1.75 / 2 * 240 = 210.
    auto orb = [&](double ax, double ay, double d, double opacity) {
        const double x = (ax + 1) / 2 * (width() - d);
        const double y = (ay + 1) / 2 * (height() - d);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(opacity * 255)));
        p.drawEllipse(QRectF(x, y, d, d));
    };
    // The swings are small enough to keep the positions within -1 to 1, so the circles stay inside
    // a view larger than they are. The second one, for example, goes no further left than -0.85 -
    // 0.10 = -0.95.
    orb(0.75 * std::sin(t), -0.72 + 0.08 * std::cos(0.7 * t), 160, 0.10);
    orb(-0.85 + 0.10 * std::cos(0.9 * t), 0.55 + 0.12 * std::sin(0.8 * t), 120, 0.12);
    orb(0.80 + 0.08 * std::sin(1.1 * t), 0.25 + 0.15 * std::cos(t), 90, 0.09);
}

// Observes without consuming: it returns false on all paths, so buttons and scrolling still get
// their events.
bool OnboardingView::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // The filter sees events for the whole application. Objects that are not widgets, and widgets
    // outside this view, are passed over.
    if (!w || (w != this && !isAncestorOf(w)))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Global coordinates, because the press and the release may be delivered to different
        // widgets with their own origins.
        m_pressAt = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        m_holdTimer->start();
        break;
    case QEvent::MouseButtonRelease: {
        // A release before the timer fires cancels the hold, leaving m_heldPaused false.
        m_holdTimer->stop();
        const QPoint delta = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_pressAt;
        // A release that ends a hold never turns the page, however far the pointer moved.
        // Otherwise the move must exceed 60 pixels and be more than twice as wide as high: (-90,
        // 30) goes to the next page, while (-90, 50) is ignored because 90 is not above 100.
        if (m_heldPaused) {
            holdEnded();
        } else if (std::abs(delta.x()) > 60 && std::abs(delta.x()) > 2 * std::abs(delta.y())) {
            // A swipe moves one page; the strip reports it.
            const int target = m_controller->currentIndex() + (delta.x() < 0 ? 1 : -1);
            // Swiping back on the first slide or forward on the last does nothing.
            if (target >= 0 && target < OnboardingController::kPageCount)
                m_controller->onPageChanged(target);
        }
        break;
    }
    default:
        break;
    }
    return false;
}

// Reached from the hold timer. The flag tells the coming release to resume autoplay instead of
// looking for a swipe.
void OnboardingView::holdStarted()
{
    m_heldPaused = true;
    m_controller->pauseAutoPlay();
}

// Called on the release after a hold, so a resume is paired with an earlier pause.
void OnboardingView::holdEnded()
{
    m_heldPaused = false;
    m_controller->resumeAutoPlay();
}

} // namespace app
