/*
 * Turns a dialog's result into at most one success notice: a result that is no map, or whose
 * `success` is absent or false, ends silently, and an empty `message` gives way to translated
 * text.
 */
#include "app/modules/eleves/controllers/eleve_matricule_notice.h"

#include "app/shell/kit/ui_port.h"
#include "app/translations/app_translations.h"

#include <QVariantMap>

namespace app {

void notifyMatriculeDialogResult(UiPort &ui, const QVariant &result)
{
    const QVariantMap answer = result.toMap();
    if (!answer.value(QStringLiteral("success")).toBool())
        return;
    const QString message = answer.value(QStringLiteral("message")).toString();
    ui.notify(message.isEmpty() ? AppTranslations::tr(QStringLiteral("eleve_matricule_edit_success")) : message,
              AppTranslations::tr(QStringLiteral("eleve_matricule_edit_title")), WriteOutcome::Tone::Success);
}

} // namespace app
