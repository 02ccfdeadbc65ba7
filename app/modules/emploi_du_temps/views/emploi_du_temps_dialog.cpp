/*
 * Opens one teacher's timetable as a panel over a window and keeps a controller registered for as
 * long as the panel is open. A single coroutine registers the controller under a fresh tag, starts
 * it, builds the view that finds it again by that tag, then suspends until the overlay closes and
 * removes both.
 */
#include "app/modules/emploi_du_temps/views/emploi_du_temps_dialog.h"

#include "app/core/service_registry.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/emploi_du_temps/controllers/emploi_du_temps_controller.h"
#include "app/modules/emploi_du_temps/views/emploi_du_temps_view.h"
#include "app/services/classes/classe_api_service.h"
#include "app/services/cours/cour_api_service.h"
#include "app/widgets/window_overlay.h"

#include <QCoroSignal>
#include <QPointer>

namespace app {

namespace {

// Only goes up: if closing the first of two dialogs lowered it, the next one would get the tag of
// the second, which is still registered.
int gEmploiDialogCount = 0;

} // namespace

QString EmploiDuTempsDialog::nextTag()
{
    return QStringLiteral("emploi_du_temps_dialog_%1").arg(gEmploiDialogCount + 1);
}

QCoro::Task<void> EmploiDuTempsDialog::openForEnseignant(qint64 enseignantId, QString enseignantNom, QWidget *window)
{
    QWidget *host = window ? window->window() : WindowOverlay::defaultHost();
    if (!host)
        co_return;
    const QString tag = nextTag();
    // Must rise before the coroutine first suspends, or an overlapping call would compute the same
    // tag. From 0, the tag ends in "_1" and the count becomes 1.
    ++gEmploiDialogCount;
    ServiceRegistry &registry = ServiceRegistry::instance();
    auto *controller = registry.put<EmploiDuTempsController>(
        std::make_unique<EmploiDuTempsController>(CourApiService::ensureRegistered(),
                                                  ClasseApiService::ensureRegistered()),
        RegistryOptions{true, tag});
    controller->start();

    auto *overlay = new WindowOverlay(host, WindowOverlay::Kind::Panel, ThemeTokens::current().barrier, false);
    overlay->setObjectName(QStringLiteral("emploi_dialog_overlay"));
    EmploiDuTempsView::Options options;
    options.inDialog = true;
    options.controllerTag = tag;
    options.enseignantId = enseignantId;
    options.enseignantNom = enseignantNom;
    QPointer<EmploiDuTempsView> view = new EmploiDuTempsView(options, overlay);
    QPointer<WindowOverlay> guard(overlay);
    overlay->setPlacement([view](const QSize &size) {
        if (!view)
            return;
        // The margin of 24 applies only while more than 320 stays free between the two sides: a
        // width of 369 leaves 321, while 368 gives no margin and the view fills the overlay.
        const int margin = size.width() > 2 * 24 + 320 ? 24 : 0;
        view->setGeometry(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin);
    });
    QObject::connect(view, &EmploiDuTempsView::closeRequested, overlay, [guard]() {
        if (guard)
            guard->closeWith();
    });
    overlay->show();
    view->show();
    // The view is a child of the overlay and may already be gone on resuming; its QPointer is then
    // null and the delete does nothing.
    co_await qCoro(overlay, &WindowOverlay::closed);
    // The screen goes before its controller.
    delete view.data();
    registry.remove<EmploiDuTempsController>(tag);
}

} // namespace app
