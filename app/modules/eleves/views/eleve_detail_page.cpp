/*
 * Shows one student's record as a four-page stack whose visible page follows the controller's
 * state. refresh() reads that state on each detailsChanged or theme change and, once loaded,
 * rebuilds the whole details panel from the controller's current map. Taps go the other way and
 * become controller calls or open the photo viewer. The blocking wait is not part of the stack: it
 * lies over the window, so the page has to close it itself.
 */
#include "app/modules/eleves/views/eleve_detail_page.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/eleves/controllers/eleve_detail_controller.h"
#include "app/modules/eleves/controllers/eleve_detail_rules.h"
#include "app/modules/eleves/views/eleve_detail_academic_tab.h"
#include "app/modules/eleves/views/eleve_detail_header_card.h"
#include "app/modules/eleves/views/eleve_detail_info_tabs.h"
#include "app/modules/eleves/views/eleve_detail_progress_overlay.h"
#include "app/modules/eleves/views/eleve_detail_quick_actions.h"
#include "app/modules/eleves/views/eleve_photo_viewer.h"
#include "app/translations/app_translations.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/person_photos.h"
#include "app/widgets/staggered_animation_container.h"
#include "app/widgets/state_view.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

QString detailPageText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

QWidget *detailPageEntrance(QWidget *child, int index, QWidget *parent)
{
    StaggeredAnimationContainer::Options options;
    options.index = index;
    return new StaggeredAnimationContainer(child, options, parent);
}

// The sheet's entries run once it has closed and a short wait passed.
constexpr int kPhotoViewDelayMs = 280;
constexpr int kPhotoActionDelayMs = 300;

} // namespace

// The panels take their stack index from the order they are added here: 0 loading, 1 not found, 2
// error. refresh() and panel() rely on these numbers, and on the details panel following as 3.
EleveDetailPage::EleveDetailPage(EleveDetailController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_alive(&controller)
{
    setObjectName(QStringLiteral("eleve_detail_page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(this);
    column->addWidget(m_body);

    auto *loading = new QWidget(m_body);
    loading->setObjectName(QStringLiteral("eleve_detail_loading"));
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    auto *bar = new QProgressBar(loading);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumSize(200, 4);
    loadingColumn->addWidget(bar, 0, Qt::AlignHCenter);
    auto *loadingText = new QLabel(detailPageText("common_loading"), loading);
    loadingText->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(loadingText);
    loadingColumn->addStretch(1);
    m_body->addWidget(loading);

    // No title yet: refresh() sets it from the controller's message just before this panel shows.
    m_notFound = new StateView(StateView::Kind::Empty);
    m_notFound->setObjectName(QStringLiteral("eleve_detail_not_found"));
    m_notFound->setAction(detailPageText("eleve_detail_back"), [this]() { m_controller.leave(); });
    m_body->addWidget(m_notFound);
    m_error = new StateView(StateView::Kind::Error, detailPageText("eleve_detail_error_loading"));
    m_error->setObjectName(QStringLiteral("eleve_detail_error"));
    m_error->setAction(detailPageText("eleve_detail_back"), [this]() { m_controller.leave(); });
    m_body->addWidget(m_error);

    connect(&m_controller, &EleveDetailController::detailsChanged, this, [this]() { refresh(); });
    connect(&m_controller, &EleveDetailController::blockingChanged, this, [this](bool on) { setBlocking(on); });
    // The accent colour is the theme's primary: a change redraws the page.
    ThemeTokenSource::follow(this, [this]() { refresh(); });
    // The signal tells only of changes, so a wait already running when the page opens is picked up
    // here.
    setBlocking(m_controller.isBlocking());
}

EleveDetailPage::~EleveDetailPage()
{
    // The overlay sits on the window, not in the page's layout, and would stay after the page had
    // gone. A null handle is accepted.
    EleveDetailProgressOverlay::close(m_progress);
}

EleveDetailPage::Panel EleveDetailPage::panel() const
{
    switch (m_body->currentIndex()) {
    case 1:
        return Panel::NotFound;
    case 2:
        return Panel::Failed;
    case 3:
        return Panel::Details;
    default:
        return Panel::Loading;
    }
}

bool EleveDetailPage::showsProgress() const
{
    return !m_progress.isNull();
}

// Null until the details are first built. Later it gives the selected tab of the last build even
// while another panel shows, because only buildDetails() clears m_tabs.
QWidget *EleveDetailPage::currentTab() const
{
    return m_tabs ? m_tabs->currentWidget() : nullptr;
}

void EleveDetailPage::refresh()
{
    switch (m_controller.detailsState()) {
    case EleveDetailController::DetailsState::Loading:
        m_body->setCurrentIndex(0);
        break;
    case EleveDetailController::DetailsState::NotFound:
        m_notFound->setTitle(m_controller.detailsMessage());
        m_body->setCurrentIndex(1);
        break;
    case EleveDetailController::DetailsState::Failed:
        m_error->setMessage(m_controller.detailsMessage());
        m_body->setCurrentIndex(2);
        break;
    case EleveDetailController::DetailsState::Loaded:
        // The old details panel is taken out before the new one is appended, so the new one is at
        // index 3 again. Removing the current page makes the stack move to another one, so the
        // index must be set again even on a plain redraw.
        buildDetails();
        m_body->setCurrentIndex(3);
        break;
    }
}

void EleveDetailPage::buildDetails()
{
    if (m_details) {
        m_body->removeWidget(m_details);
        // Deletion is deferred because the rebuild may be running inside a signal from one of
        // these widgets, which must still return.
        m_details->deleteLater();
        m_details = nullptr;
        // These all lived inside the old panel. m_actions needs the reset most: a read-only build
        // does not set it again.
        m_header = nullptr;
        m_actions = nullptr;
        m_tabBar = nullptr;
        m_tabs = nullptr;
    }
    const QVariantMap eleve = m_controller.details();
    const QColor accent = ThemeTokens::current().primary;
    const bool readOnly = m_controller.isReadOnlyViewer();
    m_details = new QWidget();
    m_details->setObjectName(QStringLiteral("eleve_detail_content"));
    auto *column = new QVBoxLayout(m_details);
    column->setContentsMargins(12, 12, 12, 0);
    column->setSpacing(12);
    // Place in the entrance sequence: header 0, actions 1, tabs 2. Without the actions the tabs
    // take 1, so no gap is left.
    int index = 0;

    m_header = new EleveDetailHeaderCard(eleve, accent, !readOnly);
    connect(m_header, &EleveDetailHeaderCard::backRequested, this, [this]() { m_controller.closePage(); });
    connect(m_header, &EleveDetailHeaderCard::photoTapped, this, [this]() { viewPhoto(); });
    connect(m_header, &EleveDetailHeaderCard::cameraTapped, this, [this]() { showPhotoOptions(); });
    column->addWidget(detailPageEntrance(m_header, index++, m_details));

    if (!readOnly) {
        m_actions = new EleveDetailQuickActions(m_controller.quickActions(), accent);
        connect(m_actions, &EleveDetailQuickActions::triggered, this,
                [this](EleveDetailRules::QuickAction action) { m_controller.runQuickAction(action); });
        column->addWidget(detailPageEntrance(m_actions, index++, m_details));
    }

    m_tabBar = new QTabBar();
    m_tabBar->setObjectName(QStringLiteral("eleve_detail_tabs"));
    // Three tabs of one width that share the bar; long labels are cut.
    m_tabBar->setExpanding(true);
    m_tabBar->setDrawBase(true);
    m_tabBar->setElideMode(Qt::ElideRight);
    m_tabBar->setUsesScrollButtons(false);
    m_tabBar->addTab(AppIcons::icon(QStringLiteral("user"), accent, 16), detailPageText("eleve_detail_tab_personal"));
    m_tabBar->addTab(AppIcons::icon(QStringLiteral("school"), accent, 16), detailPageText("eleve_detail_tab_academic"));
    m_tabBar->addTab(AppIcons::icon(QStringLiteral("users"), accent, 16), detailPageText("eleve_detail_tab_parent"));
    m_tabBar->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QTabBar::tab{min-width:60px;padding:8px 8px;color:{textSecondary};border:none;"
                       "border-bottom:2px solid transparent;}"
                       "QTabBar::tab:selected{color:%1;border-bottom:2px solid %1;font-weight:600;}")
            .arg(StyleSheetBuilder::css(accent))));
    column->addWidget(detailPageEntrance(m_tabBar, index, m_details));

    m_tabs = new QStackedWidget(m_details);
    m_tabs->setObjectName(QStringLiteral("eleve_detail_tab_views"));
    // Same order as the tabs above: the bar's index is used directly as the stack's index, so 0, 1
    // and 2 must mean the same in both.
    m_tabs->addWidget(EleveDetailInfoTabs::personalTab(eleve, accent));
    m_tabs->addWidget(new EleveDetailAcademicTab(m_controller, EleveDetailRules::listAt(eleve, QStringLiteral("inscriptions")),
                                                 accent));
    m_tabs->addWidget(EleveDetailInfoTabs::parentTab(EleveDetailRules::mapAt(eleve, QStringLiteral("utilisateur")), accent));
    column->addWidget(m_tabs, 1);
    // Connected only after the tabs are added: the first addTab() makes a new bar select tab 0 and
    // emit currentChanged(0), which would overwrite m_tabIndex. If tab 2 was open before a redraw,
    // m_tabIndex stays 2 and is restored below.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int tab) {
        m_tabIndex = tab;
        if (m_tabs)
            m_tabs->setCurrentIndex(tab);
    });
    m_tabBar->setCurrentIndex(m_tabIndex);
    // The bar emits nothing when it is already on this index, so the stack is set directly as
    // well.
    m_tabs->setCurrentIndex(m_tabIndex);
    m_body->addWidget(m_details);
}

// A repeated true keeps the overlay that is already open. If that overlay has been destroyed
// meanwhile, the guarded pointer is null and the next true opens a new one.
void EleveDetailPage::setBlocking(bool blocking)
{
    if (blocking && !m_progress)
        m_progress = EleveDetailProgressOverlay::open(this);
    else if (!blocking)
        EleveDetailProgressOverlay::close(m_progress);
}

// Offers view, gallery, camera and delete when the student has a photo, otherwise gallery and
// camera alone. The read-only test stands here too because the method is public and can be called
// without a tap in the header.
void EleveDetailPage::showPhotoOptions()
{
    if (m_controller.isReadOnlyViewer())
        return;
    const QVariantMap eleve = m_controller.details();
    const bool hasPhoto = EleveDetailRules::hasPhoto(eleve);
    const QPointer<EleveDetailPage> self(this);
    // Runs an entry's action after ms milliseconds, unless the page or its controller has gone.
    // The actions use self without a test of their own because this check comes right before them.
    // m_alive matters when the controller goes first: the m_controller reference would then
    // dangle.
    const auto later = [self](int ms, std::function<void()> action) {
        QTimer::singleShot(ms, self, [self, action]() {
            if (self && self->m_alive)
                action();
        });
    };
    QList<ActionSheet::Choice> choices;
    if (hasPhoto)
        choices.append({{detailPageText("eleve_detail_photo_view_full"), QStringLiteral("eye"), false},
                        [self, later]() { later(kPhotoViewDelayMs, [self]() { self->viewPhoto(); }); }});
    choices.append({{detailPageText("eleve_detail_photo_gallery"), QStringLiteral("image"), false}, [self, later]() {
                        later(kPhotoActionDelayMs, [self]() {
                            EleveDetailController &c = self->m_controller;
                            // The page has no work of its own when the pick ends, hence the empty
                            // continuation.
                            c.whenDone(c.pickPhoto(PhotoPickStep::Source::gallery), []() {});
                        });
                    }});
    choices.append({{detailPageText("eleve_detail_photo_camera"), QStringLiteral("camera"), false}, [self, later]() {
                        later(kPhotoActionDelayMs, [self]() {
                            EleveDetailController &c = self->m_controller;
                            c.whenDone(c.pickPhoto(PhotoPickStep::Source::camera), []() {});
                        });
                    }});
    if (hasPhoto)
        choices.append({{detailPageText("eleve_detail_photo_delete"), QStringLiteral("trash"), true}, [self, later]() {
                            later(kPhotoActionDelayMs, [self]() {
                                EleveDetailController &c = self->m_controller;
                                c.whenDone(c.deletePhoto(), []() {});
                            });
                        }});
    ActionSheet::openChoices(QString(), detailPageText("eleve_detail_cancel"), choices, this);
}

// Does nothing without a photo address. The name, address and accent are taken now, so a change of
// the details during the header lookup does not affect the viewer.
void EleveDetailPage::viewPhoto()
{
    const QVariantMap eleve = m_controller.details();
    const std::optional<QString> address = EleveDetailHeaderCard::photoAddressOf(eleve);
    if (!address)
        return;
    const QString name = EleveDetailRules::fullName(eleve);
    const QColor accent = ThemeTokens::current().primary;
    // The lambda captures nothing and takes its values by copy: the lambda object dies when
    // viewPhoto() returns, while the parameters live in the coroutine's frame until it ends.
    // Captures would dangle after the co_await.
    auto open = [](QPointer<EleveDetailPage> self, QString name, QString address, QColor accent) -> QCoro::Task<void> {
        const std::optional<HeaderMap> headers = co_await PersonPhotos::elevePhotoAuthHeaders();
        if (!self || !self->m_alive)
            co_return;
        // When no headers were found the viewer still opens, with an empty map.
        ElevePhotoViewer::open(name, headers.value_or(HeaderMap()), address, accent, self);
    };
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    open(QPointer<EleveDetailPage>(this), name, *address, accent);
}

} // namespace app
