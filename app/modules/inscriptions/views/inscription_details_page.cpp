/*
 * Shows one enrolment on a page whose whole body is swapped between a waiting text, a state view
 * (locked, not found, error) and the content: header, action buttons and four tabs. A fetched
 * result goes through showResult(), which stores its data in m_detail and has buildContent() build
 * the sections from it. The row and card helpers return null when there is nothing to show, so
 * missing values leave no gap. The coroutines check that the page still exists after waiting, and
 * a generation number drops answers overtaken by a newer load. A completed deletion closes the
 * page; an accepted edit loads it again.
 */
#include "app/modules/inscriptions/views/inscription_details_page.h"

#include "app/core/constants/inscription_list_metrics.h"
#include "app/core/constants/inscription_palette.h"
#include "app/modules/eleves/views/eleve_detail_progress_overlay.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/views/inscription_detail_formats.h"
#include "app/modules/inscriptions/views/inscription_list_rules.h"
#include "app/shell/kit/ui_port.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/auth_cached_eleve_photo.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/person_photos.h"
#include "app/widgets/staggered_animation_container.h"
#include "app/widgets/state_view.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

#include <chrono>

namespace app {

namespace {

using F = InscriptionDetailFormats;


// A missing key and a null value both give an empty text, which detailInfoRow() turns into no row
// at all.
QString detailText(const QVariantMap &map, const QString &key)
{
    return F::textOf(map.value(key));
}

// A labelled value; none when the value is empty.
QWidget *detailInfoRow(const QString &icon, const QString &label, const QString &value, const QColor &color,
                       QWidget *parent)
{
    // The null return is part of the contract: detailSectionCard() skips null rows, so callers can
    // list each possible row without testing its value first.
    if (value.isEmpty())
        return nullptr;
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("inscription_detail_row"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);
    auto *box = new QLabel(row);
    box->setFixedSize(30, 30);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(AppIcons::pixmap(icon, color, 16));
    box->setStyleSheet(InscriptionPalette::css(QStringLiteral("background: white; border: 1px solid {border}; border-radius: 8px;")));
    line->addWidget(box);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto *caption = new QLabel(label, row);
    caption->setStyleSheet(InscriptionPalette::css(QStringLiteral("color: {muted}; font-size: 11px;")));
    texts->addWidget(caption);
    auto *text = new QLabel(value, row);
    text->setObjectName(QStringLiteral("inscription_detail_value"));
    // Holds the label as it was passed in, which the section builders have already translated with
    // t().
    text->setProperty("labelKey", label);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
    texts->addWidget(text);
    line->addLayout(texts, 1);
    return row;
}

// A titled card of rows; none without rows.
QWidget *detailSectionCard(const QString &title, const QString &icon, const QColor &color, const QList<QWidget *> &rows,
                           QWidget *parent)
{
    // Null entries stand for rows without a value; they are dropped here so that the test below
    // sees only what would really be displayed.
    QList<QWidget *> kept;
    for (QWidget *row : rows)
        if (row)
            kept << row;
    // Callers must expect null here and test the card before adding it, unless at least one of
    // their rows is sure to have a value.
    if (kept.isEmpty())
        return nullptr;
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("inscription_detail_card"));
    card->setProperty("cardTitle", title);
    // The selector limits the border to the card itself; a style sheet without one would also
    // apply to the labels and frames inside it.
    card->setStyleSheet(InscriptionPalette::css(QStringLiteral("#inscription_detail_card { background: white; border: 1px solid {border};"
                                       " border-radius: 12px; }")));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto *strip = new QFrame(card);
    QColor tint = color;
    // Replaces any alpha the colour came with, so the strip has the same faint tint for an opaque
    // and a translucent section colour.
    tint.setAlphaF(0.08);
    strip->setStyleSheet(QStringLiteral("background: %1; border-top-left-radius: 12px; border-top-right-radius: 12px;")
                             .arg(tint.name(QColor::HexArgb)));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(12, 8, 12, 8);
    auto *iconLabel = new QLabel(strip);
    iconLabel->setPixmap(AppIcons::pixmap(icon, color, 18));
    stripRow->addWidget(iconLabel);
    auto *titleLabel = new QLabel(title, strip);
    titleLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(color.name()));
    stripRow->addWidget(titleLabel, 1);
    column->addWidget(strip);
    auto *rowsBox = new QWidget(card);
    auto *rowsColumn = new QVBoxLayout(rowsBox);
    rowsColumn->setContentsMargins(12, 4, 12, 0);
    // The rows were created under the section's box, before this card existed; here they move
    // under the card's own box and are owned by it from then on.
    for (QWidget *row : kept) {
        row->setParent(rowsBox);
        rowsColumn->addWidget(row);
    }
    column->addWidget(rowsBox);
    return card;
}

QLabel *detailChip(const QString &icon, const QString &text, const QColor &background, const QColor &foreground,
                   QWidget *parent)
{
    Q_UNUSED(icon);
    auto *chip = new QLabel(text, parent);
    chip->setObjectName(QStringLiteral("inscription_detail_chip"));
    // The background is written with its alpha, because callers pass translucent fills such as the
    // theme at 0.10 and a plain name() would make them opaque. The text colour is written without
    // alpha.
    chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 3px 10px;"
                                       " font-size: 12px; font-weight: 600;")
                            .arg(background.name(QColor::HexArgb), foreground.name()));
    return chip;
}

} // namespace

// Keeps the controller both as a reference, for the calls, and as a guarded pointer, which turns
// null if the controller is destroyed while a coroutine of the page is waiting.
InscriptionDetailsPage::InscriptionDetailsPage(InscriptionApiController &controller, QString uuid, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_controllerGuard(&controller)
    , m_uuid(std::move(uuid))
{
    setObjectName(QStringLiteral("inscription_details_page"));
    // An explicit minimum replaces the one the layout would compute from its contents, so the page
    // can be made narrower than its widest child would ask for.
    setMinimumSize(1, 1);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(12);
    // Must come before load(): the coroutine runs at once up to its first real suspension, and a
    // waiting body built afterwards could replace a result already on display.
    showWaiting();
    QCoro::connect(load(), this, []() {});
}

// A page destroyed during a deletion or an edit can still have its progress overlay open. The
// coroutines return without touching any member once the page is gone, so closing the overlay
// falls to the destructor.
InscriptionDetailsPage::~InscriptionDetailsPage()
{
    EleveDetailProgressOverlay::close(m_progress);
}

// Gives the page a fresh, empty body. Each switch of state goes through here first, then fills
// m_body with a layout of its own.
void InscriptionDetailsPage::clearBody()
{
    if (m_body) {
        m_column->removeWidget(m_body);
        // deleteLater() keeps the old body alive until the event loop runs again, so a call that
        // started in one of its widgets can still return. Hiding it keeps it from being seen
        // beside the new body in the meantime.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    m_column->addWidget(m_body, 1);
    // These widgets belonged to the old body. The null values matter beyond tidiness:
    // refreshQuickActions() can be called by a resize or a change of rights in any state, and
    // tells from m_actions whether there are buttons to update.
    m_waiting = nullptr;
    m_stateView = nullptr;
    m_tabBar = nullptr;
    m_tabs = nullptr;
    m_name = nullptr;
    m_initial = nullptr;
    m_chips = nullptr;
    m_actions = nullptr;
    m_actionsWrapper = nullptr;
    m_edit = nullptr;
    m_delete = nullptr;
}

// Unlike the final states, waiting does not emit settled(); that signal is left to showState() and
// to the content branch of showResult().
void InscriptionDetailsPage::showWaiting()
{
    m_state = State::Waiting;
    clearBody();
    auto *column = new QVBoxLayout(m_body);
    column->addStretch(1);
    m_waiting = new QLabel(t("common_loading"), m_body);
    m_waiting->setObjectName(QStringLiteral("inscription_details_waiting"));
    m_waiting->setAlignment(Qt::AlignCenter);
    m_waiting->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(InscriptionListRules::themeColor().name()));
    column->addWidget(m_waiting);
    column->addStretch(1);
}

QCoro::Task<void> InscriptionDetailsPage::load()
{
    // Each load takes a new number and compares it when the answer arrives. If this load holds 1
    // and the reload after an edit has raised the counter to 2, the answer to 1 is dropped and
    // cannot overwrite the newer one.
    const quint64 generation = ++m_generation;
    // The page can be destroyed while the coroutine waits. This guarded pointer lives in the
    // coroutine itself, so it can still be tested when the members cannot.
    QPointer<InscriptionDetailsPage> self(this);
    // The view right first: its flags are read at the controller's start,
    // so they are read again before anything is asked.
    if (!m_controller.canAfficherInscription()) {
        co_await m_controller.refreshInscriptionPermissions();
        // The order counts: self is tested first, since the controller guard and the generation
        // are members and may be read only while the page exists.
        if (!self || !m_controllerGuard || generation != m_generation)
            co_return;
    }
    // The right is checked again after the refresh. A refusal ends in the locked state without
    // asking for the details.
    if (!m_controller.ensureAfficherInscription()) {
        showState(State::Locked, t("common_no_permission"), QString());
        co_return;
    }
    QVariantMap result = co_await m_controller.getInscriptionDetails(m_uuid);
    if (!self || generation != m_generation)
        co_return;
    showResult(result, QString());
}

// Chooses the final state of a load: no result gives the error state, a result without success
// gives not found, and the rest is built as content. Both load() and the reload after an edit end
// here.
void InscriptionDetailsPage::showResult(const std::optional<QVariantMap> &result, const QString &failure)
{
    if (!result) {
        showState(State::Error, t("inscription_details_error_loading"),
                  failure.isEmpty() ? t("inscription_details_data_unavailable") : failure);
        return;
    }
    // A missing "success" key reads as false, so a reply without it is treated as not found. The
    // reply's own message is preferred to the default title.
    if (!result->value(QStringLiteral("success")).toBool()) {
        const QString message = F::textOf(result->value(QStringLiteral("message")));
        showState(State::NotFound, message.isEmpty() ? t("inscription_details_not_found") : message, QString());
        return;
    }
    // Data that is missing or not a map leaves m_detail empty, and the content is still built: the
    // header then shows "—" with the initial "E", and the fees tab says that the data is
    // unavailable.
    m_detail = F::mapAt(*result, QStringLiteral("data"));
    const QString name = F::displayName(F::mapAt(m_detail, QStringLiteral("eleve")));
    // The last name that was not empty is kept for the question in confirmDelete(). A later result
    // without a name does not erase it, and an unchanged name is not stored again.
    if (!name.isEmpty() && name != m_rememberedName.value_or(QString())) {
        QPointer<InscriptionDetailsPage> self(this);
        // The name is stored on the next turn of the event loop, after this result has been
        // displayed, so code that runs before then still reads the previous one.
        QTimer::singleShot(0, this, [self, name]() {
            if (self)
                self->m_rememberedName = name;
        });
    }
    m_state = State::Content;
    buildContent();
    Q_EMIT settled();
}

// Shared end for the states without content. The caller chooses the state and the texts; the only
// action offered is to go back, which closes the page with an empty result.
void InscriptionDetailsPage::showState(State state, const QString &title, const QString &detail)
{
    m_state = state;
    clearBody();
    auto *column = new QVBoxLayout(m_body);
    // Any state other than locked and not found takes the error look, so a new state passed here
    // needs its own branch if it should look different.
    const StateView::Kind kind = state == State::Locked ? StateView::Kind::Locked
                                 : state == State::NotFound ? StateView::Kind::Empty
                                                            : StateView::Kind::Error;
    m_stateView = new StateView(kind, title, detail, m_body);
    m_stateView->setObjectName(QStringLiteral("inscription_details_state"));
    m_stateView->setAction(t("inscription_details_back"), [this]() { closePage(QVariant()); });
    column->addWidget(new StaggeredAnimationContainer(m_stateView, {0, 100, 600}, m_body), 1);
    Q_EMIT settled();
}

// The single way out of the page. The result tells the opener what happened: true after a
// deletion, an invalid value when the user just goes back.
void InscriptionDetailsPage::closePage(const QVariant &result)
{
    // Emitted before back(), so listeners get the result while the page is still there. Callers do
    // nothing with the page after this method, since going back may lead to its destruction.
    Q_EMIT closing(result);
    UiPort::current().back(result);
}

// Builds the whole content from m_detail, top to bottom. It runs again after an accepted edit, so
// whatever must survive a rebuild, such as the selected tab, is kept in a member and not in the
// widgets.
void InscriptionDetailsPage::buildContent()
{
    clearBody();
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QVariantMap eleve = F::mapAt(m_detail, QStringLiteral("eleve"));
    const StaggeredAnimationContainer::Options step{0, 100, 600};
    column->addWidget(new StaggeredAnimationContainer(buildHeaderCard(eleve), step, m_body));
    m_actions = buildQuickActions();
    m_actionsWrapper = new StaggeredAnimationContainer(m_actions, {1, 100, 600}, m_body);
    column->addWidget(m_actionsWrapper);
    // Runs after m_actions and its wrapper are both set: it returns early without the first, and
    // would leave the second visible around a hidden card if it did not know it yet.
    refreshQuickActions();

    const QColor theme = InscriptionListRules::themeColor();
    m_tabBar = new QTabBar(m_body);
    m_tabBar->setObjectName(QStringLiteral("inscription_details_tabs"));
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(true);
    m_tabBar->setDrawBase(false);
    m_tabBar->addTab(AppIcons::icon(QStringLiteral("user"), theme, 18), t("eleve_detail_tab_personal"));
    m_tabBar->addTab(AppIcons::icon(QStringLiteral("school"), theme, 18), t("eleve_detail_tab_academic"));
    m_tabBar->addTab(AppIcons::icon(QStringLiteral("users"), theme, 18), t("eleve_detail_tab_parent"));
    m_tabBar->addTab(AppIcons::icon(QStringLiteral("wallet"), theme, 18), t("inscription_details_tuition_fees"));
    m_tabBar->setStyleSheet(InscriptionPalette::css(QStringLiteral("QTabBar::tab { height: 56px; padding: 0 14px; color: {muted}; }"
                                           "QTabBar::tab:selected { color: %1; border-bottom: 2px solid %1; }")
                                .arg(theme.name())));
    column->addWidget(new StaggeredAnimationContainer(m_tabBar, {2, 100, 600}, m_body));

    m_tabs = new QStackedWidget(m_body);
    m_tabs->setObjectName(QStringLiteral("inscription_details_tab_views"));
    // The pages follow the order of the tabs above, because the tab's index is used directly as
    // the page's index. A tab added or moved in one list must be changed in the other.
    m_tabs->addWidget(buildScrollTab(buildPersonalSection(eleve)));
    m_tabs->addWidget(buildScrollTab(buildAcademicSection()));
    m_tabs->addWidget(buildScrollTab(buildParentSection(F::mapAt(m_detail, QStringLiteral("parent")))));
    m_tabs->addWidget(buildScrollTab(buildFeesSection()));
    column->addWidget(m_tabs, 1);
    // Connected after the tabs are added. The first addTab() makes tab 0 current and emits this
    // signal, which would otherwise reset m_selectedTab and lose the user's tab on each rebuild.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        m_selectedTab = index;
        m_tabs->setCurrentIndex(index);
    });
    m_tabBar->setCurrentIndex(m_selectedTab);
    // The bar emits nothing when the index is already current, as with tab 0 after a rebuild, so
    // the stack is set directly and does not depend on the signal.
    m_tabs->setCurrentIndex(m_selectedTab);
}

// Builds the coloured band, the back button, the avatar, the name and the chips. The student's map
// is passed in, while the class and year chips are read from m_detail.
QWidget *InscriptionDetailsPage::buildHeaderCard(const QVariantMap &eleve)
{
    const QColor theme = InscriptionListRules::themeColor();
    auto *card = new QFrame(m_body);
    card->setObjectName(QStringLiteral("inscription_details_header"));
    card->setStyleSheet(InscriptionPalette::css(QStringLiteral("#inscription_details_header { background: white; border-radius: 16px;"
                                       " border: 1px solid {line}; }")));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 12);
    auto *band = new QFrame(card);
    band->setFixedHeight(6);
    QColor faded = theme;
    faded.setAlphaF(0.65);
    band->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2);"
                                       " border-top-left-radius: 16px; border-top-right-radius: 16px;")
                            .arg(theme.name(), faded.name(QColor::HexArgb)));
    column->addWidget(band);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(12, 8, 12, 0);
    row->setSpacing(12);
    auto *back = new QPushButton(card);
    back->setObjectName(QStringLiteral("inscription_details_back"));
    back->setFixedSize(36, 36);
    back->setIcon(AppIcons::icon(QStringLiteral("arrow-left"), InscriptionPalette::slate(), 18));
    back->setStyleSheet(InscriptionPalette::css(QStringLiteral("background: {fill}; border: none; border-radius: 8px;")));
    connect(back, &QPushButton::clicked, this, [this]() { closePage(QVariant()); });
    row->addWidget(back, 0, Qt::AlignTop);

    // The avatar has no layout: the initial and the photo are placed by hand so that they can
    // overlap, with the photo on top because it is created last.
    auto *avatar = new QWidget(card);
    avatar->setFixedSize(72, 72);
    QColor tint = theme;
    tint.setAlphaF(0.12);
    m_initial = new QLabel(F::headerInitial(eleve), avatar);
    m_initial->setObjectName(QStringLiteral("inscription_details_initial"));
    m_initial->setGeometry(0, 0, 72, 72);
    m_initial->setAlignment(Qt::AlignCenter);
    m_initial->setStyleSheet(QStringLiteral("background: %1; color: %2; border: 3px solid white; border-radius: 36px;"
                                            " font-size: 26px; font-weight: 800;")
                                 .arg(tint.name(QColor::HexArgb), theme.name()));
    const QString eleveId = detailText(eleve, QStringLiteral("id"));
    const QString photo = detailText(eleve, QStringLiteral("photo"));
    // Without an address for the photo no picture is created, and the initial underneath stays
    // visible.
    if (const std::optional<QString> url = PersonPhotos::authenticatedElevePhotoImageUrl(eleveId, photo)) {
        // The id and the photo's value are joined, for instance "12_a.jpg", so a student whose
        // photo value changes gets a different text here.
        auto *picture = new AuthCachedElevePhoto(*url, QSize(66, 66), nullptr, nullptr,
                                                 eleveId + QLatin1Char('_') + photo, avatar);
        picture->setObjectName(QStringLiteral("inscription_details_photo"));
        // Centres the photo on the initial: (72 - 66) / 2 = 3, which is also the width of the
        // white border, so the border stays visible as a ring around it.
        picture->move(3, 3);
        // The photo widget is square; the elliptic region of equal sides cuts it to a circle,
        // matching the 36 px radius of the initial below.
        picture->setMask(QRegion(0, 0, 66, 66, QRegion::Ellipse));
    }
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(8);
    const QString name = F::displayName(eleve);
    // An empty name gives a dash, so the header keeps its line of text.
    m_name = new QLabel(name.isEmpty() ? QStringLiteral("—") : name.toUpper(), card);
    m_name->setObjectName(QStringLiteral("inscription_details_name"));
    m_name->setWordWrap(true);
    m_name->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 800;"));
    texts->addWidget(m_name);
    m_chips = new QWidget(card);
    m_chips->setObjectName(QStringLiteral("inscription_details_chips"));
    auto *flow = new FlowLayout(m_chips, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // This chip does not depend on the data; the ones for the number, the class and the year are
    // added below only when they have a text.
    flow->addWidget(detailChip(QStringLiteral("check"), t("eleve_view_inscrit"), InscriptionPalette::greenSoft(),
                               InscriptionPalette::greenDark(), m_chips));
    const QString matricule = detailText(eleve, QStringLiteral("matricule"));
    if (!matricule.isEmpty())
        flow->addWidget(detailChip(QStringLiteral("hash"), matricule, InscriptionPalette::orangeSoft(), InscriptionPalette::orange(),
                                   m_chips));
    const QString classLabel = F::classChipLabel(m_detail);
    if (!classLabel.isEmpty()) {
        QColor fill = theme;
        fill.setAlphaF(0.10);
        flow->addWidget(detailChip(QStringLiteral("school"), classLabel, fill, theme, m_chips));
    }
    const QString year = detailText(F::mapAt(m_detail, QStringLiteral("annee")), QStringLiteral("nom"));
    if (!year.isEmpty())
        flow->addWidget(detailChip(QStringLiteral("calendar"), year, InscriptionPalette::fill(), InscriptionPalette::slate(),
                                   m_chips));
    texts->addWidget(m_chips);
    row->addLayout(texts, 1);
    column->addLayout(row);
    return card;
}

// Creates both buttons whatever the rights are; refreshQuickActions() then decides what is
// visible. A right granted or withdrawn while the page is open therefore needs no rebuild.
QWidget *InscriptionDetailsPage::buildQuickActions()
{
    auto *card = new QFrame(m_body);
    card->setObjectName(QStringLiteral("inscription_details_actions"));
    card->setStyleSheet(InscriptionPalette::css(QStringLiteral("#inscription_details_actions { background: white; border-radius: 12px;"
                                       " border: 1px solid {line}; }")));
    // refreshQuickActions() casts this layout to QBoxLayout and switches its direction, so another
    // kind of layout here would break that cast.
    auto *layout = new QBoxLayout(QBoxLayout::LeftToRight, card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    const QColor theme = InscriptionListRules::themeColor();
    m_edit = new QPushButton(AppIcons::icon(QStringLiteral("edit"), Qt::white, 16), t("inscription_edit_action"), card);
    m_edit->setObjectName(QStringLiteral("inscription_details_edit"));
    m_edit->setMinimumHeight(40);
    m_edit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                         " font-weight: 600; }")
                              .arg(theme.name()));
    m_delete = new QPushButton(AppIcons::icon(QStringLiteral("trash"), InscriptionPalette::redDark(), 16),
                               t("inscription_delete_action"), card);
    m_delete->setObjectName(QStringLiteral("inscription_details_delete"));
    m_delete->setMinimumHeight(40);
    m_delete->setStyleSheet(InscriptionPalette::css(QStringLiteral("QPushButton { background: white; color: {red-dark}; border: 1px solid {red-border};"
                                           " border-radius: 10px; font-weight: 600; }")));
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_delete, 1);
    // The click starts a coroutine and returns at once; the page stays responsive while the
    // dialogs and requests are pending.
    connect(m_edit, &QPushButton::clicked, this, [this]() { QCoro::connect(openEdit(), this, []() {}); });
    connect(m_delete, &QPushButton::clicked, this, [this]() { QCoro::connect(confirmDelete(), this, []() {}); });
    // The card is the context of both connections, so they disappear with it. With the page as
    // context, each rebuild would add another pair on the controller, which outlives the card.
    connect(&m_controller, &InscriptionApiController::canModifierInscriptionChanged, card,
            [this]() { refreshQuickActions(); });
    connect(&m_controller, &InscriptionApiController::canSupprimerInscriptionChanged, card,
            [this]() { refreshQuickActions(); });
    return card;
}

// Brings the buttons in line with the current rights and the available width. It is called once
// the content is built, on each resize and when one of the two rights changes.
void InscriptionDetailsPage::refreshQuickActions()
{
    // In the waiting state and the state views there are no buttons, and m_edit and m_delete are
    // null as well.
    if (!m_actions)
        return;
    const bool canEdit = m_controller.canModifierInscription();
    const bool canDelete = m_controller.canSupprimerInscription();
    m_edit->setVisible(canEdit);
    m_delete->setVisible(canDelete);
    // With neither right the card would be an empty frame. The wrapper is hidden too, since it is
    // the wrapper that sits in the column and would keep its place there.
    m_actions->setVisible(canEdit || canDelete);
    if (m_actionsWrapper)
        m_actionsWrapper->setVisible(canEdit || canDelete);
    auto *layout = static_cast<QBoxLayout *>(m_actions->layout());
    // The card's own margins take 12 + 12 = 24. Before the card has a width, the page's is used,
    // less its 16 + 16 margins as well, hence 56. For a page 400 wide both ways agree: the card is
    // 368 and 368 - 24 = 344, and 400 - 56 = 344.
    const int available = m_actions->width() > 0 ? m_actions->width() - 24 : width() - 56;
    layout->setDirection(InscriptionListMetrics::actionsInOneRow(available) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout->setSpacing(InscriptionListMetrics::actionsInOneRow(available) ? 10 : 8);
}

// A resize can arrive in any state, including before the first result; the test on m_actions makes
// the call harmless then.
void InscriptionDetailsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshQuickActions();
}

// Puts a section in a vertical scroll area and takes over its ownership. A null section is
// accepted and gives an empty tab.
QWidget *InscriptionDetailsPage::buildScrollTab(QWidget *content)
{
    auto *scroll = new QScrollArea(m_body);
    // The holder follows the width of the viewport, which makes long values wrap. This matters
    // because the horizontal bar is switched off and wider content could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget(scroll);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    if (content) {
        content->setParent(holder);
        column->addWidget(content);
    }
    // Takes up the spare height, so a short section stays at the top instead of being spread over
    // the tab.
    column->addStretch(1);
    scroll->setWidget(holder);
    return scroll;
}

// Lists the student's fields in a single card. Apart from the name, a field without a value leaves
// no row.
QWidget *InscriptionDetailsPage::buildPersonalSection(const QVariantMap &eleve)
{
    const QColor theme = InscriptionListRules::themeColor();
    QWidget *box = new QWidget(m_body);
    const auto row = [&](const QString &icon, const char *key, const QString &value) {
        return detailInfoRow(icon, t(key), value, theme, box);
    };
    // The name row is always there, untrimmed (a single space for none).
    const QString fullName = detailText(eleve, QStringLiteral("prenom")) + QLatin1Char(' ')
                             + detailText(eleve, QStringLiteral("nom"));
    const QVariant birth = eleve.value(QStringLiteral("date_naissance"));
    QList<QWidget *> rows{
        row(QStringLiteral("user"), "inscription_details_name", fullName),
        row(QStringLiteral("hash"), "inscription_details_matricule", detailText(eleve, QStringLiteral("matricule"))),
        row(QStringLiteral("user"), "inscription_details_gender", detailText(eleve, QStringLiteral("genre"))),
        row(QStringLiteral("calendar"), "inscription_details_birthdate",
            birth.isNull() || !birth.isValid() ? QString() : F::formatDate(birth.toString())),
        row(QStringLiteral("map-pin"), "inscription_details_birthplace",
            detailText(eleve, QStringLiteral("lieu_naissance"))),
        row(QStringLiteral("phone"), "inscription_details_phone", detailText(eleve, QStringLiteral("telephone"))),
        row(QStringLiteral("phone"), "inscription_details_phone_contact", detailText(eleve, QStringLiteral("telephone2"))),
        row(QStringLiteral("mail"), "inscription_details_email", detailText(eleve, QStringLiteral("email"))),
        row(QStringLiteral("map-pin"), "inscription_details_address", detailText(eleve, QStringLiteral("adresse")))};
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    if (QWidget *card = detailSectionCard(t("inscription_details_personal_info"), QStringLiteral("user"), theme, rows, box))
        column->addWidget(card);
    return box;
}

// Builds two cards, one for the schooling and one for the enrolment record. Each is left out when
// none of its rows has a value, so the tab can show one, both or neither.
QWidget *InscriptionDetailsPage::buildAcademicSection()
{
    const QColor theme = InscriptionListRules::themeColor();
    QWidget *box = new QWidget(m_body);
    const QVariantMap classe = F::mapAt(m_detail, QStringLiteral("classe"));
    const QVariantMap groupe = F::mapAt(m_detail, QStringLiteral("groupe"));
    const QVariantMap annee = F::mapAt(m_detail, QStringLiteral("annee"));
    const auto row = [&](const QString &icon, const char *key, const QString &value) {
        return detailInfoRow(icon, t(key), value, theme, box);
    };
    // Same rule as for the birth date: a null timestamp gives an empty text, and so no row,
    // instead of "-". "2024-09-05T08:07:00Z" gives "05/09/2024 à 08:07".
    const auto dateTimeOf = [this](const QString &key) {
        const QVariant value = m_detail.value(key);
        return value.isNull() || !value.isValid() ? QString() : F::formatDateTime(value.toString());
    };
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The cycle is read from the class, while the section and the option come from the enrolment
    // itself.
    if (QWidget *card = detailSectionCard(
            t("inscription_details_academic_info"), QStringLiteral("school"), theme,
            {row(QStringLiteral("school"), "inscription_details_classe", detailText(classe, QStringLiteral("nom"))),
             row(QStringLiteral("layers"), "inscription_details_cycle", detailText(classe, QStringLiteral("cycle"))),
             row(QStringLiteral("users"), "inscription_details_groupe", detailText(groupe, QStringLiteral("nom"))),
             row(QStringLiteral("layers"), "inscription_details_section", detailText(m_detail, QStringLiteral("section"))),
             row(QStringLiteral("tag"), "inscription_details_option", detailText(m_detail, QStringLiteral("option"))),
             row(QStringLiteral("calendar"), "inscription_details_school_year", detailText(annee, QStringLiteral("nom")))},
            box))
        column->addWidget(card);
    QColor muted = theme;
    muted.setAlphaF(0.85);
    if (QWidget *card = detailSectionCard(
            t("inscription_details_inscription_info"), QStringLiteral("info"), muted,
            {row(QStringLiteral("hash"), "inscription_details_uuid", detailText(m_detail, QStringLiteral("uuid"))),
             row(QStringLiteral("calendar"), "inscription_details_inscription_date", dateTimeOf(QStringLiteral("created_at"))),
             row(QStringLiteral("clock"), "inscription_details_last_modification", dateTimeOf(QStringLiteral("updated_at")))},
            box))
        column->addWidget(card);
    return box;
}

// Details without a parent arrive here as an empty map: no row has a value, the card is left out
// and the tab stays empty.
QWidget *InscriptionDetailsPage::buildParentSection(const QVariantMap &parent)
{
    QColor color = InscriptionListRules::themeColor();
    color.setAlphaF(0.9);
    QWidget *box = new QWidget(m_body);
    const auto row = [&](const QString &icon, const char *key, const QString &value) {
        return detailInfoRow(icon, t(key), value, color, box);
    };
    QList<QWidget *> rows;
    // displayName() trims, so names that are null or blank give no row. This differs from the
    // personal section, where the untrimmed name keeps its row even when it is a single space.
    if (parent.contains(QStringLiteral("prenom")) || parent.contains(QStringLiteral("nom")))
        rows << row(QStringLiteral("user"), "inscription_details_full_name", F::displayName(parent));
    rows << row(QStringLiteral("phone"), "inscription_details_phone", detailText(parent, QStringLiteral("telephone")))
         << row(QStringLiteral("mail"), "inscription_details_email", detailText(parent, QStringLiteral("email")))
         << row(QStringLiteral("map-pin"), "inscription_details_address", detailText(parent, QStringLiteral("adresse")))
         << row(QStringLiteral("briefcase"), "inscription_details_profession",
                detailText(parent, QStringLiteral("profession")));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    if (QWidget *card = detailSectionCard(t("inscription_details_parent_info"), QStringLiteral("users"), color, rows, box))
        column->addWidget(card);
    return box;
}

// Shows the tuition summary, then the payments, then the months. The last two appear only when
// their list has entries.
QWidget *InscriptionDetailsPage::buildFeesSection()
{
    QWidget *box = new QWidget(m_body);
    box->setObjectName(QStringLiteral("inscription_details_fees"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QVariant tuition = m_detail.value(QStringLiteral("scolarite"));
    const auto row = [&](const QString &icon, const char *key, const QString &value) {
        return detailInfoRow(icon, t(key), value, InscriptionPalette::green(), box);
    };
    // Without a tuition map there are no amounts to show. The tab then gives one status line,
    // since formatting the missing values would display "0 FGN" as if nothing were due.
    if (tuition.typeId() != QMetaType::QVariantMap) {
        column->addWidget(detailSectionCard(t("inscription_details_tuition_fees"), QStringLiteral("wallet"),
                                            InscriptionPalette::green(),
                                            {row(QStringLiteral("info"), "inscription_details_status",
                                                 t("inscription_details_data_unavailable"))},
                                            box));
        return box;
    }
    const QVariantMap s = tuition.toMap();
    // The card is added without a null test: formatCurrency() gives "0 FGN" even for a missing
    // amount, so the four amount rows always exist. The text rows after them are still dropped
    // when empty.
    column->addWidget(detailSectionCard(
        t("inscription_details_tuition_fees"), QStringLiteral("wallet"), InscriptionPalette::green(),
        {row(QStringLiteral("wallet"), "inscription_details_total_amount",
             F::formatCurrency(s.value(QStringLiteral("montant_total")))),
         row(QStringLiteral("tag"), "inscription_details_reduction", F::formatCurrency(s.value(QStringLiteral("reduction")))),
         row(QStringLiteral("check"), "inscription_details_amount_paid",
             F::formatCurrency(s.value(QStringLiteral("montant_payer")))),
         row(QStringLiteral("clock"), "inscription_details_remaining_amount",
             F::formatCurrency(s.value(QStringLiteral("montant_restant")))),
         row(QStringLiteral("list"), "inscription_details_payment_method", detailText(s, QStringLiteral("modalite_paiement"))),
         row(QStringLiteral("list"), "inscription_details_payment_type", detailText(s, QStringLiteral("type_paiement"))),
         row(QStringLiteral("info"), "inscription_details_status", detailText(s, QStringLiteral("status"))),
         row(QStringLiteral("notes"), "inscription_details_receipt", detailText(s, QStringLiteral("recu")))},
        box));

    const QVariantList payments = F::listAt(s, QStringLiteral("paiements"));
    if (!payments.isEmpty()) {
        auto *heading = new QLabel(t("inscription_details_payment_history"), box);
        heading->setObjectName(QStringLiteral("inscription_details_payments_heading"));
        heading->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
        column->addWidget(heading);
        for (const QVariant &entry : payments) {
            // An entry that is not a map reads as an empty one and still gets its tile, showing
            // just "0 FGN".
            const QVariantMap p = entry.toMap();
            auto *tile = new QFrame(box);
            tile->setObjectName(QStringLiteral("inscription_details_payment"));
            tile->setStyleSheet(InscriptionPalette::css(QStringLiteral("#inscription_details_payment { background: white; border: 1px solid"
                                               " {border}; border-radius: 10px; }")));
            auto *line = new QHBoxLayout(tile);
            line->setContentsMargins(12, 8, 12, 8);
            auto *texts = new QVBoxLayout();
            auto *amount = new QLabel(F::formatCurrency(p.value(QStringLiteral("montant"))), tile);
            amount->setObjectName(QStringLiteral("inscription_details_payment_amount"));
            amount->setStyleSheet(QStringLiteral("font-weight: 700;"));
            texts->addWidget(amount);
            const QString modalite = detailText(p, QStringLiteral("modalite"));
            if (!modalite.isEmpty())
                texts->addWidget(new QLabel(t("inscription_details_modality") + QLatin1Char(' ') + modalite, tile));
            const QVariant date = p.value(QStringLiteral("date_paiement"));
            // A null date is left out, while a present but empty one is displayed as "-" by
            // formatDate().
            if (date.isValid() && !date.isNull())
                texts->addWidget(new QLabel(t("inscription_details_date") + QLatin1Char(' ') + F::formatDate(date.toString()),
                                            tile));
            line->addLayout(texts, 1);
            const QString recu = detailText(p, QStringLiteral("recu"));
            if (!recu.isEmpty()) {
                const QColor theme = InscriptionListRules::themeColor();
                QColor fill = theme;
                fill.setAlphaF(0.1);
                line->addWidget(detailChip(QStringLiteral("notes"),
                                           t("inscription_details_receipt_label") + QLatin1Char(' ') + recu, fill, theme,
                                           tile));
            }
            column->addWidget(tile);
        }
    }

    const QVariantList months = F::listAt(s, QStringLiteral("mois"));
    if (!months.isEmpty()) {
        auto *heading = new QLabel(t("inscription_details_school_months"), box);
        heading->setObjectName(QStringLiteral("inscription_details_months_heading"));
        heading->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
        column->addWidget(heading);
        auto *chips = new QWidget(box);
        chips->setObjectName(QStringLiteral("inscription_details_months"));
        auto *flow = new FlowLayout(chips, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QVariant &entry : months) {
            const QVariantMap m = entry.toMap();
            // A status other than "payé" or "paye", a missing one included, counts as unpaid and
            // gets the orange chip with "…".
            const bool paid = F::isMonthPaid(m.value(QStringLiteral("status")));
            QString text = detailText(m, QStringLiteral("mois"));
            const std::optional<double> amount = F::readAmount(m.value(QStringLiteral("montant")));
            // Avoids "(0 FGN)" after a month whose amount is zero, missing or unreadable. A paid
            // "Octobre" with "15 000" gives "✓ Octobre (15000 FGN)"; without an amount it is just
            // "✓ Octobre".
            if (amount && *amount > 0)
                text += QStringLiteral(" (") + F::formatCurrency(m.value(QStringLiteral("montant"))) + QLatin1Char(')');
            auto *chip = new QLabel((paid ? QStringLiteral("✓ ") : QStringLiteral("… ")) + text, chips);
            chip->setObjectName(QStringLiteral("inscription_details_month"));
            // Exposes the state on the widget itself, so it can be read without looking at the
            // text or the colours.
            chip->setProperty("paid", paid);
            chip->setStyleSheet(InscriptionPalette::css(paid ? QStringLiteral("background: {green-soft}; color: {green-dark}; border-radius: 10px;"
                                                      " padding: 4px 10px; font-weight: 600;")
                                     : QStringLiteral("background: {orange-soft}; color: {orange-dark}; border-radius: 10px;"
                                                      " padding: 4px 10px; font-weight: 600;")));
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }
    return box;
}

// Checks the right and the id, asks for confirmation, then deletes under a progress overlay. The
// page closes only on success; after a failure it stays as it was.
QCoro::Task<void> InscriptionDetailsPage::confirmDelete()
{
    QPointer<InscriptionDetailsPage> self(this);
    if (!m_controller.ensureSupprimerInscription())
        co_return;
    // Read before the question is asked, so the user is not made to confirm a deletion that has no
    // id to act on. The local copy also stays valid through the waits below.
    const std::optional<qint64> id = F::enrolmentId(m_detail);
    if (!id) {
        UiPort::current().notify(t("inscription_delete_error"), QStringLiteral("Erreur"), WriteOutcome::Tone::Error);
        co_return;
    }
    QString name = F::displayName(F::mapAt(m_detail, QStringLiteral("eleve")));
    // The question needs a name in any case: the details' own, else the last one remembered, else
    // a generic wording.
    if (name.isEmpty())
        name = m_rememberedName.value_or(QStringLiteral("cette inscription"));
    const QString body = AppTranslations::trParams(QStringLiteral("inscription_delete_confirm_body"),
                                                   {{QStringLiteral("name"), name}})
                         + QStringLiteral("\n\n") + t("inscription_delete_confirm_cascade_hint");
    const bool yes = co_await UiPort::current().confirm(t("inscription_delete_confirm_title"), body, t("common_delete"),
                                                        t("common_cancel"));
    // The answer can come long after the question. self is tested before the controller guard,
    // which is a member of the page.
    if (!yes || !self || !m_controllerGuard)
        co_return;
    m_progress = EleveDetailProgressOverlay::open(this);
    const bool deleted = co_await m_controller.deleteInscription(*id);
    // If the page is gone its destructor has already closed the overlay, and m_progress can no
    // longer be read.
    if (!self)
        co_return;
    EleveDetailProgressOverlay::close(m_progress);
    if (deleted)
        closePage(true);
}

// Fetches the enrolment again, loads it into the controller, opens the form, and reloads the page
// if the form was accepted. The page's own m_detail is not used for the form, so editing starts
// from freshly fetched values.
QCoro::Task<void> InscriptionDetailsPage::openEdit()
{
    QPointer<InscriptionDetailsPage> self(this);
    if (!m_controller.ensureModifierInscription())
        co_return;
    QString uuid = detailText(m_detail, QStringLiteral("uuid"));
    // The uuid given at construction replaces only an absent key. A key that is present but empty
    // leaves the text empty, and the edit does not start.
    if (!m_detail.contains(QStringLiteral("uuid")))
        uuid = m_uuid;
    if (uuid.isEmpty())
        co_return;
    // An exception thrown by an awaited call comes out at its co_await, so this one block covers
    // the fetch, the preparation of the form, the dialog and the reload.
    try {
        m_progress = EleveDetailProgressOverlay::open(this);
        const QVariantMap result = co_await m_controller.getInscriptionDetails(uuid);
        if (!self)
            co_return;
        // Closed before the reply is examined, so neither the error message nor the form appears
        // under the overlay.
        EleveDetailProgressOverlay::close(m_progress);
        const QVariant data = result.value(QStringLiteral("data"));
        // Stricter than showResult(): a success without a data map is refused here as well,
        // because the form would have nothing to be filled from.
        if (!result.value(QStringLiteral("success")).toBool() || data.typeId() != QMetaType::QVariantMap) {
            const QString message = F::textOf(result.value(QStringLiteral("message")));
            UiPort::current().notify(message.isEmpty() ? t("inscription_details_error_loading") : message,
                                     QStringLiteral("Erreur"), WriteOutcome::Tone::Error);
            co_return;
        }
        // As a local of the coroutine, the copy lives on while initializeForEdit() is awaited.
        QVariantMap copy = data.toMap();
        // Must be finished before the dialog opens. The form is given an empty argument, so the
        // controller is where the enrolment's values have been put.
        co_await m_controller.initializeForEdit(copy);
        if (!self || !m_controllerGuard)
            co_return;
        const QVariant answer = co_await UiPort::current().openDialog(InscriptionApiController::kFormDialog, QVariant());
        if (!self || !m_controllerGuard)
            co_return;
        // A form that was cancelled gives no true value, and the page keeps the content it had.
        if (answer.toBool()) {
            showWaiting();
            // Raising the counter makes any earlier load still on its way out of date, so its
            // answer cannot replace the edited values.
            const quint64 generation = ++m_generation;
            const QVariantMap fresh = co_await m_controller.getInscriptionDetails(m_uuid);
            if (!self || generation != m_generation)
                co_return;
            showResult(fresh, QString());
        }
    } catch (const std::exception &error) {
        // The exception may arrive after the page has been destroyed; nothing of it, the overlay
        // pointer included, may be used then.
        if (!self)
            co_return;
        EleveDetailProgressOverlay::close(m_progress);
        UiPort::current().notify(QStringLiteral("Erreur lors du chargement: ") + QString::fromUtf8(error.what()),
                                 QStringLiteral("Erreur"), WriteOutcome::Tone::Error);
    }
}

} // namespace app
