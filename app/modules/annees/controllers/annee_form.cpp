/*
 * Holds the values of one academic year while it is created or edited. The name is a validated
 * field of the base form; months, modality, count and shares are plain members announced together
 * by choicesChanged(). Changing the count rebuilds equal shares, whereas clear() leaves a count of
 * 3 with no shares, which passes as valid.
 */
#include "app/modules/annees/controllers/annee_form.h"

#include "app/services/annees/annee_api_service.h"

#include <QtMath>

namespace app {

namespace {

// A name of blanks is no name: it would be sent empty.
FieldValidator anneeNameRequired()
{
    return [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (value.trimmed().isEmpty())
            return ValidationMessage::fromKey(QStringLiteral("annees_form_name_required"));
        return std::nullopt;
    };
}

} // namespace

AnneeForm::AnneeForm(QObject *parent)
    : FormController(parent)
{
    addField(kNom, {anneeNameRequired()});
}

void AnneeForm::startNew()
{
    // clear() leaves the edited year in place, so it is dropped here; otherwise a new year would
    // be saved as an update.
    m_editing.reset();
    clear();
}

void AnneeForm::startEditing(const Annee &annee)
{
    m_editing = annee;
    clearErrors();
    load({{kNom, annee.description.isEmpty() ? annee.anneeEnCours : annee.description}});
    m_moisIds = AnneeApiService::convertMonthNamesToIds(annee.selectedMonths);
    m_modalite = annee.modalitePaiement;
    m_nombreTranches = int(annee.nombreTranches);
    // The count must be set first, since the equal shares are computed from it: 4 instalments
    // without stored shares get 25 each.
    if (annee.pourcentagesTranches.isEmpty())
        initializeEqualPercentages();
    else
        m_pourcentages = annee.pourcentagesTranches;
    Q_EMIT valueChanged(kNom);
    Q_EMIT choicesChanged();
}

void AnneeForm::clear()
{
    clearErrors();
    load({{kNom, QString()}});
    m_moisIds.clear();
    m_modalite = kMois;
    m_nombreTranches = 3;
    m_pourcentages.clear();
    // The signals come last, so listeners read values that are all reset.
    Q_EMIT valueChanged(kNom);
    Q_EMIT choicesChanged();
}

void AnneeForm::setMoisSelected(int id, bool selected)
{
    if (selected == m_moisIds.contains(id))
        return;
    if (selected)
        m_moisIds.append(id);
    else
        m_moisIds.removeAll(id);
    Q_EMIT choicesChanged();
}

void AnneeForm::setModalitePaiement(const QString &modalite)
{
    if (modalite == m_modalite)
        return;
    m_modalite = modalite;
    Q_EMIT choicesChanged();
}

void AnneeForm::initializeEqualPercentages()
{
    m_pourcentages.clear();
    // A count of zero or less runs no turn, which leaves the list empty and avoids a division by
    // zero.
    for (int i = 0; i < m_nombreTranches; ++i)
        m_pourcentages.append(100.0 / m_nombreTranches);
    Q_EMIT choicesChanged();
}

void AnneeForm::updatePourcentage(int index, double value)
{
    if (index < 0 || index >= m_pourcentages.size() || m_pourcentages.at(index) == value)
        return;
    // The other shares are not rebalanced, so the total may leave 100.
    m_pourcentages[index] = value;
    Q_EMIT choicesChanged();
}

void AnneeForm::updateNombreTranches(int count)
{
    m_nombreTranches = count;
    initializeEqualPercentages();
}

bool AnneeForm::addTranche()
{
    if (m_nombreTranches >= kMaxTranches)
        return false;
    // Shares typed so far are lost: going from 3 to 4 gives four of 25.
    updateNombreTranches(m_nombreTranches + 1);
    return true;
}

bool AnneeForm::removeTranche()
{
    if (m_nombreTranches <= kMinTranches)
        return false;
    updateNombreTranches(m_nombreTranches - 1);
    return true;
}

double AnneeForm::totalPourcentages() const
{
    double total = 0;
    for (double p : m_pourcentages)
        total += p;
    return total;
}

bool AnneeForm::isPourcentagesValid() const
{
    // The margin absorbs rounding: three shares of 33.333 total 99.999 and pass, three of 33.3
    // total 99.9 and fail.
    return m_pourcentages.isEmpty() || qAbs(totalPourcentages() - 100.0) < 0.01;
}

} // namespace app
