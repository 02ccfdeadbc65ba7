/*
 * Draws the splash and welcome screen over a painted gradient and keeps its card in step with the
 * controller's loading state. The constructor finds the controller, starts it and builds the
 * content; a resize builds it again when the width falls into another layout class. Each rebuild
 * replaces the whole scroll area, so m_content and m_cardState point into the newest tree. The
 * card holds a progress page and a button page, and updateCard picks between them both on the
 * controller's signal and after each rebuild.
 */
#include "app/modules/splash/views/splash_view.h"

#include "app/core/constants/app_logo.h"
#include "app/core/constants/size_config.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_tokens.h"
#include "app/core/service_registry.h"
#include "app/modules/splash/controllers/splash_controller.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace app {

namespace {

QLabel *splashLabel(const QString &text, const QString &style, QWidget *parent, Qt::Alignment align = Qt::AlignLeft)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(style);
    l->setWordWrap(true);
    l->setAlignment(align);
    return l;
}

} // namespace

SplashView::SplashView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("splashView"));
    m_controller = ServiceRegistry::instance().findOrNull<SplashController>();
    if (m_controller) {
        // Connected before onInit, because the decision can finish without any wait when the user
        // comes from the onboarding. A signal that early finds no card yet, which updateCard
        // tolerates, and the rebuild below then reads the state directly.
        connect(m_controller, &SplashController::isLoadingChanged, this, &SplashView::updateCard);
        m_controller->onInit();
    }
    // Has to exist before rebuild, which adds the scroll area through layout().
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void SplashView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Runs from the top right corner to the bottom left. The theme colours are read at each paint,
    // so a repaint is enough to pick up changed ones.
    QLinearGradient gradient(rect().topRight(), rect().bottomLeft());
    gradient.setColorAt(0.0, ThemeTokens::current().primary);
    gradient.setColorAt(1.0, ThemeTokens::current().secondary);
    painter.fillRect(rect(), gradient);
}

void SplashView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize within the same class keeps the widgets and lets the layouts adapt; the header's
    // logo and font sizes then stay as they were at the last rebuild.
    if (ResponsiveLayout::classify(event->size().width()) != m_class || !m_built)
        rebuild();
}

QWidget *SplashView::buildHeader(int logoSize, int nameSize, int taglineSize, bool centred)
{
    auto *header = new QWidget();
    header->setObjectName(QStringLiteral("splashHeader"));
    auto *col = new QVBoxLayout(header);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    const Qt::Alignment align = centred ? Qt::AlignHCenter : Qt::AlignLeft;

    // The logo in a white circle at 20 % opacity.
    auto *circle = new QFrame(header);
    // The padding is 18 % of the logo on each side: a logo of 100 gets 18, so the frame is 136
    // wide and its radius of 68 turns the square into a circle.
    const int padding = qRound(logoSize * 0.18);
    const int side = logoSize + 2 * padding;
    circle->setFixedSize(side, side);
    circle->setStyleSheet(QStringLiteral("QFrame { background: rgba(255,255,255,51); border-radius: %1px; }")
                              .arg(side / 2));
    auto *inner = new QVBoxLayout(circle);
    // The same padding as in the frame's size leaves exactly logoSize for the logo: 136 less twice
    // 18 is 100.
    inner->setContentsMargins(padding, padding, padding, padding);
    auto *logo = new AppLogo(logoSize, circle);
    logo->setObjectName(QStringLiteral("logo"));
    inner->addWidget(logo);
    col->addWidget(circle, 0, align);

    auto *name = splashLabel(QStringLiteral("Tavelo"),
                       QStringLiteral("color: white; font-weight: bold; font-size: %1px;").arg(nameSize), header,
                       centred ? Qt::AlignCenter : Qt::AlignLeft);
    name->setObjectName(QStringLiteral("splashName"));
    col->addWidget(name);
    auto *tagline = splashLabel(QStringLiteral("Gestion scolaire simplifiée"),
                          QStringLiteral("color: rgba(255,255,255,235); font-size: %1px;").arg(taglineSize), header,
                          centred ? Qt::AlignCenter : Qt::AlignLeft);
    col->addWidget(tagline);
    return header;
}

QWidget *SplashView::buildCapsules()
{
    auto *box = new QWidget();
    box->setObjectName(QStringLiteral("splashCapsules"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 16, 0, 0);
    col->setSpacing(10);
    const std::pair<QStyle::StandardPixmap, QString> items[] = {
        {QStyle::SP_DriveNetIcon, QStringLiteral("Utilisation sans internet — sync automatique")},
        {QStyle::SP_DirHomeIcon, QStringLiteral("Gestion des élèves et inscriptions")},
        {QStyle::SP_FileDialogDetailedView, QStringLiteral("Suivi des notes et présences")},
        {QStyle::SP_FileDialogInfoView, QStringLiteral("Planification des cours")},
    };
    for (const auto &[icon, text] : items) {
        auto *pill = new QFrame(box);
        pill->setStyleSheet(QStringLiteral("QFrame { background: rgba(255,255,255,46); border-radius: 18px; }"));
        auto *row = new QHBoxLayout(pill);
        row->setContentsMargins(14, 8, 14, 8);
        auto *i = new QLabel(pill);
        i->setPixmap(style()->standardIcon(icon).pixmap(18, 18));
        auto *t = splashLabel(text, QStringLiteral("color: white; font-weight: 500; background: transparent;"), pill);
        t->setWordWrap(false); // a pill is one line: wrapping cut the text short
        row->addWidget(i);
        row->addWidget(t, 1);
        // The left alignment keeps each pill as wide as its own text; without it the layout would
        // stretch them all to the column's width.
        col->addWidget(pill, 0, Qt::AlignLeft);
    }
    return box;
}

// Builds the card for both arrangements; the flag changes the wording and the text alignment,
// while the state pages and the button actions stay the same. It also sets m_cardState, so the
// last card built is the one updateCard drives.
QWidget *SplashView::buildCard(bool mobile)
{
    auto *card = new QFrame();
    card->setObjectName(QStringLiteral("welcomeCard"));
    // The rule names the card by its object name because QLabel is a QFrame too: a plain QFrame
    // rule would give the labels and the divider the same background and rounded corners.
    card->setStyleSheet(QStringLiteral("QFrame#welcomeCard { background: rgba(255,255,255,242); border-radius: 16px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 50));
    card->setGraphicsEffect(shadow);

    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(14);
    const Qt::Alignment align = mobile ? Qt::AlignCenter : Qt::AlignLeft;
    auto *title = splashLabel(
        mobile ? QStringLiteral("Bienvenue") : QStringLiteral("Bienvenue sur Tavelo"),
        StyleSheetBuilder::themed(QStringLiteral("color: {primary}; font-size: 22px; font-weight: bold;")), card,
        align);
    title->setObjectName(QStringLiteral("welcomeTitle"));
    col->addWidget(title);
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color: {border};")));
    col->addWidget(divider);
    col->addWidget(splashLabel(
        mobile ? QStringLiteral("Commencez à gérer votre école efficacement")
               : QStringLiteral("Travaillez en ligne ou hors-ligne, avec l'assistance IA et tous les "
                                "outils de gestion scolaire."),
        StyleSheetBuilder::themed(QStringLiteral("color: {textSecondary}; font-size: 14px;")), card, align));

    // The pages are found by position: the progress bar is added first and gets index 0, the
    // buttons get index 1. updateCard depends on that order. A stacked widget asks for the room of
    // its largest page, so the card does not jump when the pages change.
    m_cardState = new QStackedWidget(card);
    auto *progress = new QProgressBar();
    progress->setObjectName(QStringLiteral("welcomeProgress"));
    // An empty range makes Qt show a busy indicator, since the length of the wait is not reported
    // here.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    m_cardState->addWidget(progress);

    auto *buttons = new QWidget();
    auto *b = new QVBoxLayout(buttons);
    b->setContentsMargins(0, 0, 0, 0);
    auto *login = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Se connecter"),
                                  buttons);
    login->setObjectName(QStringLiteral("splashLoginButton"));
    login->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton { background: {primary}; color: {onPrimary}; padding: 12px; "
                       "border-radius: 10px; border: none; }")));
    auto *second = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder),
                                   mobile ? QStringLiteral("Créer un compte") : QStringLiteral("Demander une école"),
                                   buttons);
    second->setObjectName(QStringLiteral("splashRegisterButton"));
    second->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton { background: transparent; color: {primary}; padding: 12px; "
                       "border: 1px solid {primary}; border-radius: 10px; }")));
    // The controller is held by a QPointer, which turns null if it is destroyed before the view,
    // so a late click does nothing.
    connect(login, &QPushButton::clicked, this, [this]() {
        if (m_controller)
            m_controller->goToLogin();
    });
    connect(second, &QPushButton::clicked, this, [this]() {
        if (m_controller)
            m_controller->goToRegister();
    });
    b->addWidget(login);
    b->addWidget(second);
    m_cardState->addWidget(buttons);
    col->addWidget(m_cardState);
    // A new stack opens on its first page. Without this call a resize after loading had ended
    // would bring the progress bar back, with no further signal to remove it.
    updateCard();
    return card;
}

void SplashView::updateCard()
{
    // Shows the buttons once a controller exists and has stopped loading; without a controller the
    // card stays on the progress bar.
    if (m_cardState)
        m_cardState->setCurrentIndex(m_controller && !m_controller->isLoading() ? 1 : 0);
}

void SplashView::rebuild()
{
    m_built = true;
    // A widget without a width yet is treated as 390 wide; the resize event corrects the class
    // later if that guess was wrong.
    const int width = this->width() > 0 ? this->width() : 390;
    m_class = ResponsiveLayout::classify(width);
    // Comes before the getAdaptiveWidth calls below, which size the logo.
    SizeConfig::init(this);

    if (m_content)
        m_content->deleteLater();
    // The old stack belongs to the content on its way out; the pointer stays null until buildCard
    // sets the new one.
    m_cardState = nullptr;
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("splashScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area and its body have to be transparent, or they would cover the gradient
    // painted by the view.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *body = new QWidget();
    scroll->setWidget(body);
    m_content = scroll;
    layout()->addWidget(scroll);

    if (m_class == ResponsiveLayout::WidthClass::Mobile) {
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(28, 24, 28, 24);
        col->setSpacing(28);
        // Equal stretches above and below centre the column when there is height to spare; on a
        // low screen they shrink to nothing and the area scrolls.
        col->addStretch();
        col->addWidget(buildHeader(qRound(SizeConfig::getAdaptiveWidth(25)), 30, 15, true));
        col->addWidget(buildCard(true));
        col->addStretch();
        return;
    }

    const bool desktop = m_class == ResponsiveLayout::WidthClass::Desktop;
    const int hMargin = desktop ? 56 : 36;
    const int vMargin = desktop ? 40 : 28;
    const int gap = desktop ? 56 : 36;
    // Caps the row on wide windows, so that the brand and the card do not drift apart.
    const int maxRow = desktop ? 1180 : 980;
    auto *outer = new QHBoxLayout(body);
    outer->setContentsMargins(hMargin, vMargin, hMargin, vMargin);
    auto *row = new QWidget(body);
    row->setMaximumWidth(maxRow);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(gap);
    auto *left = new QWidget(row);
    auto *leftCol = new QVBoxLayout(left);
    leftCol->setContentsMargins(0, 0, 0, 0);
    leftCol->addStretch();
    leftCol->addWidget(buildHeader(qRound(SizeConfig::getAdaptiveWidth(desktop ? 16 : 22)), desktop ? 40 : 34,
                                   desktop ? 18 : 16, false));
    leftCol->addWidget(buildCapsules());
    leftCol->addStretch();
    QWidget *card = buildCard(false);
    // The cap takes precedence over the stretch factors below. In a desktop row of 1180, less the
    // gap of 56, 1124 is left; 11 to 9 would give about 618 and 506, so the card stops at 440 and
    // the left side gets the rest.
    card->setMaximumWidth(440);
    h->addWidget(left, 11);
    h->addWidget(card, 9, Qt::AlignVCenter);
    // Centring keeps the row at its preferred size instead of stretching it over the whole body.
    outer->addWidget(row, 0, Qt::AlignCenter);
}

} // namespace app
