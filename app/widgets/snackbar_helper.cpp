/*
 * Shows one message bar at a time in the window that WindowOverlay::defaultHost names. The calls
 * funnel down: showOutcome picks a title and colour, show passes on an empty action, and
 * showWithAction queues the work on the animation clock. The queued step deletes the old bar,
 * creates the new one and queues its deletion in turn. These steps share one guarded pointer to
 * the bar on screen.
 */
#include "app/widgets/snackbar_helper.h"

#include "app/documents/file_saver.h"

#include "app/translations/app_translations.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/app_snackbar.h"
#include "app/widgets/window_overlay.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace app {

namespace {
// However a bar is destroyed, the QPointer then reads null, so current() and the next message do
// not touch a dead bar.
QPointer<AppSnackbar> &shown()
{
    static QPointer<AppSnackbar> bar;
    return bar;
}

} // namespace

AppSnackbar *SnackbarHelper::current()
{
    return shown().data();
}

QWidget *SnackbarHelper::host()
{
    return WindowOverlay::defaultHost();
}

QColor SnackbarHelper::toneColor(WriteOutcome::Tone tone)
{
    switch (tone) {
    case WriteOutcome::Tone::Success:
        return QColor(0x4C, 0xAF, 0x50);
    case WriteOutcome::Tone::Warning:
        return QColor(0xF5, 0x7C, 0x00);
    // An error has the same red as a message shown without a colour.
    case WriteOutcome::Tone::Error:
        break;
    }
    return defaultColor();
}

void SnackbarHelper::showOutcome(const WriteOutcome &outcome)
{
    QString title;
    switch (outcome.tone()) {
    case WriteOutcome::Tone::Success:
        title = AppTranslations::tr(QStringLiteral("common_success"));
        break;
    case WriteOutcome::Tone::Warning:
        title = AppTranslations::tr(QStringLiteral("common_saved_locally"));
        break;
    case WriteOutcome::Tone::Error:
        title = AppTranslations::tr(QStringLiteral("common_error"));
        break;
    }
    show(outcome.displayMessage(), title, toneColor(outcome.tone()));
}

void SnackbarHelper::show(const QString &message, const QString &title, const QColor &backgroundColor,
                          std::chrono::milliseconds duration)
{
    showWithAction(message, title, backgroundColor, duration, QString(), {});
}

void SnackbarHelper::showWithAction(const QString &message, const QString &title, const QColor &backgroundColor,
                                    std::chrono::milliseconds duration, const QString &actionLabel,
                                    std::function<void()> onAction)
{
    AnimationClock *clock = AnimationClock::current();
    QPointer<AnimationClock> guard(clock);
    // The host is looked up when this step runs, so a navigation made in between counts.
    // Everything is captured by value because the caller has returned by then.
    clock->callLater(0, qApp, [guard, message, title, backgroundColor, duration, actionLabel, onAction]() {
        QWidget *target = host();
        // With no window or no clock left the message is dropped, and a bar already on screen
        // stays.
        if (!target || !guard)
            return;
        delete shown().data();
        auto *bar = new AppSnackbar(message, title, backgroundColor, target);
        if (!actionLabel.isEmpty())
            bar->setAction(actionLabel, onAction);
        shown() = bar;
        bar->show();
        guard->callLater(duration.count(), bar, [bar]() { delete bar; });
    });
}

void SnackbarHelper::installFileSaverNotice()
{
    FileSaver::setNotifier([](const QString &message, const QString &title, const QColor &background,
                              std::chrono::milliseconds duration) { show(message, title, background, duration); });
}

} // namespace app
