/*
 * Gathers the stateless rules behind the fees display: captions, keys, sizes, and the reading of
 * loosely typed maps into entries and amounts. The account and API lists go through one id reader,
 * inscriptionFeesIntId(), so an id sent as a number or as text is recognised alike. Unreadable
 * values become "none" for an id and 0 for an amount.
 */
#include "app/modules/inscriptions/views/inscription_fees_presentation.h"

#include "app/data/models/frais_data.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"

#include <QSet>

#include <cmath>

namespace app {

// Typed digits win over the stored advance: "1 500 000" gives 1500000, and a typed "0" gives 0
// even when an advance is stored. Only a text without digits falls back to avancePayer, then to 0.
double InscriptionFeesPresentation::cardsAvance(const QString &avanceText, const std::optional<FraisData> &frais)
{
    QString digits;
    for (const QChar c : avanceText) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (!digits.isEmpty()) {
        bool ok = false;
        const double value = digits.toDouble(&ok);
        if (ok)
            return value;
    }
    if (frais && frais->avancePayer)
        return *frais->avancePayer;
    return 0;
}

// One reason is enough. The fee difference counts in both directions and must exceed half a unit,
// so -1 shows the means while 0.5 doesn't.
bool InscriptionFeesPresentation::showsPaymentMeans(const QString &payerAvance, bool suppliesTicked,
                                                    double inscriptionFeeDelta)
{
    return payerAvance == QLatin1String("OUI") || suppliesTicked || std::abs(inscriptionFeeDelta) > 0.5;
}

QString InscriptionFeesPresentation::trancheKey(int number)
{
    return QStringLiteral("tranche_") + QString::number(number);
}

// The percentage keeps one decimal: 33.333 shows as "33.3%".
QString InscriptionFeesPresentation::trancheCaption(double pourcentage, double maximum)
{
    return QString::number(pourcentage, 'f', 1) + QStringLiteral("% · max ") + InscriptionAmountFormats::formFgn(maximum);
}

// Integer division rounds down: 376 gives (376 - 16) / 3 = 120. A width under 16, as before the
// first layout, is held at 0.
int InscriptionFeesPresentation::tileWidth(int innerWidth)
{
    return std::max(0, (innerWidth - 16) / 3);
}

namespace {

// Goes through text so that 12 and " 12 " both give 12. "abc", "12.5" and an empty text give none,
// which keeps them distinct from an id of 0.
std::optional<qint64> inscriptionFeesIntId(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 id = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

} // namespace

// Keeps the order received; an entry without a readable id is skipped, and of two with the same id
// the first wins.
QList<InscriptionFeesPresentation::CompteEntry>
InscriptionFeesPresentation::compteEntries(const QList<QVariantMap> &comptes, std::optional<qint64> current)
{
    QList<CompteEntry> out;
    QSet<qint64> seen;
    for (const QVariantMap &map : comptes) {
        const std::optional<qint64> id = inscriptionFeesIntId(map.value(QStringLiteral("id")));
        if (!id || seen.contains(*id))
            continue;
        seen.insert(*id);
        CompteEntry entry;
        entry.id = *id;
        entry.label = compteLabel(map.value(QStringLiteral("nom_compte")).toString(),
                                  map.value(QStringLiteral("methode_paiement")).toString());
        entry.apiCount = int(map.value(QStringLiteral("api_externes")).toList().size());
        out.append(entry);
    }
    // A selected account absent from the list still gets an entry, labelled with its number, so
    // the current choice can be displayed.
    if (current && !seen.contains(*current)) {
        CompteEntry entry;
        entry.id = *current;
        entry.label = QString::number(*current);
        out.append(entry);
    }
    return out;
}

QString InscriptionFeesPresentation::compteLabel(const QString &nom, const QString &methode)
{
    if (methode.isEmpty())
        return nom;
    return nom + QStringLiteral(" (") + methode + QLatin1Char(')');
}

// The first account with this id answers. The early return matters: an empty id would otherwise
// equal the empty result of an unreadable one and match that account.
QString InscriptionFeesPresentation::numeroComptePourCompte(std::optional<qint64> id, const QList<QVariantMap> &comptes)
{
    if (!id)
        return {};
    for (const QVariantMap &map : comptes) {
        if (inscriptionFeesIntId(map.value(QStringLiteral("id"))) == id)
            return map.value(QStringLiteral("numero_compte")).toString().trimmed();
    }
    return {};
}

// Unlike compteEntries(), this keeps every map, including duplicates and those whose id can't be
// read.
QList<InscriptionFeesPresentation::ApiEntry> InscriptionFeesPresentation::apiEntries(const QList<QVariantMap> &apis)
{
    QList<ApiEntry> out;
    for (const QVariantMap &map : apis) {
        ApiEntry entry;
        const QVariant id = map.value(QStringLiteral("id"));
        if (id.typeId() == QMetaType::Int || id.typeId() == QMetaType::LongLong || id.typeId() == QMetaType::UInt
            || id.typeId() == QMetaType::ULongLong)
            entry.id = id.toLongLong();
        else
            entry.id = inscriptionFeesIntId(id);
        entry.nom = map.value(QStringLiteral("nom")).toString();
        const QVariant isDefault = map.value(QStringLiteral("is_default"));
        // A boolean is taken as it is; other types count only when their text is "1", so the
        // number 1 and " 1 " are true while the text "true" is not.
        entry.isDefault = (isDefault.typeId() == QMetaType::Bool && isDefault.toBool())
                          || (isDefault.typeId() != QMetaType::Bool && isDefault.isValid()
                              && isDefault.toString().trimmed() == QLatin1String("1"));
        out.append(entry);
    }
    return out;
}

// Commas and all white space are removed from a text before reading, so "1,250 000" gives 1250000.
// Types not listed, a boolean for instance, give 0.
double InscriptionFeesPresentation::safeToDouble(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString: {
        QString text = value.toString();
        text.remove(QLatin1Char(','));
        QString compact;
        for (const QChar c : text) {
            if (!c.isSpace())
                compact.append(c);
        }
        bool ok = false;
        const double parsed = compact.toDouble(&ok);
        return ok ? parsed : 0;
    }
    default:
        return 0;
    }
}

// paid_amount wins as soon as it is present, even at 0: with paid_amount 0 and amount 5000 the
// result is 0. Only an absent or null value falls back to amount.
double InscriptionFeesPresentation::collectedAmount(const QVariantMap &transaction)
{
    const QVariant paid = transaction.value(QStringLiteral("paid_amount"));
    if (paid.isValid() && !paid.isNull())
        return safeToDouble(paid);
    return safeToDouble(transaction.value(QStringLiteral("amount")));
}

} // namespace app
