#include "app/widgets/snackbar_helper.h"

#include "app/documents/file_saver.h"

#include "app/widgets/animation_clock.h"
#include "app/widgets/app_snackbar.h"
#include "app/widgets/window_overlay.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace app {

namespace {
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
    clock->callLater(0, qApp, [guard, message, title, backgroundColor, duration, actionLabel, onAction]() {
        QWidget *target = host();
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
