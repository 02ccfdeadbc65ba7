/*
 * Covers the default host window with an overlay holding a small busy bar, and hands the caller a
 * closure that takes it down again. install() gives show() to the form openers as their default
 * progress display.
 */
#include "app/modules/inscriptions/views/inscription_loading_indicator.h"

#include "app/modules/inscriptions/controllers/inscription_form_opener.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/window_overlay.h"

#include <QPointer>
#include <QProgressBar>

namespace app {

std::function<void()> InscriptionLoadingIndicator::show()
{
    QWidget *host = WindowOverlay::defaultHost();
    if (!host)
        return {};
    auto *overlay = new WindowOverlay(host, WindowOverlay::Kind::Dialog, AppFormDialog::defaultBarrier(), false);
    overlay->setObjectName(QStringLiteral("inscription_loading_indicator"));
    auto *spinner = new QProgressBar(overlay);
    // A range of 0 to 0 puts the bar in its busy state, since no progress figure is known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    QPointer<QProgressBar> bar(spinner);
    // Runs with the window's size: at 1000 by 600 the bar goes to (440, 297).
    overlay->setPlacement([bar](const QSize &window) {
        if (bar)
            bar->move((window.width() - bar->width()) / 2, (window.height() - bar->height()) / 2);
    });
    overlay->show();
    // The overlay may be destroyed or closed before the caller is done; the closure then does
    // nothing.
    QPointer<WindowOverlay> guard(overlay);
    return [guard]() {
        if (guard && !guard->isClosed())
            guard->closeWith();
    };
}

void InscriptionLoadingIndicator::install()
{
    InscriptionFormOpener::setDefaultProgressShower(&InscriptionLoadingIndicator::show);
}

} // namespace app
