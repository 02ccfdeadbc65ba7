#pragma once

#include <QList>
#include <QVariantList>
#include <QVariantMap>

namespace app {

// The payment means a payment form offers, one per account of a `getAll`
// page, in order: `id`, `nom_compte`, `numero_compte`, `methode_paiement` as
// texts (empty when absent) and `api_externes` (`id` as received, `nom`,
// `type`, `url`, and `is_default` true only from a `pivot` object whose
// `is_default` is true or 1).
QList<QVariantMap> mapComptesJournaliersFromApiList(const QVariantList &list);

} // namespace app
