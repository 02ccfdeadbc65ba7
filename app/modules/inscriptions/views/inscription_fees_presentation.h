#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace app {

struct FraisData;

// The plain rules behind the fees step's panels: what the fee cards are
// given, which entries the payment-means lists offer and how their labels
// read, and how the gateway panel reads the amounts of a transaction.
class InscriptionFeesPresentation {
public:
    // The advance the fee cards show: the digits of the typed text, else the
    // advance the fee computation proposed, else 0.
    static double cardsAvance(const QString &avanceText, const std::optional<FraisData> &frais);

    // The payment-means section is shown when an advance is paid, supplies
    // are ticked, or an edit moves the registration fee by more than 0.5.
    static bool showsPaymentMeans(const QString &payerAvance, bool suppliesTicked, double inscriptionFeeDelta);

    // "Tranche 2" key: "tranche_2".
    static QString trancheKey(int number);
    // "33.3% · max 500 000 FGN" for a tranche tile.
    static QString trancheCaption(double pourcentage, double maximum);
    // The width of one of the three tiles of a row, given the width inside
    // the picker's box.
    static int tileWidth(int innerWidth);

    // One journal account as the account list offers it.
    struct CompteEntry {
        qint64 id = 0;
        QString label;
        int apiCount = 0;
    };
    // The account list: ids parsed as integers, unparsable and repeated ids
    // left out (the first wins); a chosen id missing from the list is added
    // at the end, labelled by itself.
    static QList<CompteEntry> compteEntries(const QList<QVariantMap> &comptes, std::optional<qint64> current);
    // "Caisse (Espèces)", or the name alone without a method.
    static QString compteLabel(const QString &nom, const QString &methode);
    // The chosen account's number, trimmed; empty when none.
    static QString numeroComptePourCompte(std::optional<qint64> id, const QList<QVariantMap> &comptes);

    // One external account of the means list.
    struct ApiEntry {
        std::optional<qint64> id;
        QString nom;
        bool isDefault = false;
    };
    static QList<ApiEntry> apiEntries(const QList<QVariantMap> &apis);
    // The value of the manual-payment entry of the means list.
    static constexpr qint64 kManualEntry = -1;

    // A transaction amount: numbers as they are; text without blanks and
    // commas ("12 500" and "12,500" give 12500, "1,5" gives 15); anything
    // else 0.
    static double safeToDouble(const QVariant &value);
    // The amount of a collected payment: `paid_amount`, else `amount`.
    static double collectedAmount(const QVariantMap &transaction);
};

} // namespace app
