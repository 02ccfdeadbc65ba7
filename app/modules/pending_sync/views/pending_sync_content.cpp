/*
 * Builds the pending-changes page and keeps it in step with its controller: a header with the
 * count and two actions, a stacked body and a back button below. The constructor creates the fixed
 * parts, connects the signals and asks for one refresh. After that headerChanged only rewrites the
 * header, while contentChanged may replace the whole list page with newly built cards, so nothing
 * may hold on to a card across a rebuild. Presses go to the controller, and its questions come
 * back through the dialogs registered here under the controller's names.
 */
#include "app/modules/pending_sync/views/pending_sync_content.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/pending_sync/controllers/pending_sync_controller.h"
#include "app/modules/pending_sync/widgets/pending_sync_detail_sheet.h"
#include "app/modules/pending_sync/widgets/pending_sync_item_tile.h"
#include "app/modules/pending_sync/widgets/pending_sync_labels.h"
#include "app/services/sync/pending_sync_service.h"
#include "app/services/sync/sync_service.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/shell/kit/widget_ui_port.h"
#include "app/widgets/window_overlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace app {

namespace {

// Fills the "count" placeholder of a translated text, the number being passed on as plain digits.
QString tc(const char *key, int count)
{
    return AppTranslations::trParams(QString::fromLatin1(key), {{QStringLiteral("count"), QString::number(count)}});
}

// Writes a colour for a style sheet with the opacity as a fraction; white at 0.25 becomes
// rgba(255,255,255,0.25). The colour's own alpha is ignored.
QString rgba(const QColor &c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Wrapping is on for every label made here; a caller that needs a single line has to turn it off,
// as chip() does.
QLabel *label(const QString &text, const QString &style, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(style);
    l->setWordWrap(true);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

QWidget *chip(const QString &icon, const QString &text, const QColor &color, const char *name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    // The box takes the name with a suffix and the text label takes the plain name.
    // "pending_sync_chip_total" thus finds the text, and the rule below, bound to
    // "pending_sync_chip_total_chip", draws its border round the box alone.
    w->setObjectName(QString::fromLatin1(name) + QStringLiteral("_chip"));
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:12px;}")
                         .arg(w->objectName(), rgba(color, 0.10), rgba(color, 0.25)));
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    auto *glyph = new QLabel(w);
    glyph->setPixmap(AppIcons::pixmap(icon, color, 14, w->devicePixelRatioF()));
    row->addWidget(glyph);
    auto *l = label(text, QStringLiteral("font-size:12px;font-weight:600;color:%1;background:transparent;").arg(color.name()),
                    w, name);
    // WrapRow places a chip by its size hint, so the text has to ask for its full width on one
    // line.
    l->setWordWrap(false);
    row->addWidget(l);
    return w;
}

// A row of widgets that wraps onto as many lines as the width asks for.
class WrapRow : public QWidget {
public:
    explicit WrapRow(QWidget *parent)
        : QWidget(parent)
    {
    }
    // Takes the widget over as a child and tells the surrounding layout that the height may have
    // changed. Add widgets before the row is shown: Qt hides a widget that changes its parent
    // until it is shown again.
    void add(QWidget *w)
    {
        w->setParent(this);
        m_items << w;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of lay(): the height is measured with the same steps that later place the widgets,
    // so the two cannot disagree.
    int heightForWidth(int width) const override { return lay(width, false); }
    // Without a width of its own yet, the row estimates its height for 360.
    QSize sizeHint() const override { return QSize(200, lay(width() > 0 ? width() : 360, false)); }

protected:
    // The only place where the widgets are really moved.
    void resizeEvent(QResizeEvent *) override { lay(width(), true); }

private:
    // Fills lines from left to right with gaps of 8 and returns the total height; with apply it
    // also sets the positions. For a width of 300 and chips 120, 120 and 100 wide, each 24 high,
    // the first two stand at 0 and 128. The third would reach 356, so it goes to x 0, y 32, and
    // the result is 56. No widgets give 0.
    int lay(int width, bool apply) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget *w : m_items) {
            const QSize s = w->sizeHint();
            // The test for x > 0 lets the first widget of a line stay whatever its width;
            // otherwise an oversized one would be pushed down below an empty line.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + 8;
                line = 0;
            }
            // A widget wider than the row is cut to the row's width.
            if (apply)
                w->setGeometry(x, y, std::min(s.width(), width), s.height());
            x += s.width() + 8;
            line = std::max(line, s.height());
        }
        return y + line;
    }
    // Pointers only; the widgets are owned through their Qt parent.
    QList<QWidget *> m_items;
};

} // namespace

// Shows the discard question and returns what the dialog was closed with: true from the confirm
// button, false from cancel. A click outside may close it too; the controller goes on only when
// the answer equals true.
QCoro::Task<QVariant> PendingSyncContent::askDiscard(QWidget *window)
{
    AppFormDialog::Options options;
    options.barrierDismissible = true;
    options.maxWidth = 440;
    // Kept in a named local, so that it lives in the coroutine's frame until the dialog has been
    // answered.
    const std::function<QWidget *(QWidget *)> builder = [](QWidget *dialog) -> QWidget * {
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("pending_sync_discard_dialog"));
            auto *column = new QVBoxLayout(content);
            column->setSpacing(12);
            column->addWidget(label(t("settings_pending_discard_title"), QStringLiteral("font-size:18px;font-weight:bold;"),
                                    content));
            column->addWidget(label(t("settings_pending_discard_desc"),
                                    StyleSheetBuilder::themed(QStringLiteral("font-size:14px;color:{textPrimary};")),
                                    content));
            auto *buttons = new QHBoxLayout;
            buttons->addStretch(1);
            auto *cancel = new QPushButton(t("common_cancel"), content);
            cancel->setObjectName(QStringLiteral("pending_sync_discard_cancel"));
            cancel->setFlat(true);
            auto *confirm = new QPushButton(t("settings_pending_discard_confirm"), content);
            confirm->setObjectName(QStringLiteral("pending_sync_discard_confirm"));
            confirm->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                                  "padding:8px 16px;font-weight:bold;}")
                                       .arg(PendingSyncLabels::red700().name()));
            buttons->addWidget(cancel);
            buttons->addWidget(confirm);
            column->addLayout(buttons);
            // The cast relies on the form dialog handing its WindowOverlay to the builder;
            // closeWith() is needed to give the answer back.
            auto *overlay = static_cast<WindowOverlay *>(dialog);
            // Guarded, so a click that arrives after the overlay has gone is ignored.
            QPointer<WindowOverlay> guard(overlay);
            QObject::connect(cancel, &QPushButton::clicked, content, [guard]() {
                if (guard)
                    guard->closeWith(false);
            });
            QObject::connect(confirm, &QPushButton::clicked, content, [guard]() {
                if (guard)
                    guard->closeWith(true);
            });
            return content;
        };
    const QVariant answer = co_await showAppFormDialog(builder, options, window);
    co_return answer;
}

// Runs with every view that is built, so the same two names are registered again each time. The
// handlers capture nothing and therefore stay valid after the view that registered them has been
// destroyed.
void PendingSyncContent::registerDialogs()
{
    // On the application window (no anchor: the controller holds no widget).
    WidgetUiPort::registerDialog(QString::fromLatin1(PendingSyncController::kDiscardDialog),
                                 [](QVariant) -> QCoro::Task<QVariant> {
                                     const QVariant answer = co_await askDiscard(nullptr);
                                     co_return answer;
                                 });
    WidgetUiPort::registerDialog(QString::fromLatin1(PendingSyncController::kErrorsDialog),
                                 [](QVariant errors) -> QCoro::Task<QVariant> {
                                     // The controller sends the errors as a string list inside a
                                     // QVariant. The dialog has no answer to give, hence the empty
                                     // value returned after it closes.
                                     co_await showErrorsDialog(errors.toStringList(), nullptr);
                                     co_return QVariant();
                                 });
}

// The errors come by value, since a coroutine may outlive the caller's list; the builder then
// takes a copy of its own.
QCoro::Task<void> PendingSyncContent::showErrorsDialog(QStringList errors, QWidget *window)
{
    AppFormDialog::Options options;
    options.barrierDismissible = true;
    const std::function<QWidget *(QWidget *)> builder = [errors](QWidget *dialog) -> QWidget * {
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("pending_sync_errors_dialog"));
            auto *column = new QVBoxLayout(content);
            column->setSpacing(0);
            column->addWidget(label(t("settings_pending_sync_errors_title"),
                                    QStringLiteral("font-size:18px;font-weight:bold;padding-bottom:12px;"), content));
            for (int i = 0; i < errors.size(); ++i) {
                // A divider goes before every entry but the first, so three errors get two
                // dividers.
                if (i > 0) {
                    auto *divider = new QFrame(content);
                    divider->setFrameShape(QFrame::HLine);
                    divider->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{border};")));
                    divider->setFixedHeight(16);
                    column->addWidget(divider);
                }
                auto *line = label(errors.at(i),
                                   StyleSheetBuilder::themed(QStringLiteral("font-size:13px;color:{textPrimary};")),
                                   content, "pending_sync_errors_dialog_line");
                // Lets the user select an error text and copy it.
                line->setTextInteractionFlags(Qt::TextSelectableByMouse);
                column->addWidget(line);
            }
            auto *close = new QPushButton(t("common_close"), content);
            close->setObjectName(QStringLiteral("pending_sync_errors_close"));
            close->setFlat(true);
            column->addSpacing(12);
            column->addWidget(close, 0, Qt::AlignRight);
            QPointer<WindowOverlay> guard(static_cast<WindowOverlay *>(dialog));
            QObject::connect(close, &QPushButton::clicked, content, [guard]() {
                if (guard)
                    guard->closeWith();
            });
            return content;
        };
    co_await showAppFormDialog(builder, options, window);
}

// The controller is a child of this view and ends with it. A null service is passed on as it is;
// the controller then uses the registered one. A missing onBack is allowed and makes both back
// buttons do nothing.
PendingSyncContent::PendingSyncContent(std::function<void()> onBack, PendingSyncService *service, QWidget *parent)
    : QWidget(parent)
    , m_onBack(std::move(onBack))
    , m_controller(new PendingSyncController(service, this))
    , m_accent(PendingSyncLabels::accent())
{
    // Done first, so the dialogs are known before any button can ask for them.
    registerDialogs();
    setObjectName(QStringLiteral("pending_sync_content"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header band.
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("pending_sync_header"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#pending_sync_header{background:%1;}").arg(m_accent.name()));
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(8, 12, 12, 12);
    hl->setSpacing(8);
    auto *back = new QToolButton(header);
    back->setObjectName(QStringLiteral("pending_sync_back"));
    back->setIcon(AppIcons::icon(QStringLiteral("arrow-left"), QColor(Qt::white), 22));
    back->setIconSize(QSize(22, 22));
    back->setToolTip(t("settings_back"));
    back->setAutoRaise(true);
    back->setStyleSheet(QStringLiteral("QToolButton{color:white;font-size:20px;border:none;}"));
    hl->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(t("settings_pending_sync"), QStringLiteral("color:white;font-size:18px;font-weight:bold;"),
                            header, "pending_sync_title"));
    // Created without text; updateHeader() writes the count.
    m_count = label(QString(), QStringLiteral("color:rgba(255,255,255,0.85);font-size:13px;"), header,
                    "pending_sync_count");
    titles->addWidget(m_count);
    hl->addLayout(titles, 1);
    m_discard = new QToolButton(header);
    m_discard->setObjectName(QStringLiteral("pending_sync_discard"));
    m_discard->setToolTip(t("settings_pending_discard"));
    m_discard->setAutoRaise(true);
    m_discard->setStyleSheet(QStringLiteral("QToolButton{color:white;font-size:18px;border:none;}"
                                            "QToolButton:disabled{color:rgba(255,255,255,0.5);}"));
    hl->addWidget(m_discard);
    // Text and icon are missing here because they depend on whether a push is running;
    // updateHeader() sets them.
    m_syncNow = new QPushButton(header);
    m_syncNow->setObjectName(QStringLiteral("pending_sync_now"));
    m_syncNow->setStyleSheet(QStringLiteral("QPushButton{background:white;color:%1;border:none;border-radius:8px;"
                                            "padding:8px 14px;font-weight:bold;}"
                                            "QPushButton:disabled{background:rgba(255,255,255,0.6);}")
                                 .arg(m_accent.name()));
    hl->addWidget(m_syncNow);
    root->addWidget(header);

    // Body.
    m_body = new QStackedWidget(this);
    // The order in which pages are added is fixed: rebuildBody() selects them by index, 0 for
    // loading, 1 for empty and 2 for the list.
    m_body->setObjectName(QStringLiteral("pending_sync_body"));
    auto *loading = new QWidget(m_body);
    loading->setObjectName(QStringLiteral("pending_sync_loading"));
    auto *ll = new QVBoxLayout(loading);
    auto *ring = new QProgressBar(loading);
    // An equal minimum and maximum of 0 makes the bar run as a busy indicator without a
    // percentage.
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setMaximumWidth(120);
    ring->setStyleSheet(QStringLiteral("QProgressBar::chunk{background:%1;}").arg(m_accent.name()));
    ll->addStretch(1);
    ll->addWidget(ring, 0, Qt::AlignHCenter);
    ll->addStretch(1);
    m_body->addWidget(loading);

    auto *empty = new QWidget(m_body);
    empty->setObjectName(QStringLiteral("pending_sync_empty"));
    auto *el = new QVBoxLayout(empty);
    el->setSpacing(8);
    el->addStretch(1);
    QColor cloudColour = m_accent;
    cloudColour.setAlphaF(0.5);
    auto *cloud = new QLabel(empty);
    cloud->setPixmap(AppIcons::pixmap(QStringLiteral("cloud-check"), cloudColour, 64, empty->devicePixelRatioF()));
    cloud->setAlignment(Qt::AlignCenter);
    el->addWidget(cloud);
    auto *emptyTitle = label(t("settings_pending_sync_empty"), QStringLiteral("font-size:16px;font-weight:600;"), empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    el->addWidget(emptyTitle);
    auto *emptyDesc = label(t("settings_pending_sync_empty_desc"),
                            StyleSheetBuilder::themed(QStringLiteral("font-size:13px;color:{textMuted};")), empty);
    emptyDesc->setAlignment(Qt::AlignCenter);
    el->addWidget(emptyDesc);
    auto *refresh = new QPushButton(t("common_refresh"), empty);
    refresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), m_accent, 16));
    refresh->setObjectName(QStringLiteral("pending_sync_empty_refresh"));
    refresh->setFlat(true);
    refresh->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;}").arg(m_accent.name()));
    el->addWidget(refresh, 0, Qt::AlignHCenter);
    // With 1 part above and 2 below, the message sits above the middle: 300 spare pixels are split
    // into 100 and 200.
    el->addStretch(2);
    m_body->addWidget(empty);

    // Stays for the life of the view; only the page inside it is exchanged.
    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("pending_sync_list"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wheel events reach a scroll area through its viewport, so the filter has to sit there and
    // not on the area itself.
    m_scroll->viewport()->installEventFilter(this);
    m_body->addWidget(m_scroll);
    root->addWidget(m_body, 1);

    // Footer.
    auto *footer = new QPushButton(t("settings_back"), this);
    footer->setIcon(AppIcons::icon(QStringLiteral("arrow-left"), m_accent, 16));
    footer->setObjectName(QStringLiteral("pending_sync_footer_back"));
    footer->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;color:%1;border-radius:8px;padding:10px;"
                                         "background:white;}")
                              .arg(m_accent.name()));
    auto *footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(16, 8, 16, 12);
    footerRow->addWidget(footer);
    root->addLayout(footerRow);

    // Shared by the arrow in the header and the button in the footer.
    const auto goBack = [this]() {
        if (m_onBack)
            m_onBack();
    };
    connect(back, &QToolButton::clicked, this, goBack);
    connect(footer, &QPushButton::clicked, this, goBack);
    // The returned task is dropped. A QCoro task starts at once and runs on without anyone holding
    // it.
    connect(m_syncNow, &QPushButton::clicked, this, [this]() { syncNowPressed(); });
    connect(m_discard, &QToolButton::clicked, this, [this]() { discardPressed(); });
    connect(refresh, &QPushButton::clicked, m_controller, &PendingSyncController::refresh);
    connect(m_controller, &PendingSyncController::contentChanged, this, &PendingSyncContent::rebuildBody);
    connect(m_controller, &PendingSyncController::headerChanged, this, &PendingSyncContent::updateHeader);
    // Both are called by hand for the first display, as no signal has come yet.
    updateHeader();
    rebuildBody();

    // One refresh each time the view is built, once it is on screen.
    QTimer::singleShot(0, m_controller, &PendingSyncController::refresh);
}

PendingSyncContent::~PendingSyncContent() = default;

PendingSyncService *PendingSyncContent::service() const
{
    return m_controller->service();
}

// Hands the controller's task back, so a caller can wait for the push to end; the button does not.
QCoro::Task<void> PendingSyncContent::syncNowPressed()
{
    return m_controller->syncNow();
}

QCoro::Task<void> PendingSyncContent::discardPressed()
{
    return m_controller->discard();
}

// Writes count, icons, text and enabled state from the controller's present values, so it may be
// called at any time and in any order with rebuildBody().
void PendingSyncContent::updateHeader()
{
    const bool syncing = m_controller->isSyncing();
    const bool discarding = m_controller->isDiscarding();
    m_count->setText(tc("settings_pending_sync_count", m_controller->totalCount()));
    // While an action runs its button shows the refresh symbol in place of its own.
    m_discard->setIcon(AppIcons::icon(discarding ? QStringLiteral("refresh") : QStringLiteral("trash"), QColor(Qt::white), 20));
    m_syncNow->setIcon(AppIcons::icon(syncing ? QStringLiteral("refresh") : QStringLiteral("upload"), m_accent, 16));
    m_syncNow->setText(syncing ? t("settings_pending_sync_syncing") : t("settings_pending_sync_now"));
    // Both buttons follow the same condition, so a running push also blocks the discard and the
    // other way round.
    m_discard->setEnabled(m_controller->actionsEnabled());
    m_syncNow->setEnabled(m_controller->actionsEnabled());
}

// Picks the page for the present state and, for the list, builds a new one from scratch. State
// held only in the cards, such as a folded group, is lost at each rebuild.
void PendingSyncContent::rebuildBody()
{
    switch (m_controller->bodyState()) {
    case PendingSyncController::BodyState::Loading:
        // Returns with the former list page still in the scroll area; it is replaced at the next
        // rebuild that shows the list.
        m_body->setCurrentIndex(0);
        return;
    case PendingSyncController::BodyState::Empty:
        m_body->setCurrentIndex(1);
        return;
    case PendingSyncController::BodyState::List:
        break;
    }
    const QList<PendingSyncGroup> groups = m_controller->groups();
    const bool hasLog = !m_controller->errorLog().isEmpty();
    // Read before the old page is taken out, because the bar's range changes with the page.
    const int scrollY = m_scroll->verticalScrollBar()->value();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pending_sync_page"));
    page->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("#pending_sync_page{background:{surfaceMuted};}")));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // The failures come first. With failures but no groups, this card is the only one on the page.
    if (hasLog)
        column->addWidget(buildErrorsCard(page));
    if (!groups.isEmpty())
        column->addWidget(buildOverviewCard(page));
    for (const PendingSyncGroup &group : groups)
        column->addWidget(buildGroupCard(group, page));
    // Takes up the spare height, so that a few cards stay at the top and are not stretched.
    column->addStretch(1);
    // Later: the press that led here may come from a widget of the old page.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    // setWidget() deletes at once a page the area still holds. Taking the old one out beforehand
    // is what makes the delayed deletion possible.
    m_scroll->setWidget(page);
    // The bar limits the value to its range, so a position beyond the end of a shorter page lands
    // on its last one.
    m_scroll->verticalScrollBar()->setValue(scrollY);
    m_body->setCurrentIndex(2);
}

// Lists the logged failures, at most eight, with a button to clear them. The number in the heading
// counts the whole log, not just the lines shown.
QWidget *PendingSyncContent::buildErrorsCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("pending_sync_errors_card"));
    card->setStyleSheet(QStringLiteral("#pending_sync_errors_card{background:%1;border:1px solid %2;border-radius:14px;}")
                            .arg(PendingSyncLabels::red50().name(), PendingSyncLabels::red200().name()));
    const QString red7 = PendingSyncLabels::red700().name();
    const QString red8 = PendingSyncLabels::red800().name();
    auto *column = new QVBoxLayout(card);
    column->setSpacing(6);
    // One copy serves the heading, the lines and the remainder, so the three numbers always fit
    // together.
    const QList<SyncLogEntry> log = m_controller->errorLog();
    auto *head = new QHBoxLayout;
    auto *warning = new QLabel(card);
    warning->setPixmap(AppIcons::pixmap(QStringLiteral("alert-triangle"), PendingSyncLabels::red700(), 18,
                                        card->devicePixelRatioF()));
    head->addWidget(warning);
    head->addWidget(label(tc("settings_pending_sync_errors_count", int(log.size())),
                          QStringLiteral("font-size:14px;font-weight:bold;color:%1;").arg(red8), card,
                          "pending_sync_errors_count"),
                    1);
    auto *clear = new QPushButton(t("settings_pending_sync_clear_errors"), card);
    clear->setObjectName(QStringLiteral("pending_sync_errors_clear"));
    clear->setFlat(true);
    clear->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;}").arg(red7));
    // Clearing can lead to a rebuild while this button's click is still being handled, which is
    // why rebuildBody() deletes the old page later.
    connect(clear, &QPushButton::clicked, m_controller, &PendingSyncController::clearErrorLog);
    head->addWidget(clear);
    column->addLayout(head);
    column->addWidget(label(t("settings_pending_sync_errors_hint"), QStringLiteral("font-size:12px;color:%1;").arg(red7),
                            card));
    // Takes the entries in the order of the log and stops after the eighth.
    for (int i = 0; i < log.size() && i < 8; ++i) {
        const SyncLogEntry &entry = log.at(i);
        // Gives a line such as "[14:05:09] category · summary", the time converted to the local
        // zone.
        column->addWidget(label(QStringLiteral("[") + entry.timestamp.toLocalTime().toString(QStringLiteral("HH:mm:ss")) +
                                    QStringLiteral("] ") + entry.category + QStringLiteral(" · ") + entry.summary(),
                                QStringLiteral("font-size:12.5px;font-weight:600;"), card, "pending_sync_errors_line"));
        // Details may be absent or blank; both are skipped, so no empty line appears under the
        // entry.
        if (entry.details && !entry.details->trimmed().isEmpty()) {
            auto *details = label(entry.details->trimmed(), QStringLiteral("font-size:12px;color:%1;").arg(red8), card);
            details->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(details);
        }
    }
    // A log of 12 shows 8 lines and announces 4 more; one of exactly 8 has no such line.
    if (log.size() > 8)
        column->addWidget(label(tc("settings_pending_sync_errors_more", int(log.size()) - 8),
                                StyleSheetBuilder::themed(QStringLiteral("font-size:12px;color:{textMuted};")), card,
                                "pending_sync_errors_more"));
    return card;
}

// Sums up the waiting work in chips. The total comes from the service's own count, while errors
// and deletions are added up over the groups.
QWidget *PendingSyncContent::buildOverviewCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("pending_sync_overview_card"));
    card->setStyleSheet(QStringLiteral("#pending_sync_overview_card{background:white;border:1px solid %1;"
                                       "border-radius:14px;}")
                            .arg(rgba(m_accent, 0.2)));
    auto *column = new QVBoxLayout(card);
    column->setSpacing(6);
    column->addWidget(label(t("settings_pending_overview_title"), QStringLiteral("font-size:14px;font-weight:bold;"), card));
    column->addWidget(label(t("settings_pending_overview_hint"),
                            StyleSheetBuilder::themed(QStringLiteral("font-size:12px;color:{textMuted};")), card));
    const int errors = m_controller->errorItemCount();
    const int deletes = m_controller->deleteItemCount();
    auto *chips = new WrapRow(card);
    chips->add(chip(QStringLiteral("upload"), tc("settings_pending_overview_total", m_controller->totalCount()), m_accent,
                    "pending_sync_chip_total", chips));
    chips->add(chip(QStringLiteral("folder"), tc("settings_pending_overview_categories", int(m_controller->groups().size())),
                    PendingSyncLabels::blueGrey(), "pending_sync_chip_categories", chips));
    // The error and deletion chips appear only above zero, so a plain queue shows just the total
    // and the categories.
    if (errors > 0)
        chips->add(chip(QStringLiteral("alert-triangle"), tc("settings_pending_overview_errors", errors), PendingSyncLabels::red700(),
                        "pending_sync_chip_errors", chips));
    if (deletes > 0)
        chips->add(chip(QStringLiteral("trash"), tc("settings_pending_overview_deletes", deletes),
                        PendingSyncLabels::orange800(), "pending_sync_chip_deletes", chips));
    column->addWidget(chips);
    return card;
}

// Builds one foldable card: a head that acts as the switch and one tile per item below it. It
// starts unfolded, and a single item in error turns border and subtitle red.
QWidget *PendingSyncContent::buildGroupCard(const PendingSyncGroup &group, QWidget *parent)
{
    const int errors = group.errorCount();
    auto *card = new QFrame(parent);
    // The key becomes part of the name used in the style rule, so it may hold only characters that
    // are valid in a style sheet id.
    const QString name = QStringLiteral("pending_sync_group_") + group.key;
    card->setObjectName(name);
    // Keeps the bare key on the card, so it can be read without taking the object name apart.
    card->setProperty("groupKey", group.key);
    card->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid %2;border-radius:14px;}")
                            .arg(name, (errors > 0 ? PendingSyncLabels::red200() : PendingSyncLabels::grey200()).name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(0);

    // A button with a layout of its own inside, so the whole head can be clicked and reached by
    // keyboard.
    auto *head = new QPushButton(card);
    head->setObjectName(QStringLiteral("pending_sync_group_toggle"));
    head->setFlat(true);
    head->setStyleSheet(QStringLiteral("QPushButton{border:none;text-align:left;}"));
    auto *hl = new QHBoxLayout(head);
    hl->setContentsMargins(12, 10, 12, 10);
    auto *icon = label(QString(), QStringLiteral("background:%1;border-radius:20px;").arg(rgba(m_accent, 0.12)), head,
                       "pending_sync_group_icon");
    // A label does not tell which icon its pixmap came from, so the name is kept beside it.
    icon->setProperty("iconName", PendingSyncLabels::categoryIcon(group.key));
    icon->setPixmap(
        AppIcons::pixmap(PendingSyncLabels::categoryIcon(group.key), m_accent, 20, head->devicePixelRatioF()));
    // A side of 40 with the corner radius of 20 set above makes the background a circle.
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    hl->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(PendingSyncLabels::categoryLabel(group.key), QStringLiteral("font-size:15px;font-weight:bold;"),
                            head, "pending_sync_group_title"));
    // With 5 items of which 2 failed, the text with errors is used and gets both numbers; without
    // a failure the plain count of 5 is shown.
    const QString subtitle =
        errors > 0 ? AppTranslations::trParams(QStringLiteral("settings_pending_group_summary_errors"),
                                               {{QStringLiteral("count"), QString::number(group.items.size())},
                                                {QStringLiteral("errors"), QString::number(errors)}})
                   : tc("settings_pending_sync_count", int(group.items.size()));
    titles->addWidget(label(subtitle,
                            QStringLiteral("font-size:13px;color:%1;")
                                .arg(errors > 0 ? PendingSyncLabels::red700().name()
                                                : StyleSheetBuilder::themed(QStringLiteral("{textMuted}"))),
                            head, "pending_sync_group_subtitle"));
    hl->addLayout(titles, 1);
    auto *arrow = new QLabel(head);
    // Used for the first arrow and again by the fold handler, so that both draw the same two
    // symbols.
    const auto arrowFor = [](bool open) {
        return AppIcons::pixmap(open ? QStringLiteral("chevron-down") : QStringLiteral("chevron-right"),
                                ThemeTokens::current().textMuted, 18);
    };
    arrow->setPixmap(arrowFor(true));
    hl->addWidget(arrow);
    // Clicks on the labels have to pass through to the button beneath. The loop finds only labels
    // that exist already, so it must stay after the last one is added.
    for (QLabel *l : head->findChildren<QLabel *>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A QPushButton takes its size hint from its own text and icon, not from a layout inside it.
    // Without a minimum the head would be too low for the icon of 40 and the margins of 10 above
    // and below.
    head->setMinimumHeight(64);
    column->addWidget(head);

    auto *items = new QWidget(card);
    items->setObjectName(QStringLiteral("pending_sync_group_items"));
    auto *il = new QVBoxLayout(items);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(0);
    const QString key = group.key;
    for (const PendingSyncItem &item : group.items) {
        auto *tile = new PendingSyncItemTile(item, m_accent, items);
        // The handler works on copies of key and item, because the group belongs to a list that is
        // gone once rebuildBody() returns.
        connect(tile, &PendingSyncItemTile::clicked, this, [this, key, item]() { openDetails(key, item); });
        il->addWidget(tile);
    }
    column->addWidget(items);
    // The card is the context object, so the connection ends with the card that owns both captured
    // widgets. The arrow is drawn from the visibility read after the change, which keeps it in
    // step with the items.
    connect(head, &QPushButton::clicked, card, [items, arrow, arrowFor]() {
        items->setVisible(!items->isVisible());
        arrow->setPixmap(arrowFor(items->isVisible()));
    });
    return card;
}

// Opens the sheet on the top-level window and not on this view, whose cards may be replaced while
// it is open.
void PendingSyncContent::openDetails(const QString &groupKey, const PendingSyncItem &item)
{
    PendingSyncDetailSheet::open(window(), groupKey, item, m_accent);
}

// Only watches the wheel and never swallows it: the event goes on to the base class, and the list
// scrolls as usual.
bool PendingSyncContent::eventFilter(QObject *watched, QEvent *event)
{
    // Pulling down at the top of the list asks for a refresh.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // Needs an upward turn with the bar already at its minimum; a list too short to scroll is
        // always there. The loading test keeps the many events of one turn from asking again while
        // a load runs.
        if (wheel->angleDelta().y() > 0 && bar->value() == bar->minimum() && !m_controller->isLoading())
            m_controller->refresh();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app
