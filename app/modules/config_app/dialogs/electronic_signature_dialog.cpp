/*
 * Shows a signature pad in a modal overlay, exports the strokes on a worker thread and passes the
 * bytes back as the overlay's closing value. show() builds the overlay and the dialog, then waits
 * for the closed signal; validate() closes with the exported bytes, cancel() with no value, and
 * show() turns anything but a non-empty byte array into none. During an export the buttons are
 * disabled but Escape still closes the overlay, so validate() checks both objects again after its
 * wait.
 */
#include "app/modules/config_app/dialogs/electronic_signature_dialog.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/config_app/widgets/signature_pad.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/snackbar_helper.h"
#include "app/widgets/window_overlay.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <exception>

namespace app {

namespace {

constexpr std::chrono::milliseconds kSignatureNoticeDuration{4000};

} // namespace

// The mobile product is cut to a whole pixel: if 390 counts as mobile, 358.8 becomes 358. Other
// widths stop at 560 or at the window's own width, whichever is smaller.
int ElectronicSignatureDialog::dialogWidthFor(int windowWidth)
{
    if (ResponsiveLayout::isMobile(windowWidth))
        return int(windowWidth * 0.92);
    return std::min(560, windowWidth);
}

int ElectronicSignatureDialog::padHeightFor(int windowWidth)
{
    return ResponsiveLayout::isMobile(windowWidth) ? 180 : 220;
}

ElectronicSignatureDialog::ElectronicSignatureDialog(WindowOverlay *overlay, Exporter exporter)
    : QWidget(overlay)
    , m_overlay(overlay)
    , m_exporter(exporter ? std::move(exporter) : Exporter([](const QList<QPolygonF> &strokes) {
        return SignaturePad::toPng(strokes);
    }))
{
    setObjectName(QStringLiteral("electronic_signature_dialog"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the card background and the rounded corners off the child widgets.
    setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("#electronic_signature_dialog{background:{card};border-radius:16px;}")));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 18);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(t("config_signature_draw_title"), this);
    title->setObjectName(QStringLiteral("signature_title"));
    title->setWordWrap(true);
    title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("font-size:18px;font-weight:bold;color:{textPrimary};")));
    header->addWidget(title, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("signature_close"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(t("config_signature_draw_cancel"));
    AppIcons::setButtonIcon(m_close, QStringLiteral("close"), QStringLiteral("textSecondary"), 20);
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *hint = new QLabel(t("config_signature_draw_hint"), this);
    hint->setObjectName(QStringLiteral("signature_hint"));
    hint->setWordWrap(true);
    hint->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("font-size:12px;color:{textMuted};")));
    column->addWidget(hint);

    m_pad = new SignaturePad(this);
    column->addWidget(m_pad);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_clear = new QPushButton(t("config_signature_draw_clear"), this);
    m_clear->setObjectName(QStringLiteral("signature_clear"));
    AppIcons::setButtonIcon(m_clear, QStringLiteral("refresh"), QStringLiteral("primary"), 16);
    m_clear->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{border:1px solid {primary};color:{primary};border-radius:10px;padding:8px 12px;"
                       "background:transparent;}QPushButton:disabled{border-color:{border};color:{textDisabled};}")));
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    m_cancel = new QPushButton(t("config_signature_draw_cancel"), this);
    m_cancel->setObjectName(QStringLiteral("signature_cancel"));
    m_cancel->setFlat(true);
    m_cancel->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{border:none;color:{primary};padding:8px 12px;background:transparent;}"
                       "QPushButton:disabled{color:{textDisabled};}")));
    buttons->addWidget(m_cancel);
    m_validate = new QPushButton(t("config_signature_draw_validate"), this);
    m_validate->setObjectName(QStringLiteral("signature_validate"));
    m_validate->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{border:none;color:{onPrimary};background:{primary};border-radius:10px;"
                       "padding:8px 16px;font-weight:600;}QPushButton:disabled{background:{primaryMuted};}")));
    buttons->addWidget(m_validate);
    column->addLayout(buttons);
    // Called once all four buttons exist, since it touches each of them; it also gives the
    // validate button its first icon.
    setExporting(false);

    connect(m_close, &QToolButton::clicked, this, &ElectronicSignatureDialog::cancel);
    connect(m_cancel, &QPushButton::clicked, this, &ElectronicSignatureDialog::cancel);
    connect(m_clear, &QPushButton::clicked, m_pad, &SignaturePad::clear);
    // The returned task is dropped, yet the coroutine runs on to its end, possibly after the
    // dialog is gone.
    connect(m_validate, &QPushButton::clicked, this, [this]() { validate(); });
    if (overlay) {
        // Keys are watched on the overlay because show() gives it the focus, not the dialog.
        overlay->installEventFilter(this);
        overlay->setPlacement([this](const QSize &window) { placeIn(window); });
    }
}

void ElectronicSignatureDialog::placeIn(const QSize &window)
{
    const int width = dialogWidthFor(window.width());
    // The pad's height is fixed first because the layout height computed below includes it.
    m_pad->setFixedHeight(padHeightFor(window.width()));
    // The title and hint wrap, so the height depends on the width; the size hint serves when the
    // layout reports no height for that width. The result is capped at the window's height.
    const int height = std::min(layout()->totalHeightForWidth(width) > 0 ? layout()->totalHeightForWidth(width)
                                                                          : layout()->totalSizeHint().height(),
                                window.height());
    // Centred in the window: at 1000 wide with a 560 wide dialog, 440 is left over and x is 220.
    setGeometry((window.width() - width) / 2, std::max(0, (window.height() - height) / 2), width, height);
    raise();
}

void ElectronicSignatureDialog::setExporting(bool exporting)
{
    m_exporting = exporting;
    m_close->setEnabled(!exporting);
    m_clear->setEnabled(!exporting);
    m_cancel->setEnabled(!exporting);
    m_validate->setEnabled(!exporting);
    // The refresh mark stands for the work in progress.
    AppIcons::setButtonIcon(m_validate, exporting ? QStringLiteral("refresh") : QStringLiteral("check"),
                            QStringLiteral("onPrimary"), 18);
}

void ElectronicSignatureDialog::cancel()
{
    // The guarded pointer is null once the overlay has been destroyed, and there is then nothing
    // to close.
    if (m_overlay)
        m_overlay->closeWith();
}

bool ElectronicSignatureDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_overlay && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Back) {
            cancel();
            // Returning true consumes the key, so the overlay does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> ElectronicSignatureDialog::validate()
{
    // Disabled buttons do not stop a direct call to this public method; this keeps a dialog to one
    // export at a time.
    if (m_exporting)
        co_return;
    if (m_pad->isEmpty()) {
        SnackbarHelper::show(t("config_signature_draw_empty"), QString(), ThemeTokens::current().warning,
                             kSignatureNoticeDuration);
        co_return;
    }
    setExporting(true);
    QPointer<ElectronicSignatureDialog> self(this);
    // The strokes and the exporter are copied so that the worker thread touches neither the pad
    // nor the dialog, which may be destroyed before it ends.
    const QList<QPolygonF> strokes = m_pad->strokes();
    const Exporter exporter = m_exporter;
    QByteArray bytes;
    try {
        QFuture<QByteArray> exporting = QtConcurrent::run([exporter, strokes]() { return exporter(strokes); });
        // The event loop runs on while this waits; an exception thrown by the exporter comes out
        // here and lands in the catch below.
        bytes = co_await exporting;
    } catch (...) {
        // Said as a failed export below; the error itself is not shown.
        bytes.clear();
    }
    // The test of self comes first because m_overlay is a member and cannot be read once the
    // dialog is deleted. A closed overlay means the dialog was dismissed during the export, and
    // the bytes are dropped.
    if (!self || !m_overlay || m_overlay->isClosed())
        co_return;
    // Enabled again before the outcome is examined, so after a failed export the user can retry,
    // clear or cancel with the drawing still in place.
    setExporting(false);
    if (bytes.isEmpty()) {
        SnackbarHelper::show(t("config_signature_draw_export_error"), QString(), ThemeTokens::current().error,
                             kSignatureNoticeDuration);
        co_return;
    }
    m_overlay->closeWith(bytes);
}

QCoro::Task<std::optional<QByteArray>> ElectronicSignatureDialog::show(QWidget *context, Exporter exporter)
{
    // Gives none at once when another dialog is already open, so the caller cannot tell this from
    // a cancel.
    if (WindowOverlay::topDialog())
        co_return std::nullopt;
    QWidget *host = context ? context->window() : WindowOverlay::defaultHost();
    if (!host)
        co_return std::nullopt;
    auto *overlay = new WindowOverlay(host, WindowOverlay::Kind::Dialog, AppFormDialog::defaultBarrier(), false);
    overlay->setObjectName(QStringLiteral("electronic_signature_overlay"));
    auto *dialog = new ElectronicSignatureDialog(overlay, std::move(exporter));
    overlay->show();
    // The static show() above hides QWidget::show(), so an unqualified call would enter this
    // coroutine again instead of showing the widget.
    dialog->QWidget::show();
    overlay->setFocus();
    const QVariant result = co_await qCoro(overlay, &WindowOverlay::closed);
    if (result.typeId() != QMetaType::QByteArray)
        co_return std::nullopt;
    const QByteArray bytes = result.toByteArray();
    if (bytes.isEmpty())
        co_return std::nullopt;
    co_return bytes;
}

} // namespace app
