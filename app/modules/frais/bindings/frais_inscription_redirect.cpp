/*
 * Answers every route with the same fixed target, without looking at it.
 */
#include "app/modules/frais/bindings/frais_inscription_redirect.h"

namespace app {

std::optional<QString> FraisInscriptionRedirect::redirect(const QString &route)
{
    Q_UNUSED(route);
    return kTarget;
}

} // namespace app
