/*
 * Turns the inputs of one receipt into the finished texts, tables, amounts and QR code that a copy
 * shows. Names, dates and row labels pass through normalizeText for print, while the QR values are
 * taken before that step. The payment lines decide both the tables and the tuition part of the
 * total, and the total has to be known before the QR code is built. Nothing is drawn or measured
 * here.
 */
#include "app/documents/receipts/receipt_copy.h"

#include "app/documents/receipts/inscription_receipt_inputs.h"
#include "app/documents/receipts/inscription_receipt_service.h"

#include <algorithm>

namespace app {

namespace {

// Blank parts are dropped before joining, so a missing first name leaves no stray space: {" ", "A
// "} gives "A".
QString receiptJoinedNames(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            kept << part.trimmed();
    }
    return kept.join(QLatin1Char(' '));
}

} // namespace

ReceiptCopy ReceiptCopy::build(const InscriptionReceiptInputs &in, const std::optional<QString> &remiseInscription,
                               double density, const ReceiptHeader &header, const QImage &signature,
                               const QImage &cachet)
{
    using S = InscriptionReceiptService;
    ReceiptCopy copy;
    copy.header = header;
    copy.density = std::clamp(density, 0.65, 1.0);
    copy.matricule = S::normalizeText(in.matricule);
    copy.eleve = S::normalizeText(receiptJoinedNames({in.prenom, in.nom}));
    copy.parent = S::normalizeText(in.nomParent).trimmed();
    copy.telephone = S::normalizeText(in.telephoneParent).trimmed();
    // Trimmed so that a missing class or group leaves no space at the edge. The QR values reuse
    // this text before normalisation.
    const QString classe = (in.classeNom + QLatin1Char(' ') + in.groupeNom).trimmed();
    copy.classe = S::normalizeText(classe);
    copy.annee = S::normalizeText(in.anneeScolaire);
    copy.date = S::normalizeText(S::formatReceiptDate(in.date));
    // Normalised only when present: normalizeText would turn none into an empty string and lose
    // the difference.
    copy.reference = S::displayableNumeroRecu(in.numeroRecu, in.paiementId);
    if (copy.reference)
        copy.reference = S::normalizeText(*copy.reference);

    // Detail lists: the registration fee, then the paid lines (supplies
    // apart) or else the tuition; never a line of 0 or less but the
    // fallback one.
    QList<ReceiptDetailLine> main;
    QList<ReceiptDetailLine> supplies;
    const double remise = S::remiseValue(in.remise);
    if (in.montantInscription > 0) {
        // A positive value means the optional is set, which the dereference in the label relies
        // on. The discount text is printed as given.
        const bool discounted = S::remiseValue(remiseInscription) > 0;
        const QString label = discounted ? QStringLiteral("Frais d'inscription (remise ") + *remiseInscription
                                               + QStringLiteral(" GNF)")
                                         : QStringLiteral("Frais d'inscription");
        main << ReceiptDetailLine{in.montantInscription, label};
    }
    // One line with a label and a positive amount is enough to leave the plain tuition figures
    // unused.
    const bool anyPaidLine = std::any_of(in.lignesDetail.cbegin(), in.lignesDetail.cend(), [](const ReceiptDetailLine &l) {
        return !l.label.trimmed().isEmpty() && l.amount > 0;
    });
    double tuition = 0;
    if (anyPaidLine) {
        for (const ReceiptDetailLine &line : in.lignesDetail) {
            // Amounts are summed before the label is checked, so a paid line with a blank label
            // counts in the total without a row.
            if (line.amount > 0)
                tuition += line.amount;
            const QString label = line.label.trimmed();
            if (label.isEmpty() || !(line.amount > 0))
                continue;
            if (label.toLower().startsWith(QLatin1String("fourniture")))
                supplies << ReceiptDetailLine{line.amount, S::displayDetailLabel(label)};
            else
                main << ReceiptDetailLine{line.amount, label};
        }
        // The discount gets its own row but leaves `tuition` alone: lines of 50 000 and 20 000
        // with a discount of 5 000 still add 70 000.
        if (remise > 0)
            main << ReceiptDetailLine{remise, QStringLiteral("Remise accordee")};
    } else {
        if (in.montantScolarite > 0) {
            const QString label = remise > 0 ? QStringLiteral("Frais de scolarite (remise ") + S::formatGnf(remise)
                                                   + QStringLiteral(" GNF)")
                                             : QStringLiteral("Frais de scolarite");
            main << ReceiptDetailLine{in.montantScolarite, label};
        }
        // The row above shows montantScolarite, but the total takes montantPaye when it is
        // positive: 100 000 and 40 000 add 40 000.
        tuition = in.montantPaye > 0 ? in.montantPaye : in.montantScolarite;
    }
    // Keeps at least one row to draw when neither fees nor paid lines gave any; its amount can be
    // 0.
    if (main.isEmpty() && supplies.isEmpty())
        main << ReceiptDetailLine{in.montantInscription + in.montantScolarite, QStringLiteral("Frais d'inscription")};
    for (ReceiptDetailLine &line : main)
        line.label = S::normalizeText(line.label);
    for (ReceiptDetailLine &line : supplies)
        line.label = S::normalizeText(line.label);
    if (!main.isEmpty() && !supplies.isEmpty()) {
        copy.tables << Table{QStringLiteral("Inscription & avance"), main}
                    << Table{QStringLiteral("Frais de fournitures"), supplies};
    } else if (!supplies.isEmpty()) {
        copy.tables << Table{QStringLiteral("Frais de fournitures"), supplies};
    } else {
        copy.tables << Table{QStringLiteral("Détail du paiement"), main};
    }
    copy.total = std::max(0.0, in.montantInscription + tuition);
    copy.montantRestant = in.montantRestant;

    ReceiptQrValues qr;
    qr.classe = classe;
    qr.date = in.date;
    qr.ecole = in.branding.ecoleNom;
    qr.instanceId = in.branding.instanceId;
    qr.matricule = in.matricule;
    qr.montant = in.montantTotal.value_or(copy.total);
    qr.nom = in.nom;
    qr.numero = S::displayableNumeroRecu(in.numeroRecu, in.paiementId);
    qr.paiementId = in.paiementId;
    qr.prenom = in.prenom;
    copy.verifyUrl = S::recuInscriptionQrPayload(qr);
    // Low correction needs the fewest modules for a given text, which keeps them larger in a fixed
    // square.
    copy.qrCode = QrCode::encode(copy.verifyUrl.toUtf8(), QrCode::ErrorCorrection::Low);

    copy.signature = signature;
    copy.cachet = cachet;
    copy.nomSignataire = S::normalizeText(in.branding.nomSignataire).trimmed();
    copy.posteSignataire = S::normalizeText(in.branding.posteSignataire).trimmed();
    return copy;
}

} // namespace app
