/*
 * Holds the values of one tuition setting and keeps the annual amount in step with its
 * instalments. Setters end in changed(); clear() and fill() emit it once, through
 * setNombreTranches(), after the other fields are set.
 */
#include "app/modules/frais/controllers/tuition_form.h"

#include <algorithm>

namespace app {

TuitionForm::TuitionForm(QObject *parent)
    : QObject(parent)
{
    setNombreTranches(kDefaultTranches);
}

void TuitionForm::setClasseId(std::optional<qint64> id)
{
    m_classeId = id;
    Q_EMIT changed();
}

void TuitionForm::setNombreTranches(int count)
{
    // The list grows but never shrinks: going from 5 fields to 3 keeps five entries, and going
    // back to 5 shows the last two again.
    m_nombreTranches = std::clamp(count, kMinTranches, kMaxTranches);
    while (m_tranches.size() < m_nombreTranches)
        m_tranches.append(std::nullopt);
    Q_EMIT changed();
}

std::optional<Money> TuitionForm::tranche(int index) const
{
    return index >= 0 && index < m_tranches.size() ? m_tranches.at(index) : std::nullopt;
}

void TuitionForm::setTranche(int index, std::optional<Money> amount)
{
    if (index < 0 || index >= m_nombreTranches)
        return;
    m_tranches[index] = amount;
    const QList<qint64> collected = collectedTranches();
    // Instalments of 200, none and 300 set the annual amount to 500. When they sum to less than
    // one franc, the amount entered by hand stays.
    if (!collected.isEmpty()) {
        qint64 sum = 0;
        for (qint64 part : collected)
            sum += part;
        m_montant = Money::fromFrancs(sum);
    }
    Q_EMIT changed();
}

void TuitionForm::setMontant(std::optional<Money> amount)
{
    m_montant = amount;
    Q_EMIT changed();
}

QList<qint64> TuitionForm::collectedTranches() const
{
    QList<qint64> out;
    qint64 sum = 0;
    for (int i = 0; i < m_nombreTranches && i < m_tranches.size(); ++i) {
        // An empty field counts as 0 so that later instalments keep their position.
        const qint64 value = m_tranches.at(i) ? m_tranches.at(i)->francs() : 0;
        out.append(value);
        sum += value;
    }
    return sum < 1 ? QList<qint64>() : out;
}

void TuitionForm::clear(int yearTranches)
{
    m_editingId.reset();
    m_classeId.reset();
    m_montant.reset();
    m_tranches.clear();
    setNombreTranches(yearTranches);
}

void TuitionForm::fill(const ParametreFraisScolarite &setting, int yearTranches)
{
    m_editingId = setting.id ? std::optional<qint64>(setting.id->toLongLong()) : std::nullopt;
    m_classeId = setting.classeId;
    m_tranches.clear();
    for (qint64 amount : setting.montantsTranches)
        m_tranches.append(Money::fromFrancs(amount));
    m_montant = Money::parse(setting.montant);
    // With 3 fields for the year and 4 stored instalments, 4 are shown; setNombreTranches() still
    // caps the count at 6.
    setNombreTranches(std::max(yearTranches, int(setting.montantsTranches.size())));
}

QString TuitionForm::problem() const
{
    // A class id of 0 counts as no class.
    if (!m_classeId || *m_classeId == 0)
        return QStringLiteral("frais_classe_required");
    if (!m_montant)
        return QStringLiteral("frais_amount_required");
    if (m_montant->isNegative())
        return QStringLiteral("frais_amount_invalid");
    return {};
}

} // namespace app
