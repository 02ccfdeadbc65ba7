#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// Discount rules of the enrolment screens.
class InscriptionRemiseHelper
{
public:
    // A typed discount in whole francs: an amount as typed, or, for the kind
    // "pourcentage", a share of `base` clamped to 0..100 %. Empty, unreadable
    // or not above 0 gives 0.
    static qint64 resolveMontantGnf(std::optional<double> base, const QString &kind, const QString &typed);

    // Whether the annual discount applies: the whole year paid in advance
    // (every tranche, every school month) or an advance covering the net
    // tuition. `frais` is the fee-result map.
    static bool shouldApplyRemiseAnnuelle(const QString &avance, const QVariantMap &frais, const QString &modalite,
                                          std::optional<int> nombreAvanceMois, std::optional<int> nombreAvanceTranches,
                                          const QString &payerAvance, int nombreMoisSelectionnes);

    // Halves away from zero.
    static qint64 roundHalfAway(double value);
};

} // namespace app
