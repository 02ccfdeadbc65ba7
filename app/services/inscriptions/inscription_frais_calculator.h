#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace app {

// The fees of one enrolment computed from the local data alone: the
// registration fee, the tuition and its discounts, the tranches and the
// advance, as the fee-result map the back end answers. Plain logic: the
// enrolment service gathers the sources.
class InscriptionFraisCalculator
{
public:
    struct Inputs
    {
        bool appliquerRemiseAnnuelle = false;
        QString classe;
        bool inclureRemiseFamille = true;
        QString modalitePaiement;
        std::optional<int> nombreAvanceMois;
        std::optional<int> nombreAvanceTranches;
        int nombreEleves = 1;
        QString payerAvance = QStringLiteral("NON");
        QString remise = QStringLiteral("0");
        QString remiseType;
        QString type = QStringLiteral("inscription");
    };
    struct Sources
    {
        // Active year: its first and last calendar years.
        std::optional<QPair<QString, QString>> annee;
        // The last form data the back end gave (empty when none).
        QVariantMap formData;
        std::optional<qint64> ecoleMoisScolarite;
        std::optional<double> ecoleAvanceScolarite;
        // The class's tuition setting.
        bool hasScolarite = false;
        QString scolariteMontant = QStringLiteral("0");
        QList<qint64> montantsTranches;
        std::optional<QString> remiseAnnuelle;
        std::optional<QString> remiseFamille;
        std::optional<QString> remiseNormale;
        // The registration (or re-registration) fee, when one is set.
        std::optional<double> fraisInscription;
    };

    static QVariantMap compute(const Inputs &inputs, const Sources &sources);

    // An amount typed or stored as text, in whole francs, read by the money
    // type ("1 500 000", "1.500.000", "1500000.00"); a leading minus sign is
    // kept. Unreadable text gives 0.
    static qint64 parseMoneyInt(const QVariant &value);
    // The split of the net tuition into `count` tranches (below 1 counts as
    // 1): configured amounts first, then percentages, then equal parts.
    static QVariantList tranches(qint64 net, int count, const QList<qint64> &configured, const QList<double> &percentages);
};

} // namespace app
