#pragma once

#include "app/documents/receipts/inscription_receipt_inputs.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <variant>

namespace app {

// The receipt of an enrolment already saved: its detail map (the back end's
// or the cached one) turned into the receipt's inputs. The branding is left
// for the caller, which loads it only once the inputs are known.
class InscriptionSavedReceipt
{
public:
    // Why no receipt can be drawn: the text shown after "Exception: ".
    struct Failure
    {
        QString message;
    };

    // Absent gives 0; numbers as they are; texts trimmed, spaces dropped,
    // commas read as points ("2 500,5" is 2500.5); anything else 0.
    static double parseReceiptAmount(const QVariant &value);
    // A stored receipt reference reduced to what the receipt shows: the last
    // path segment without an image or PDF extension ("…/recu_paiement_42.pdf"
    // gives "recu_paiement_42"); none when blank.
    static std::optional<QString> displayableRecuRef(const QVariant &value);
    // The receipt date: the first registration payment's payment or creation
    // date, then the detail's and the list item's creation date, as an ISO
    // date; unreadable texts cut to 10 characters; else `today`.
    static QString receiptDate(const QVariantMap &detail, const QVariantMap &listItem, const QDate &today);

    // The inputs, or why there is nothing to print.
    static std::variant<InscriptionReceiptInputs, Failure> build(const QVariantMap &detail,
                                                                 const QVariantMap &listItem, const QDate &today);
};

} // namespace app
