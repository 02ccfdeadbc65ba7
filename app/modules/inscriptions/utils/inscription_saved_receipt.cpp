/*
 * Turns the detail map of a saved enrolment into the inputs of its printed receipt, working only
 * on the maps and the date passed in and keeping no state. Control enters through build, which
 * picks nested maps and lists out by their exact variant type, adds up the amounts and collects
 * one detail line per paid month or supply. With nothing paid it returns a Failure instead of
 * inputs. The amount, reference and date readers it uses along the way are public, so they can
 * also be called on their own and in any order.
 */
#include "app/modules/inscriptions/utils/inscription_saved_receipt.h"

#include "app/utils/decimal_rounding.h"

#include <QDateTime>
#include <QList>

#include <cmath>

namespace app {

namespace {

// Only a true map passes. Any other type gives an empty map, whose lookups return invalid
// variants, so callers read empty texts and zero amounts without checking first.
QVariantMap receiptMap(const QVariantMap &source, const QString &key)
{
    const QVariant value = source.value(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

// Entries that are not maps are dropped and the rest keep their order, which matters because build
// and receiptDate both treat the first payment as the reference one.
QList<QVariantMap> receiptMaps(const QVariantMap &source, const QString &key)
{
    QList<QVariantMap> out;
    const QVariant value = source.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        return out;
    for (const QVariant &entry : value.toList())
        if (entry.typeId() == QMetaType::QVariantMap)
            out.append(entry.toMap());
    return out;
}

bool receiptValuePresent(const QVariant &value)
{
    // Both tests are needed: a variant can be valid and still null, as with the nullptr variant Qt
    // makes from a JSON null.
    return value.isValid() && !value.isNull();
}

QString receiptText(const QVariant &value)
{
    return receiptValuePresent(value) ? value.toString() : QString();
}

// An ISO date or date-time gives its date; none otherwise.
std::optional<QString> receiptIsoDate(const QString &text)
{
    // The readings are tried in turn and the first valid one wins. The day returned is the one
    // written in the text, as nothing is converted to local time.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QDate date = QDate::fromString(trimmed, Qt::ISODate);
    if (date.isValid())
        return date.toString(Qt::ISODate);
    const QDateTime dateTime = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (dateTime.isValid())
        return dateTime.date().toString(Qt::ISODate);
    const QDateTime plain = QDateTime::fromString(trimmed, Qt::ISODate);
    if (plain.isValid())
        return plain.date().toString(Qt::ISODate);
    return std::nullopt;
}

} // namespace

double InscriptionSavedReceipt::parseReceiptAmount(const QVariant &value)
{
    if (!receiptValuePresent(value))
        return 0;
    // Numbers skip the text path below, so separators are only interpreted for values that arrive
    // as text or another non-numeric type.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        break;
    }
    QString text = value.toString().trimmed();
    text.remove(QLatin1Char(' '));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

std::optional<QString> InscriptionSavedReceipt::displayableRecuRef(const QVariant &value)
{
    if (!receiptValuePresent(value))
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // lastIndexOf gives -1 when a separator is absent, so the larger of the two is the last
    // separator of either kind, and -1 means there is no path to cut.
    const qsizetype cut = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        text = text.mid(cut + 1);
    // The lower-case copy serves only for the comparison; the reference keeps its own case, so
    // "RECU_7.PDF" becomes "RECU_7".
    const QString lower = text.toLower();
    for (const char *extension : {".pdf", ".png", ".jpg", ".jpeg"}) {
        if (lower.endsWith(QLatin1String(extension))) {
            text.chop(qsizetype(qstrlen(extension)));
            // At most one extension is removed: "recu.png.pdf" gives "recu.png".
            break;
        }
    }
    // Tested again because the cuts can use up the whole text: "dossier/" and ".pdf" both end here
    // with no reference.
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString InscriptionSavedReceipt::receiptDate(const QVariantMap &detail, const QVariantMap &listItem, const QDate &today)
{
    // Candidates are listed from most to least specific, and the loop below returns on the first
    // one that is not blank.
    QList<QVariant> candidates;
    const QList<QVariantMap> paiements = receiptMaps(detail, QStringLiteral("paiements_inscription"));
    if (!paiements.isEmpty()) {
        const QVariantMap &first = paiements.first();
        const QVariant paid = first.value(QStringLiteral("date_paiement"));
        // The creation date stands in only when the payment date is absent or null.
        candidates.append(receiptValuePresent(paid) ? paid : first.value(QStringLiteral("created_at")));
    }
    candidates.append(detail.value(QStringLiteral("created_at")));
    candidates.append(listItem.value(QStringLiteral("created_at")));
    for (const QVariant &candidate : candidates) {
        if (!receiptValuePresent(candidate))
            continue;
        const QString text = candidate.toString();
        if (const auto iso = receiptIsoDate(text))
            return *iso;
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            continue;
        // A text that is not ISO still ends the search: "05/03/2024 14:10" gives "05/03/2024", and
        // later candidates are not consulted.
        return trimmed.size() >= 10 ? trimmed.left(10) : trimmed;
    }
    return today.toString(Qt::ISODate);
}

// Gathers the amounts first, since they decide between failure and inputs, then fills the inputs
// field by field.
std::variant<InscriptionReceiptInputs, InscriptionSavedReceipt::Failure>
InscriptionSavedReceipt::build(const QVariantMap &detail, const QVariantMap &listItem, const QDate &today)
{
    const QVariantMap eleve = receiptMap(detail, QStringLiteral("eleve"));
    const QVariantMap classe = receiptMap(detail, QStringLiteral("classe"));
    const QVariantMap groupe = receiptMap(detail, QStringLiteral("groupe"));
    const QVariantMap annee = receiptMap(detail, QStringLiteral("annee"));
    const QVariant scolariteValue = detail.value(QStringLiteral("scolarite"));
    const bool hasScolarite = scolariteValue.typeId() == QMetaType::QVariantMap;
    const QVariantMap scolarite = hasScolarite ? scolariteValue.toMap() : QVariantMap();
    const QList<QVariantMap> paiements = receiptMaps(detail, QStringLiteral("paiements_inscription"));
    const QList<QVariantMap> fournitures = receiptMaps(detail, QStringLiteral("paiements_frais_fourniture"));

    double totalInscription = 0;
    for (const QVariantMap &paiement : paiements)
        totalInscription += parseReceiptAmount(paiement.value(QStringLiteral("montant")));

    QList<ReceiptDetailLine> lignes;
    double totalScolarite = 0;
    for (const QVariantMap &mois : receiptMaps(scolarite, QStringLiteral("mois"))) {
        const double amount = parseReceiptAmount(mois.value(QStringLiteral("montant_paye")));
        // Amounts up to 0.01, negatives included, give neither a line nor a share of the total, so
        // the lines and the tuition and supply sums always agree.
        if (amount <= 0.01)
            continue;
        const QString name = receiptText(mois.value(QStringLiteral("mois"))).trimmed();
        lignes.append({amount, name.isEmpty() ? QStringLiteral("Avance scolarite")
                                              : QStringLiteral("Avance scolarite - ") + name});
        totalScolarite += amount;
    }
    double totalFournitures = 0;
    for (const QVariantMap &fourniture : fournitures) {
        const double amount = parseReceiptAmount(fourniture.value(QStringLiteral("montant")));
        if (amount <= 0.01)
            continue;
        const QString name = receiptText(fourniture.value(QStringLiteral("frais_fourniture_nom"))).trimmed();
        lignes.append({amount, QStringLiteral("Fourniture · ") + (name.isEmpty() ? QStringLiteral("Fourniture") : name)});
        totalFournitures += amount;
    }
    // Registration alone or a single line is enough to print: no registration payment but one
    // month paid 5000 still gives a receipt.
    if (totalInscription <= 0.01 && lignes.isEmpty())
        return Failure{QStringLiteral("Aucun paiement à imprimer pour cette inscription")};

    const double restant = hasScolarite ? parseReceiptAmount(scolarite.value(QStringLiteral("montant_restant"))) : 0;
    const double reduction = hasScolarite ? parseReceiptAmount(scolarite.value(QStringLiteral("reduction"))) : 0;

    InscriptionReceiptInputs inputs;
    if (!paiements.isEmpty()) {
        bool ok = false;
        const qint64 id = paiements.first().value(QStringLiteral("id")).toLongLong(&ok);
        // An identifier that does not convert leaves paiementId at its default rather than storing
        // the 0 that toLongLong returns on failure.
        if (ok)
            inputs.paiementId = id;
        inputs.numeroRecu = displayableRecuRef(paiements.first().value(QStringLiteral("recu")));
    }
    // The tuition reference is a fallback, used when there is no registration payment or its
    // reference is blank.
    if (!inputs.numeroRecu)
        inputs.numeroRecu = displayableRecuRef(scolarite.value(QStringLiteral("recu")));

    inputs.anneeScolaire = receiptText(annee.value(QStringLiteral("nom")));
    inputs.classeNom = receiptText(classe.value(QStringLiteral("nom")));
    inputs.groupeNom = receiptText(groupe.value(QStringLiteral("nom")));
    inputs.nom = receiptText(eleve.value(QStringLiteral("nom")));
    inputs.prenom = receiptText(eleve.value(QStringLiteral("prenom")));
    inputs.matricule = receiptText(eleve.value(QStringLiteral("matricule")));
    inputs.date = receiptDate(detail, listItem, today);
    inputs.montantPaye = 0;
    inputs.montantInscription = totalInscription;
    inputs.montantScolarite = 0;
    // With 10000 for registration, two months at 5000 and a supply at 2000, the total is 22000 and
    // the three detail lines carry 12000 of it.
    inputs.montantTotal = totalScolarite + totalInscription + totalFournitures;

    const QVariant parentValue = detail.value(QStringLiteral("parent"));
    const QVariantMap parent = parentValue.typeId() == QMetaType::QVariantMap ? parentValue.toMap() : QVariantMap();
    QStringList parentNames;
    for (const QString &key : {QStringLiteral("prenom"), QStringLiteral("nom")}) {
        const QString part = receiptText(parent.value(key)).trimmed();
        if (!part.isEmpty())
            parentNames.append(part);
    }
    if (!parentNames.isEmpty())
        inputs.nomParent = parentNames.join(QLatin1Char(' '));
    // The first phone that is not blank wins, the parent's own before the two held on the student.
    for (const QVariant &phone : {parent.value(QStringLiteral("telephone")), eleve.value(QStringLiteral("telephone2")),
                                  eleve.value(QStringLiteral("telephone"))}) {
        const QString trimmed = receiptText(phone).trimmed();
        if (!trimmed.isEmpty()) {
            inputs.telephoneParent = trimmed;
            break;
        }
    }
    // Without a positive reduction, remise is left unset. Rounding comes before the cast because a
    // cast to an integer drops the decimals.
    if (reduction > 0)
        inputs.remise = QString::number(qint64(roundHalfUp(reduction, 0)));
    inputs.lignesDetail = lignes;
    inputs.montantRestant = restant;
    return inputs;
}

} // namespace app
