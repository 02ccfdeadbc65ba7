/*
 * Lays out the banner and keeps its count and refresh button in step with the controller. The
 * constructor builds the widgets, then ties the controller's schoolsChanged and loadingChanged
 * signals to refresh(), which redraws both from the current state. handleRefresh() starts a
 * reload, and m_refreshing marks it from the tap until the task ends, beside the controller's own
 * loading flag.
 */
#include "app/modules/schools/views/widgets/schools_hero_header.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/schools/controllers/schools_controller.h"
#include "app/modules/schools/utils/school_display.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Both actions share this look. Disabling halves the background's opacity, from 0.16 to 0.08, so a
// blocked button is visibly fainter.
QToolButton *heroActionButton(const QString &name, const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(44, 44);
    AppIcons::setButtonIcon(button, icon, QStringLiteral("onPrimary"), 22);
    button->setStyleSheet(QStringLiteral("QToolButton{background:rgba(255,255,255,0.16);border:none;border-radius:12px;}"
                                         "QToolButton:disabled{background:rgba(255,255,255,0.08);}"));
    return button;
}

} // namespace

SchoolsHeroHeader::SchoolsHeroHeader(SchoolsController &controller, bool compact, std::function<void()> add,
                                     QWidget *parent)
    : QFrame(parent)
    , m_controller(&controller)
{
    setObjectName(QStringLiteral("schools_hero_header"));
    setAttribute(Qt::WA_StyledBackground);
    // The two gradient colours are computed from the theme's primary colour, so they are worked
    // out again inside the callback; computed once outside, they would keep the colours of the
    // theme the banner was built with.
    ThemeTokenSource::follow(this, [this]() {
        const ThemeTokens &tokens = ThemeTokens::current();
        const QColor light = tokens.primary.lighter(108);
        const QColor dark = tokens.primary.darker(115);
        setStyleSheet(QStringLiteral("QFrame#schools_hero_header{border-radius:22px;background:qlineargradient("
                                     "x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2);}"
                                     "QLabel{background:transparent;}")
                          .arg(StyleSheetBuilder::css(light), StyleSheetBuilder::css(dark)));
    });
    auto *row = new QHBoxLayout(this);
    const int margin = compact ? 16 : 24;
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(14);
    auto *icon = AppIcons::label(QStringLiteral("school"), QStringLiteral("onPrimary"), 30, this);
    icon->setFixedSize(52, 52);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background:rgba(255,255,255,0.18);border:1px solid rgba(255,255,255,0.25);"
                                       "border-radius:14px;"));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    auto *title = new QLabel(AppTranslations::tr(QStringLiteral("schools_title")), this);
    title->setObjectName(QStringLiteral("schools_hero_title"));
    title->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("color:{onPrimary};font-weight:700;font-size:%1px;").arg(compact ? 20 : 26)));
    auto *subtitle = new QLabel(AppTranslations::tr(QStringLiteral("schools_overview")), this);
    subtitle->setWordWrap(true);
    // The 12.5 makes both branches a double, which arg() writes as "12.5" or "14".
    subtitle->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("color:{onPrimary};font-size:%1px;").arg(compact ? 12.5 : 14)));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("schools_hero_count"));
    m_count->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("color:{onPrimary};background:rgba(255,255,255,0.16);border:1px solid rgba(255,255,255,0.22);"
                       "border-radius:12px;padding:3px 10px;font-size:13px;")));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    texts->addWidget(m_count, 0, Qt::AlignLeft);
    // The stretch of 1 gives the texts the spare width, which pushes the buttons to the end of the
    // row.
    row->addLayout(texts, 1);

    // An empty function means no add button: m_add stays null, and so does what addButton()
    // returns.
    if (add) {
        m_add = heroActionButton(QStringLiteral("schools_hero_add"), QStringLiteral("plus"), this);
        connect(m_add, &QToolButton::clicked, this, [add]() { add(); });
        row->addWidget(m_add, 0, Qt::AlignTop);
    }
    m_refresh = heroActionButton(QStringLiteral("schools_hero_refresh"), QStringLiteral("refresh"), this);
    connect(m_refresh, &QToolButton::clicked, this, &SchoolsHeroHeader::handleRefresh);
    row->addWidget(m_refresh, 0, Qt::AlignTop);

    connect(&controller, &SchoolsController::schoolsChanged, this, &SchoolsHeroHeader::refresh);
    connect(&controller, &SchoolsController::loadingChanged, this, &SchoolsHeroHeader::refresh);
    // The signals only tell later changes, so the first count and button state are set here. It
    // comes last because refresh() uses m_count and m_refresh without testing them.
    refresh();
}

void SchoolsHeroHeader::refresh()
{
    // The pointer turns null if the controller is destroyed first; the banner then keeps its last
    // count.
    if (!m_controller)
        return;
    m_count->setText(SchoolDisplay::fill(AppTranslations::tr(QStringLiteral("schools_count")),
                                         QStringLiteral("count"),
                                         QString::number(m_controller->filteredSchools().size())));
    // Either flag is enough, so a load started elsewhere blocks the button too.
    const bool busy = m_refreshing || m_controller->isLoading();
    m_refresh->setEnabled(!busy);
    AppIcons::setButtonIcon(m_refresh, busy ? QStringLiteral("clock") : QStringLiteral("refresh"),
                            QStringLiteral("onPrimary"), 22);
}

void SchoolsHeroHeader::handleRefresh()
{
    // The method is public, so a disabled button alone would not stop a second run; the same
    // conditions are tested again here.
    if (m_refreshing || !m_controller || m_controller->isLoading())
        return;
    // Set before the reload starts, so that the button is blocked at once and does not wait for
    // the controller to report its loading.
    m_refreshing = true;
    refresh();
    QPointer<SchoolsHeroHeader> self(this);
    QCoro::connect(m_controller->refreshSchools(), this, [self]() {
        // The task may end after the banner is gone, so the pointer is tested before a member is
        // touched.
        if (!self)
            return;
        self->m_refreshing = false;
        self->refresh();
    });
}

} // namespace app
