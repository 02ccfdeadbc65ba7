/*
 * Asks a yes or no question in a dialog over a window and delivers the answer to a callback
 * through open() or to a coroutine through ask(). Both rely on create() to build, place and show
 * the dialog. The buttons do not answer directly: they close the overlay with true or false, and
 * its closed signal carries the value to whoever waits. An empty value converts to false, so
 * closing without an answer means no.
 */
#include "app/widgets/confirm_dialog.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/translations/app_translations.h"
#include "app/widgets/window_overlay.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

ConfirmDialog::ConfirmDialog(const Options &options, WindowOverlay *overlay)
    : QFrame(overlay)
    , m_overlay(overlay)
    , m_confirm(new QPushButton(options.confirmLabel.isEmpty() ? t("common_confirm") : options.confirmLabel, this))
    , m_cancel(new QPushButton(options.cancelLabel.isEmpty() ? t("common_cancel") : options.cancelLabel, this))
    , m_destructive(options.destructive)
{
    setObjectName(QStringLiteral("confirm_dialog"));
    setAttribute(Qt::WA_StyledBackground);
    m_confirm->setObjectName(QStringLiteral("confirm_dialog_confirm"));
    m_cancel->setObjectName(QStringLiteral("confirm_dialog_cancel"));
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_cancel->setCursor(Qt::PointingHandCursor);

    const auto &space = ThemeTokens::current().spacing;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space.xl, space.xl, space.xl, space.lg);
    column->setSpacing(space.md);
    auto *title = new QLabel(options.title, this);
    title->setObjectName(QStringLiteral("confirm_dialog_title"));
    title->setWordWrap(true);
    // Hidden labels take no room in the layout, so an empty title or message leaves no blank row.
    title->setVisible(!options.title.isEmpty());
    column->addWidget(title);
    auto *message = new QLabel(options.message, this);
    message->setObjectName(QStringLiteral("confirm_dialog_message"));
    message->setWordWrap(true);
    message->setVisible(!options.message.isEmpty());
    column->addWidget(message);
    column->addSpacing(space.sm);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(space.sm);
    // The leading stretch takes the spare width and pushes both buttons to the right.
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    connect(m_confirm, &QPushButton::clicked, this, [this]() { m_overlay->closeWith(true); });
    connect(m_cancel, &QPushButton::clicked, this, [this]() { m_overlay->closeWith(false); });
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

ConfirmDialog *ConfirmDialog::create(const Options &options, QWidget *host)
{
    QWidget *window = host ? host->window() : WindowOverlay::defaultHost();
    // Null means there is no window to show the dialog on; open() and ask() both turn that into a
    // no.
    if (!window)
        return nullptr;
    auto *overlay = new WindowOverlay(window, WindowOverlay::Kind::Dialog, ThemeTokens::current().barrier, true);
    overlay->setObjectName(QStringLiteral("confirm_dialog_overlay"));
    auto *dialog = new ConfirmDialog(options, overlay);
    // The overlay is the dialog's parent and holds this callback, so the plain pointer is enough
    // here.
    overlay->setPlacement([dialog](const QSize &size) {
        const int margin = ThemeTokens::current().spacing.xl;
        // With a margin of 24, a window 400 wide gives 352 and one 1000 wide gives the limit of
        // 420. The inner max stops a tiny window from producing a negative width.
        const int width = std::min(420, std::max(0, size.width() - 2 * margin));
        // The wrapped texts make the height depend on the width. heightForWidth() returns -1 when
        // the layout has no such dependence, and the size hint is used then. The window height
        // less both margins is the limit.
        const int height
            = std::min(dialog->heightForWidth(width) > 0 ? dialog->heightForWidth(width) : dialog->sizeHint().height(),
                       size.height() - 2 * margin);
        dialog->setGeometry((size.width() - width) / 2, (size.height() - height) / 2, width, height);
    });
    overlay->show();
    dialog->show();
    // The keyboard starts on the confirm button, so Space answers yes right away.
    dialog->m_confirm->setFocus();
    return dialog;
}

ConfirmDialog *ConfirmDialog::open(const Options &options, std::function<void(bool)> done, QWidget *host)
{
    ConfirmDialog *dialog = create(options, host);
    if (!dialog) {
        // Without a window, done(false) runs before open() returns, so callers must have whatever
        // the callback uses ready before the call. Otherwise it runs when the overlay closes.
        if (done)
            done(false);
        return nullptr;
    }
    // The overlay is also the context object, so the connection and the copied callback go away
    // with it.
    QObject::connect(dialog->m_overlay, &WindowOverlay::closed, dialog->m_overlay, [done](const QVariant &value) {
        if (done)
            done(value.toBool());
    });
    return dialog;
}

// The options are taken by value because a coroutine frame does not keep a referenced argument
// alive across a suspension.
QCoro::Task<bool> ConfirmDialog::ask(Options options, QWidget *host)
{
    ConfirmDialog *dialog = create(options, host);
    if (!dialog)
        co_return false;
    // Only the value is used after the wait; the dialog must not be touched there, as it may be
    // deleted once its overlay has closed.
    const QVariant value = co_await qCoro(dialog->m_overlay, &WindowOverlay::closed);
    co_return value.toBool();
}

void ConfirmDialog::applyStyle()
{
    // The chosen token names are put into the rule by arg() before the builder receives it, so
    // they are resolved like the tokens written out in the other rules.
    const QString confirmColour = m_destructive ? QStringLiteral("{error}") : QStringLiteral("{primary}");
    const QString confirmText = m_destructive ? QStringLiteral("{onError}") : QStringLiteral("{onPrimary}");
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#confirm_dialog"), QStringLiteral("background:{surface};border-radius:{radius.xl};"))
            .rule(QStringLiteral("#confirm_dialog_title"),
                  QStringLiteral("color:{textPrimary};font-size:{type.title};font-weight:700;"))
            .rule(QStringLiteral("#confirm_dialog_message"),
                  QStringLiteral("color:{textSecondary};font-size:{type.body};"))
            .rule(QStringLiteral("#confirm_dialog_cancel"),
                  QStringLiteral("background:transparent;color:{textMuted};border:1px solid {border};"
                                 "border-radius:{radius.md};padding:10px 18px;font-weight:600;"))
            .rule(QStringLiteral("#confirm_dialog_confirm"),
                  QStringLiteral("background:%1;color:%2;border:none;border-radius:{radius.md};"
                                 "padding:10px 18px;font-weight:600;")
                      .arg(confirmColour, confirmText))
            .build());
}

} // namespace app
