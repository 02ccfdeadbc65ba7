#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/frais-inscription" is kept in the route table: it opens the fee
// configuration screen on its registration fees tab.
class FraisInscriptionRedirect : public RouteGuard
{
public:
    static inline const QString kTarget = QStringLiteral("/frais-scolarites?tab=inscription");
    std::optional<QString> redirect(const QString &route) override;
};

} // namespace app
