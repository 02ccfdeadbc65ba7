/*
 * Opens the students' number dialog for one enrolment row. open() unpacks the argument map, wraps
 * the controller's update in a save callback and returns the dialog's result unchanged;
 * registerDialog() ties open() to the controller's dialog key.
 */
#include "app/modules/inscriptions/views/inscription_matricule_dialog.h"

#include "app/modules/eleves/dialogs/eleve_matricule_dialog.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/shell/kit/widget_ui_port.h"

#include <QPointer>

#include <functional>

namespace app {

QCoro::Task<QVariant> InscriptionMatriculeDialog::open(QVariant arguments)
{
    const QVariantMap map = arguments.toMap();
    const qint64 eleveId = map.value(QStringLiteral("eleve_id")).toLongLong();
    // Kept as a QVariant, so a missing id stays invalid, whereas a missing `eleve_id` above
    // becomes 0.
    const QVariant inscriptionId = map.value(QStringLiteral("inscription_id"));
    const QString name = map.value(QStringLiteral("name")).toString();
    const QString matricule = map.value(QStringLiteral("matricule")).toString();
    // An absent object or one of another type casts to null, and the pointer also clears itself if
    // the controller is destroyed while the dialog is open.
    QPointer<InscriptionApiController> controller =
        qobject_cast<InscriptionApiController *>(map.value(QStringLiteral("controller")).value<QObject *>());
    EleveMatriculeDialog::Save save = [eleveId, inscriptionId, controller](QString text) -> QCoro::Task<QVariantMap> {
        // Checked at save time, not at opening; the dialog then gets a failed result map.
        if (!controller)
            co_return QVariantMap{{QStringLiteral("success"), false}};
        const QVariantMap result = co_await controller->updateEleveMatricule(eleveId, inscriptionId, text);
        co_return result;
    };
    const QVariant result = co_await EleveMatriculeDialog::showOverWindow([name, matricule, save]() {
        auto *content = new EleveMatriculeDialog(name, matricule, save);
        content->setObjectName(QStringLiteral("inscription_matricule_dialog"));
        return content;
    });
    co_return result;
}

void InscriptionMatriculeDialog::registerDialog()
{
    WidgetUiPort::registerDialog(InscriptionApiController::kMatriculeDialog, &InscriptionMatriculeDialog::open);
}

} // namespace app
