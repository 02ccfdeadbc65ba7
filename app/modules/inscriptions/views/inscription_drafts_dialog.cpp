/*
 * Lists saved enrolment drafts and turns clicks on them into signals, swapping between a busy bar,
 * an empty message and the list. Both setters store their value and go through rebuild(), which
 * redraws every row from the stored drafts and loading flag. The widget neither closes itself nor
 * deletes a draft: open() hosts it in a form dialog, feeds it from the controller and connects its
 * signals. Choosing a draft ends the dialog with a map holding its id under "resume", while the
 * close button ends it with an invalid QVariant.
 */
#include "app/modules/inscriptions/views/inscription_drafts_dialog.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/controllers/inscription_form_opener.h"
#include "app/modules/inscriptions/utils/inscription_draft_payload.h"
#include "app/shell/kit/widget_ui_port.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/window_overlay.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace app {

namespace {

QString draftsText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// One draft: the whole row resumes it.
class DraftEntry : public QFrame
{
public:
    DraftEntry(std::function<void()> tapped, QWidget *parent)
        : QFrame(parent)
        , m_tapped(std::move(tapped))
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only a left release still inside the row counts, so dragging off before letting go
        // cancels the tap. Plain labels let mouse events through to the row, whereas the enabled
        // bin button consumes its own click, so deleting does not also resume.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tapped)
            m_tapped();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_tapped;
};

} // namespace

InscriptionDraftsDialog::InscriptionDraftsDialog(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("inscription_drafts_dialog"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);

    auto *title = new QLabel(draftsText("inscription_drafts_title"), this);
    title->setObjectName(QStringLiteral("inscription_drafts_title"));
    title->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("font-size:18px;font-weight:bold;color:{textPrimary};")));
    column->addWidget(title);

    // Insertion order matters: rebuild() selects pages by number, 0 for loading, 1 for empty and 2
    // for the list.
    m_pages = new QStackedWidget(this);
    // 420 wide, narrower on a phone.
    m_pages->setMaximumWidth(420);
    m_pages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    column->addWidget(m_pages);

    auto *loading = new QWidget(m_pages);
    loading->setObjectName(QStringLiteral("inscription_drafts_loading"));
    loading->setFixedHeight(120);
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar(loading);
    // An equal minimum and maximum of 0 puts the bar in its busy mode, with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_pages->addWidget(loading);

    auto *empty = new QLabel(draftsText("inscription_drafts_empty"), m_pages);
    empty->setObjectName(QStringLiteral("inscription_drafts_empty"));
    empty->setWordWrap(true);
    empty->setContentsMargins(0, 16, 0, 16);
    empty->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")));
    m_pages->addWidget(empty);

    m_listPage = new QWidget(m_pages);
    m_listPage->setObjectName(QStringLiteral("inscription_drafts_list"));
    m_list = new QVBoxLayout(m_listPage);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    m_pages->addWidget(m_listPage);

    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    auto *close = new QPushButton(draftsText("common_close"), this);
    close->setObjectName(QStringLiteral("inscription_drafts_close"));
    close->setFlat(true);
    footer->addWidget(close);
    column->addLayout(footer);
    connect(close, &QPushButton::clicked, this, &InscriptionDraftsDialog::closeRequested);

    // Has to come last, since it uses the stacked pages and the list layout created above.
    rebuild();
}

void InscriptionDraftsDialog::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    rebuild();
}

void InscriptionDraftsDialog::setDrafts(const QList<QVariantMap> &drafts)
{
    // While loading is on, the new drafts are only stored; the rebuild triggered by
    // setLoading(false) then shows them.
    m_drafts = drafts;
    rebuild();
}

int InscriptionDraftsDialog::entryCount() const
{
    return m_loading ? 0 : int(m_ids.size());
}

void InscriptionDraftsDialog::activateEntry(int index)
{
    // The index is a row position, not a draft id. With ids 7 and 0, index 0 emits 7, index 1 is
    // ignored because its id is not positive, and index 2 is out of range.
    if (index < 0 || index >= m_ids.size() || m_ids.at(index) <= 0)
        return;
    Q_EMIT resumeRequested(m_ids.at(index));
}

void InscriptionDraftsDialog::deleteEntry(int index)
{
    if (index < 0 || index >= m_ids.size() || m_ids.at(index) <= 0)
        return;
    // The row stays in place after this signal; it goes once setDrafts() delivers a list without
    // that draft.
    Q_EMIT deleteRequested(m_ids.at(index));
}

void InscriptionDraftsDialog::rebuild()
{
    while (QLayoutItem *item = m_list->takeAt(0)) {
        // Deletion is deferred because the click that led here may come from one of these rows,
        // whose handler must return before the row is destroyed. The trailing stretch has no
        // widget, hence the test.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        // takeAt() passes ownership of the layout item to the caller, and deleting it leaves the
        // widget untouched.
        delete item;
    }
    m_ids.clear();
    if (m_loading) {
        m_pages->setCurrentIndex(0);
        return;
    }
    if (m_drafts.isEmpty()) {
        m_pages->setCurrentIndex(1);
        return;
    }
    for (int i = 0; i < m_drafts.size(); ++i) {
        const QVariantMap &draft = m_drafts.at(i);
        const qint64 id = InscriptionDraftPayload::rowId(draft.value(QStringLiteral("id")));
        // Ids that are not positive are kept too, so that position i here always matches row i.
        m_ids << id;
        // Dividers go between rows only: three drafts get two. Layout positions therefore differ
        // from row indexes, row 1 sitting at position 2.
        if (i > 0) {
            auto *divider = new QFrame(m_listPage);
            divider->setFrameShape(QFrame::HLine);
            divider->setFixedHeight(1);
            divider->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("background:{border};border:none;")));
            m_list->addWidget(divider);
        }
        auto *entry = new DraftEntry(
            [this, i]() { activateEntry(i); }, m_listPage);
        entry->setObjectName(QStringLiteral("inscription_draft_entry_%1").arg(i));
        entry->setCursor(id > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(8, 8, 8, 8);
        row->addWidget(AppIcons::label(QStringLiteral("notes"), QStringLiteral("textSecondary"), 22, entry));
        auto *texts = new QVBoxLayout;
        const QVariant label = draft.value(QStringLiteral("label"));
        // A missing or null label gets the placeholder title; a label that is present but empty is
        // shown as it stands.
        auto *title = new QLabel(label.isNull() || !label.isValid() ? draftsText("inscription_draft_untitled")
                                                                    : label.toString(),
                                 entry);
        title->setObjectName(QStringLiteral("inscription_draft_title"));
        title->setWordWrap(true);
        title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("font-weight:600;color:{textPrimary};")));
        texts->addWidget(title);
        const QString updated = draft.value(QStringLiteral("updated_at")).toString();
        // Without an update time the subtitle uses the local-draft wording instead of a date.
        auto *subtitle = new QLabel(updated.isEmpty() ? draftsText("inscription_draft_local")
                                                      : draftsText("inscription_draft_updated") + QStringLiteral(": ")
                                                            + InscriptionDraftPayload::formatDate(updated),
                                    entry);
        subtitle->setObjectName(QStringLiteral("inscription_draft_subtitle"));
        subtitle->setWordWrap(true);
        subtitle->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};font-size:12px;")));
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        auto *bin = new QToolButton(entry);
        bin->setObjectName(QStringLiteral("inscription_draft_delete"));
        bin->setToolTip(draftsText("common_delete"));
        bin->setAutoRaise(true);
        AppIcons::setButtonIcon(bin, QStringLiteral("trash"), QStringLiteral("error"), 20);
        // Same condition as in deleteEntry(), so a row without a positive id is displayed but
        // offers no deletion.
        bin->setEnabled(id > 0);
        connect(bin, &QToolButton::clicked, this, [this, i]() { deleteEntry(i); });
        row->addWidget(bin);
        m_list->addWidget(entry);
    }
    // The list takes only the height it needs.
    m_list->addStretch(1);
    m_pages->setCurrentIndex(2);
}

// The arguments are taken by value so that the coroutine owns them across its suspension.
QCoro::Task<QVariant> InscriptionDraftsDialog::open(QVariant arguments)
{
    const QVariantMap map = arguments.toMap();
    // A missing or differently typed "controller" entry gives null, and the dialog then opens with
    // no drafts. The QPointer also covers a controller destroyed while the dialog is open.
    QPointer<InscriptionApiController> controller =
        qobject_cast<InscriptionApiController *>(map.value(QStringLiteral("controller")).value<QObject *>());
    AppFormDialog::Options options;
    options.maxWidth = 480;
    options.barrierDismissible = true;
    const std::function<QWidget *(QWidget *)> builder = [controller](QWidget *dialog) -> QWidget * {
        auto *content = new InscriptionDraftsDialog;
        // The cast is unchecked: the builder must be given a WindowOverlay.
        QPointer<WindowOverlay> overlay(static_cast<WindowOverlay *>(dialog));
        if (controller) {
            const auto sync = [content, controller]() {
                if (!controller)
                    return;
                // Drafts go in before the flag. When a load ends, they are stored behind the busy
                // page and appear once the flag drops; the reverse order would briefly show the
                // old list.
                content->setDrafts(controller->inscriptionDrafts());
                content->setLoading(controller->isLoadingDrafts());
            };
            // Fills the content straight away, before the same function is handed over for later
            // updates.
            sync();
            InscriptionFormOpener::watchDrafts(controller, content, sync);
        }
        QObject::connect(content, &InscriptionDraftsDialog::closeRequested, content, [overlay]() {
            if (overlay)
                overlay->closeWith(QVariant());
        });
        // Using the content as context object drops the connection when it is destroyed, and the
        // guarded overlay pointer covers an overlay that has gone first.
        QObject::connect(content, &InscriptionDraftsDialog::resumeRequested, content, [overlay](qint64 id) {
            if (overlay)
                overlay->closeWith(QVariantMap{{QStringLiteral("resume"), id}});
        });
        // Unlike resuming, this handler leaves the overlay open.
        QObject::connect(content, &InscriptionDraftsDialog::deleteRequested, content, [controller](qint64 id) {
            if (controller)
                InscriptionFormOpener::confirmAndDeleteDraft(controller, id);
        });
        return content;
    };
    // Suspends until the dialog yields its result, which is passed on unchanged to the caller.
    const QVariant result = co_await showAppFormDialog(builder, options, nullptr);
    co_return result;
}

void InscriptionDraftsDialog::registerDialog()
{
    WidgetUiPort::registerDialog(InscriptionApiController::kDraftsDialog, &InscriptionDraftsDialog::open);
}

} // namespace app
