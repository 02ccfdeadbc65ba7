/*
 * Asks the service for the enrolment fees and keeps the advance, the instalments and the supplies
 * in step with the answer. The handlers for months, tranches, advance and payment mode change the
 * selection first and then run calculateFrais(), whose answer goes through applyFraisResult(). The
 * selection says which instalments are paid in advance, m_echeanceAmounts says how much for each,
 * and the advance text follows from their sum. In edit mode the toggles refuse to drop an
 * instalment already paid. The payload and the amount to collect are derived from this same state
 * without changing it.
 */
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

#include "app/modules/inscriptions/controllers/inscription_fee_rules.h"
#include "app/services/inscriptions/inscription_api_service.h"
#include "app/services/inscriptions/inscription_remise_helper.h"
#include "app/translations/app_translations.h"

#include <QDebug>
#include <QSet>

#include <chrono>
#include <exception>

namespace app {

namespace inscription_frais_detail {

const QString kOui = QStringLiteral("OUI");
const QString kTranche = QStringLiteral("tranche");
const QString kMois = QStringLiteral("mois");

// Instalment keys share one list and one map: "tranche_3" names a tranche, and a key without that
// prefix is treated as the name of a month.
bool isTrancheKey(const QString &key)
{
    return key.startsWith(QStringLiteral("tranche_"));
}

} // namespace inscription_frais_detail

using namespace inscription_frais_detail;

// ---- Computation ----

QCoro::Task<void> InscriptionApiController::calculateFrais()
{
    // Fees depend on the class, so without one the call ends before the generation or the busy
    // state is touched.
    if (!m_selectedClasseId)
        co_return;
    const auto alive = guard();
    // Computations may overlap (the discount field starts one per change):
    // only the latest one writes the fees and ends the busy state.
    const qint64 generation = ++m_fraisGeneration;
    // The guard is tested first, since the member may not be read once the controller is gone. If
    // run 5 is waiting when run 6 starts, the answer to run 5 finds the number 6 and is dropped.
    const auto current = [this, &alive, generation]() { return alive && generation == m_fraisGeneration; };
    setIsCalculatingFrais(true);
    try {
        // Months picked by name decide the count, whatever number was stored before.
        if (m_modalitePaiement == kMois && !m_selectedDates.isEmpty())
            setNombreAvanceMois(m_selectedDates.size());

        InscriptionFraisCalculator::Inputs request;
        request.classe = *m_selectedClasseId;
        request.type = isReinscriptionType() ? QStringLiteral("reinscription") : QStringLiteral("inscription");
        const QString remise = m_remiseController->text();
        // An empty discount field is sent as "0".
        request.remise = remise.isEmpty() ? QStringLiteral("0") : remise;
        request.remiseType = m_remiseType;
        request.payerAvance = m_payerAvance;
        // The number of months is sent only in monthly mode and only when it is at least 1;
        // otherwise it stays unset in the request. Named months again come before the stored
        // count.
        if (m_modalitePaiement == kMois) {
            if (!m_selectedDates.isEmpty())
                request.nombreAvanceMois = int(m_selectedDates.size());
            else if (m_nombreAvanceMois >= 1)
                request.nombreAvanceMois = int(m_nombreAvanceMois);
        }
        if (m_modalitePaiement == kTranche && m_nombreAvanceTranches >= 1)
            request.nombreAvanceTranches = int(m_nombreAvanceTranches);
        request.modalitePaiement = m_modalitePaiement;
        request.nombreEleves = 1;
        // The first request leaves the annual discount out, because its answer is needed to decide
        // whether the advance earns that discount.
        request.appliquerRemiseAnnuelle = false;

        InscriptionApiService *service = m_inscriptionApiService ? m_inscriptionApiService
                                                                 : &InscriptionApiService::ensureRegistered();
        m_inscriptionApiService = service;
        QVariantMap result = co_await service->getFrais(request);
        if (!current())
            co_return;
        if (!result.value(QStringLiteral("success")).toBool()) {
            QString message = result.value(QStringLiteral("message")).toString();
            if (message.isEmpty())
                message = QStringLiteral("Erreur lors du calcul des frais");
            // A refused computation leaves the previous fees in place. While the service is
            // offline the message only goes to the log, so that changes in the form do not each
            // bring up a notice.
            if (isServiceOnline())
                ui().notify(message, QStringLiteral("Erreur"), WriteOutcome::Tone::Warning);
            else
                qWarning().noquote() << "InscriptionApiController: calcul des frais -" << message;
        } else {
            const QVariantMap first = result.value(QStringLiteral("data")).toMap();
            // When no count was sent, the stored number of months is used for the decision, even
            // if it is 0.
            const std::optional<int> moisAvance = request.nombreAvanceMois
                ? request.nombreAvanceMois
                : std::optional<int>(int(m_nombreAvanceMois));
            // Decides from the first answer, the advance as typed and the selected instalments
            // whether the annual discount is due.
            const bool annual = InscriptionRemiseHelper::shouldApplyRemiseAnnuelle(
                m_avanceController->text(), first, m_modalitePaiement, moisAvance, int(m_nombreAvanceTranches),
                m_payerAvance, int(m_selectedDates.size()));
            setAppliquerRemiseAnnuelle(annual);
            QVariantMap data = first;
            if (annual) {
                request.appliquerRemiseAnnuelle = true;
                // The same request is sent once more with the annual discount on. The generation
                // is tested again afterwards, because another change may have come in during this
                // second wait.
                const QVariantMap second = co_await service->getFrais(request);
                if (!current())
                    co_return;
                // If the second request is refused, the first answer is applied, so the form still
                // gets its fees.
                if (second.value(QStringLiteral("success")).toBool())
                    data = second.value(QStringLiteral("data")).toMap();
            }
            applyFraisResult(data);
        }
    } catch (const std::exception &error) {
        if (current())
            ui().notify(QStringLiteral("Erreur lors du calcul des frais: ") + QString::fromUtf8(error.what()),
                        QStringLiteral("Erreur"), WriteOutcome::Tone::Error);
    }
    // A run that was overtaken leaves the busy state alone; the latest one ends it.
    if (current())
        setIsCalculatingFrais(false);
}

// Stores the answer first, both raw and parsed, because the steps below read prices and maximums
// from m_fraisData. The supplies, the tranche count, the default discount and the advance then
// follow from it.
void InscriptionApiController::applyFraisResult(const QVariantMap &data)
{
    const FraisData frais = FraisData::fromMap(data);
    m_fraisDataMap = data;
    setFraisData(frais);

    // Supplies.
    const QVariantMap supplies = data.value(QStringLiteral("frais_fourniture")).toMap();
    if (frais.fraisFournitureEnabled) {
        const QVariant items = supplies.value(QStringLiteral("items"));
        // Null items mean the answer carried no catalogue, and passing none keeps the options
        // already known.
        syncFraisFournitureCatalog(true, items.isNull() ? std::nullopt
                                                        : std::optional<QList<FraisFournitureOption>>(
                                                              frais.fraisFournitureItems));
        // While nothing is chosen the amount of the answer is shown. Once supplies are chosen
        // their own sum is used, unless it is 0, in which case the amount of the answer serves
        // again.
        if (frais.fraisFournitureMontant > 0 && m_fraisFournitureIds.isEmpty()) {
            setFraisFournitureMontant(frais.fraisFournitureMontant);
        } else {
            const double chosen = selectedFraisFournitureMontant();
            setFraisFournitureMontant(chosen > 0 ? chosen : frais.fraisFournitureMontant);
        }
    } else if (!(m_formData && m_formData->instance && m_formData->instance->isFraisFourniture)) {
        setFraisFournitureActif(false);
        setPayerFraisFourniture(false);
        setFraisFournitureIds({});
    }

    // The number of tranches is replaced only when the answer states one.
    const QVariant tranches = data.value(QStringLiteral("nombre_tranches"));
    if (!tranches.isNull() && frais.nombreTranches)
        setNombreTranches(*frais.nombreTranches);

    // The fee setting's default discount fills an empty amount field; the
    // field's listener then computes again.
    const qint64 defaut = frais.fraisScolarite ? frais.fraisScolarite->remiseNormaleDefaut.value_or(0) : 0;
    if (m_remiseType == QStringLiteral("montant") && defaut > 0) {
        QString typed = m_remiseController->text();
        typed.remove(QLatin1Char(' '));
        typed = typed.trimmed();
        // A typed "0" counts as empty here. Once the default is in the field this test fails, so
        // the computation it sets off does not set off another one.
        if (typed.isEmpty() || typed == QStringLiteral("0"))
            m_remiseController->setText(QString::number(defaut));
    }

    // The instalment amounts give the advance when there are some. If none could be set, for
    // example because no month is selected, the advance of the answer is used instead.
    if (m_payerAvance == kOui) {
        syncDefaultEcheanceAmounts();
        if (m_echeanceAmounts.isEmpty() && frais.avancePayer)
            m_avanceController->setText(QString::number(InscriptionFeeRules::roundAmount(*frais.avancePayer)));
    } else {
        // Without an advance no instalment is paid beforehand, so old amounts must not linger and
        // reach a later sum.
        m_echeanceAmounts.clear();
        m_avanceController->setText(QStringLiteral("0"));
    }
}

QCoro::Task<void> InscriptionApiController::recalculateFraisAfterProgrammeOrRemiseChange(QString reason)
{
    // Outside edit mode, or without a class, there is nothing already paid to protect, so the
    // plain computation is enough.
    if (!m_isEditMode || !m_selectedClasseId) {
        co_await calculateFrais();
        co_return;
    }
    const auto alive = guard();
    // Amounts from before the change are dropped, because a positive one would be kept as long as
    // it stays under the new maximum. They start again from the new prices.
    m_echeanceAmounts.clear();
    setEditFraisRecalculated(true);
    co_await calculateFrais();
    if (!alive)
        co_return;
    reapplyPaidEcheancesAfterFrais();
    // applyFraisResult() writes "0" when no advance is chosen. In an edit the amount already paid
    // is put back so that the field still shows it.
    if (m_payerAvance != kOui && m_editingMontantDejaPaye > 0)
        m_avanceController->setText(QString::number(InscriptionFeeRules::roundAmount(m_editingMontantDejaPaye)));
    const double net = m_fraisData && m_fraisData->fraisScolarite
        ? m_fraisData->fraisScolarite->montantNet.value_or(0)
        : 0;
    qDebug().noquote() << "InscriptionApiController: frais recalculés (" + reason + ") net" << net << "payé"
                       << m_editingMontantDejaPaye << "reste" << editProjectedRestant();
}

void InscriptionApiController::onRemiseChanged()
{
    if (m_suppressFormListeners || !m_selectedClasseId)
        return;
    // Each start() restarts a running timer, so typing "15000" quickly leads to one timeout
    // instead of five.
    if (m_isEditMode) {
        m_remiseDebounceTimer.start(kRemiseDebounceMs); // restarts the wait
        return;
    }
    // Started without waiting, so several runs may overlap while the user types; the generation
    // number in calculateFrais() sorts them out.
    calculateFrais();
}

// ---- Instalments ----

double InscriptionApiController::maxAmountForEcheance(const QString &key) const
{
    // Zero means that no limit is known. Callers therefore test for a maximum above 0 before
    // filling in or lowering an amount.
    if (!m_fraisData)
        return 0;
    if (isTrancheKey(key)) {
        // A tranche's limit is its own price in the answer, looked up by the number in the key.
        // Without a list of prices the lookup gets an empty one.
        QList<double> tranches;
        if (m_fraisData->montantsTranches)
            for (const MontantTranche &tranche : *m_fraisData->montantsTranches)
                tranches.append(tranche.montant);
        return InscriptionFeeRules::trancheMax(tranches, InscriptionFeeRules::trancheNumber(key));
    }
    // A month's limit comes from the net school fee and the number of school months. The settings
    // give that number, and the length of the form's month list is used when they give none.
    const double net = m_fraisData->fraisScolarite ? m_fraisData->fraisScolarite->montantNet.value_or(0) : 0;
    qint64 months = 0;
    if (m_formData && m_formData->instance)
        months = m_formData->instance->moisScolarite.value_or(0);
    if (months < 1)
        months = m_moisList.size();
    return InscriptionFeeRules::monthMax(net, months);
}

// Gives the highest paid number, not how many are paid: with tranches 1 and 3 paid the answer is
// 3, since a selection always runs from the first tranche. With no paid tranche it is 0.
int InscriptionApiController::editingMinPaidTrancheCount() const
{
    int highest = 0;
    for (const QString &key : m_paidEcheanceKeys)
        if (isTrancheKey(key))
            highest = std::max(highest, InscriptionFeeRules::trancheNumber(key));
    return highest;
}

// Brings the amounts in line with the selection. Say the limit is 100000, October holds 120000,
// November nothing, and December is no longer selected: October is lowered to 100000, November
// gets 100000, December is dropped and the advance becomes 200000.
void InscriptionApiController::syncDefaultEcheanceAmounts()
{
    QStringList keys;
    if (m_modalitePaiement == kTranche) {
        for (qint64 i = 1; i <= m_nombreAvanceTranches; ++i)
            keys.append(InscriptionFeeRules::trancheKey(int(i)));
    } else {
        keys = m_selectedDates;
    }
    for (const QString &key : std::as_const(keys)) {
        const double max = maxAmountForEcheance(key);
        const auto stored = m_echeanceAmounts.constFind(key);
        if (stored != m_echeanceAmounts.constEnd() && *stored > 0) {
            // A stored amount below the limit is kept, because it may be a partial payment or one
            // the user typed.
            if (max > 0 && *stored > max)
                m_echeanceAmounts.insert(key, max);
        } else if (max > 0) {
            m_echeanceAmounts.insert(key, max);
        }
    }
    // Amounts outside the selection are removed before the sum, or they would still count towards
    // the advance. erase() returns the next entry, so the loop steps forward only when nothing was
    // removed.
    const QSet<QString> kept(keys.begin(), keys.end());
    for (auto it = m_echeanceAmounts.begin(); it != m_echeanceAmounts.end();) {
        if (!kept.contains(it.key()))
            it = m_echeanceAmounts.erase(it);
        else
            ++it;
    }
    syncAvanceFromEcheances();
}

void InscriptionApiController::syncAvanceFromEcheances()
{
    if (m_payerAvance != kOui) {
        m_avanceController->setText(QStringLiteral("0"));
        return;
    }
    // With no amounts there is nothing to add up, and the advance already in the field is left
    // alone instead of being set to 0.
    if (m_echeanceAmounts.isEmpty())
        return;
    double sum = 0;
    for (const double amount : std::as_const(m_echeanceAmounts))
        sum += amount;
    m_avanceController->setText(QString::number(InscriptionFeeRules::roundAmount(sum)));
}

void InscriptionApiController::updateEcheanceAmount(const QString &key, const QString &text)
{
    const double max = maxAmountForEcheance(key);
    const auto typed = InscriptionFeeRules::parseTypedAmount(text);
    // Text that cannot be read as an amount changes nothing, so the last good amount stays while
    // the user is still typing.
    if (!typed)
        return;
    m_echeanceAmounts.insert(key, InscriptionFeeRules::capAmount(*typed, max));
    syncAvanceFromEcheances();
}

// Gives the spelling used in the form's month list, so that " octobre " becomes "Octobre" if that
// is how it is listed. An unknown month comes back trimmed, and a blank one comes back unchanged.
QString InscriptionApiController::resolveFormMoisName(const QString &name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return name;
    for (const QVariantMap &mois : m_moisList) {
        const QString nom = mois.value(QStringLiteral("nom")).toString().trimmed();
        if (nom.compare(trimmed, Qt::CaseInsensitive) == 0)
            return nom;
    }
    return trimmed;
}

// Makes the paid instalments part of the selection again after a computation. It does nothing
// outside edit mode or when nothing was paid.
void InscriptionApiController::reapplyPaidEcheancesAfterFrais()
{
    if (!m_isEditMode || m_paidEcheanceKeys.isEmpty())
        return;
    if (m_modalitePaiement != kTranche) {
        // The list is rebuilt from the paid keys alone, in the form's spelling and without
        // repeats. It then replaces the whole month selection, including months that were selected
        // but not paid.
        QStringList months;
        for (const QString &key : std::as_const(m_paidEcheanceKeys)) {
            if (isTrancheKey(key))
                continue;
            const QString name = resolveFormMoisName(key);
            if (!name.isEmpty() && !months.contains(name))
                months.append(name);
        }
        setSelectedDates(months);
        for (const QString &mois : std::as_const(months)) {
            const double max = maxAmountForEcheance(mois);
            // A positive amount is kept, so a partly paid month keeps its part. A missing or zero
            // amount is filled with the maximum if one is known.
            if (!(m_echeanceAmounts.value(mois) > 0) && max > 0)
                m_echeanceAmounts.insert(mois, max);
        }
        setNombreAvanceMois(m_selectedDates.size());
        syncAvanceFromEcheances();
        return;
    }
    const int paidTranches = editingMinPaidTrancheCount();
    // The count is set to the highest paid tranche, since the selection is a run from the first.
    // It is left alone when no tranche was paid.
    if (paidTranches > 0)
        setNombreAvanceTranches(paidTranches);
    for (const QString &key : std::as_const(m_paidEcheanceKeys)) {
        if (!isTrancheKey(key))
            continue;
        const double max = maxAmountForEcheance(key);
        if (!(m_echeanceAmounts.value(key) > 0) && max > 0)
            m_echeanceAmounts.insert(key, max);
    }
    syncAvanceFromEcheances();
}

void InscriptionApiController::showEcheanceLocked()
{
    ui().notifyFor(AppTranslations::tr(QStringLiteral("inscription_edit_echeance_already_paid_locked")),
                   QStringLiteral("Info"), WriteOutcome::Tone::Warning, std::chrono::milliseconds(2000));
}

QCoro::Task<void> InscriptionApiController::toggleMois(QString mois)
{
    if (m_selectedDates.contains(mois)) {
        // A paid month cannot be taken out in an edit; the user is told, and neither the selection
        // nor the fees change.
        if (m_isEditMode && m_paidEcheanceKeys.contains(mois)) {
            showEcheanceLocked();
            co_return;
        }
        QStringList dates = m_selectedDates;
        dates.removeAll(mois);
        setSelectedDates(dates);
        // The amount goes with the month, so selecting it again later starts from its maximum and
        // not from an old figure.
        m_echeanceAmounts.remove(mois);
    } else {
        setSelectedDates(m_selectedDates + QStringList{mois});
        // Choosing a month implies an advance. Taking the last month out again does not turn the
        // advance off.
        assignPayerAvance(kOui);
    }
    setNombreAvanceMois(m_selectedDates.size());
    co_await calculateFrais();
}

void InscriptionApiController::clearSelectedMonths()
{
    if (m_isEditMode && !m_paidEcheanceKeys.isEmpty()) {
        // Paid months survive the clearing, and tranche keys are left out because they are not
        // months. The amounts are then cut down to the same list.
        QStringList kept;
        for (const QString &key : std::as_const(m_paidEcheanceKeys))
            if (!isTrancheKey(key))
                kept.append(key);
        setSelectedDates(kept);
        for (auto it = m_echeanceAmounts.begin(); it != m_echeanceAmounts.end();) {
            if (!kept.contains(it.key()))
                it = m_echeanceAmounts.erase(it);
            else
                ++it;
        }
        for (const QString &mois : std::as_const(kept)) {
            const double max = maxAmountForEcheance(mois);
            if (!(m_echeanceAmounts.value(mois) > 0) && max > 0)
                m_echeanceAmounts.insert(mois, max);
        }
        setNombreAvanceMois(kept.size());
        syncAvanceFromEcheances();
        // Started without waiting, as this method is not a coroutine; the selection and the
        // advance are already consistent by then.
        calculateFrais();
        return;
    }
    setSelectedDates({});
    m_echeanceAmounts.clear();
    setNombreAvanceMois(0);
    calculateFrais();
}

QCoro::Task<void> InscriptionApiController::selectAllMonths()
{
    assignPayerAvance(kOui);
    QStringList dates;
    for (const QVariantMap &mois : std::as_const(m_moisList)) {
        const QString nom = mois.value(QStringLiteral("nom")).toString();
        if (!nom.isEmpty())
            dates.append(nom);
    }
    // A paid month may be missing from the form's list. It is added here, or selecting everything
    // would drop it.
    for (const QString &key : std::as_const(m_paidEcheanceKeys))
        if (!isTrancheKey(key) && !dates.contains(key))
            dates.append(key);
    setSelectedDates(dates);
    setNombreAvanceMois(m_selectedDates.size());
    co_await calculateFrais();
}

// The selection is always the tranches from 1 up to a number. With 2 selected, pressing 4 selects
// up to 4, and pressing 2 then leaves only the first.
QCoro::Task<void> InscriptionApiController::toggleTranche(int tranche)
{
    if (tranche < 1)
        co_return;
    if (m_nombreAvanceTranches < tranche) {
        setNombreAvanceTranches(tranche);
        assignPayerAvance(kOui);
    } else {
        // The count left after the press may not fall below the highest paid tranche. With 2 paid,
        // pressing 3 leaves 2 and is accepted, while pressing 2 would leave 1 and is refused.
        if (m_isEditMode && tranche - 1 < editingMinPaidTrancheCount()) {
            showEcheanceLocked();
            co_return;
        }
        setNombreAvanceTranches(tranche - 1);
        // The amounts of the pressed tranche and of those after it are removed, since none of them
        // is selected any longer.
        for (qint64 i = tranche; i <= m_nombreTranches; ++i)
            m_echeanceAmounts.remove(InscriptionFeeRules::trancheKey(int(i)));
    }
    co_await calculateFrais();
}

QCoro::Task<void> InscriptionApiController::selectAllTranches()
{
    assignPayerAvance(kOui);
    setNombreAvanceTranches(m_nombreTranches);
    co_await calculateFrais();
}

QCoro::Task<void> InscriptionApiController::setPayerAvance(QString value)
{
    // Values other than "OUI" and "NON" are ignored, and setting the same value again neither
    // clears the selection nor asks for the fees.
    if ((value != kOui && value != QStringLiteral("NON")) || value == m_payerAvance)
        co_return;
    assignPayerAvance(value);
    if (value == QStringLiteral("NON")) {
        // Giving up the advance empties everything that could add to it: months, amounts, both
        // counts and the text.
        setSelectedDates({});
        m_echeanceAmounts.clear();
        setNombreAvanceTranches(0);
        setNombreAvanceMois(0);
        m_avanceController->setText(QStringLiteral("0"));
    } else {
        const qint64 avance = m_formData && m_formData->instance ? m_formData->instance->avanceScolarite.value_or(0) : 0;
        // Counts already chosen are kept. Otherwise the months start at the number set by the
        // school, if there is one, and the tranches at 1.
        if (m_nombreAvanceMois < 1 && avance > 0)
            setNombreAvanceMois(avance);
        if (m_nombreAvanceTranches < 1)
            setNombreAvanceTranches(1);
    }
    if (m_isEditMode)
        co_await recalculateFraisAfterProgrammeOrRemiseChange(QStringLiteral("payer_avance"));
    else
        co_await calculateFrais();
}

QCoro::Task<void> InscriptionApiController::setModalitePaiement(QString value)
{
    if ((value != kMois && value != kTranche) || value == m_modalitePaiement)
        co_return;
    assignModalitePaiement(value);
    // Month names and tranche keys do not carry over from one mode to the other, so the selection
    // starts afresh with one tranche and, if the school sets it, its usual number of months.
    setSelectedDates({});
    m_echeanceAmounts.clear();
    setNombreAvanceTranches(1);
    const qint64 avance = m_formData && m_formData->instance ? m_formData->instance->avanceScolarite.value_or(0) : 0;
    if (avance >= 1)
        setNombreAvanceMois(avance);
    if (m_isEditMode)
        co_await recalculateFraisAfterProgrammeOrRemiseChange(QStringLiteral("modalite"));
    else
        co_await calculateFrais();
}

QVariantList InscriptionApiController::buildEcheancesMontantsPayload() const
{
    QVariantList out;
    // A stored amount counts even when it is 0, and such an instalment is then left out below. The
    // maximum is used only for an instalment that has no stored amount at all.
    const auto amountOf = [this](const QString &key) {
        const auto stored = m_echeanceAmounts.constFind(key);
        return stored != m_echeanceAmounts.constEnd() ? *stored : maxAmountForEcheance(key);
    };
    if (m_modalitePaiement == kTranche) {
        for (qint64 i = 1; i <= m_nombreAvanceTranches; ++i) {
            const double amount = amountOf(InscriptionFeeRules::trancheKey(int(i)));
            if (!(amount > 0))
                continue;
            // The tranche's number is sent together with a label in the "mois" field, such as
            // "Tranche 2", so both kinds of entry carry a "mois".
            out.append(QVariantMap{{QStringLiteral("tranche"), i},
                                   {QStringLiteral("mois"), QStringLiteral("Tranche ") + QString::number(i)},
                                   {QStringLiteral("amount"), InscriptionFeeRules::roundAmount(amount)}});
        }
        return out;
    }
    for (const QString &mois : m_selectedDates) {
        const double amount = amountOf(mois);
        if (!(amount > 0))
            continue;
        out.append(QVariantMap{{QStringLiteral("mois"), mois},
                               {QStringLiteral("amount"), InscriptionFeeRules::roundAmount(amount)}});
    }
    return out;
}

bool InscriptionApiController::validateFeesAvanceSelection()
{
    const QString modalite = m_modalitePaiement.trimmed().toLower();
    const char *problem = nullptr;
    if (modalite == kTranche) {
        if (m_nombreAvanceTranches < 1)
            problem = "inscription_fees_select_at_least_one_tranche";
    } else if (m_selectedDates.isEmpty()) {
        problem = "inscription_fees_select_at_least_one_month";
    }
    if (!problem)
        return true;
    ui().notify(AppTranslations::tr(QString::fromLatin1(problem)),
                AppTranslations::tr(QStringLiteral("inscription_form_validation_error_title")),
                WriteOutcome::Tone::Warning);
    return false;
}

// ---- Supplies ----

double InscriptionApiController::selectedFraisFournitureMontant() const
{
    // Ids that match none of the current options add nothing to the sum.
    if (m_fraisFournitureIds.isEmpty())
        return 0;
    double sum = 0;
    for (const FraisFournitureOption &option : m_fraisFournitureOptions)
        if (m_fraisFournitureIds.contains(option.id))
            sum += option.montant;
    return sum;
}

double InscriptionApiController::catalogueFraisFournitureTotal() const
{
    double sum = 0;
    for (const FraisFournitureOption &option : m_fraisFournitureOptions)
        sum += option.montant;
    return sum;
}

void InscriptionApiController::syncFraisFournitureCatalog(bool enabled,
                                                          const std::optional<QList<FraisFournitureOption>> &options)
{
    // A missing or empty list keeps the options already known. From a filled one, entries without
    // a positive id are left out, since they could not be selected.
    if (options && !options->isEmpty()) {
        QList<FraisFournitureOption> offered;
        for (const FraisFournitureOption &option : *options)
            if (option.id > 0)
                offered.append(option);
        setFraisFournitureOptions(offered);
    }
    setFraisFournitureActif(enabled);
    QList<qint64> kept;
    // Keeps the chosen ids that are still offered, in the order they were chosen. The break stops
    // an id from being added twice if the catalogue lists it twice.
    for (const qint64 id : std::as_const(m_fraisFournitureIds))
        for (const FraisFournitureOption &option : std::as_const(m_fraisFournitureOptions))
            if (option.id == id) {
                kept.append(id);
                break;
            }
    // When supplies are off or none are offered, the choice is emptied, and the paying flag below
    // follows it.
    if (!enabled || m_fraisFournitureOptions.isEmpty())
        kept.clear();
    setFraisFournitureIds(kept);
    setPayerFraisFourniture(!kept.isEmpty());
}

void InscriptionApiController::toggleFraisFournitureId(qint64 id, bool selected)
{
    QList<qint64> ids = m_fraisFournitureIds;
    if (selected) {
        if (!ids.contains(id))
            ids.append(id);
    } else {
        ids.removeAll(id);
    }
    setFraisFournitureIds(ids);
    setPayerFraisFourniture(!ids.isEmpty());
    const double chosen = selectedFraisFournitureMontant();
    // When the last item is unticked the amount goes back to the total of the whole catalogue,
    // while the paying flag is false. The amount alone therefore does not tell whether supplies
    // are being bought.
    setFraisFournitureMontant(chosen > 0 ? chosen : catalogueFraisFournitureTotal());
}

void InscriptionApiController::selectAllFraisFourniture()
{
    QList<qint64> ids;
    for (const FraisFournitureOption &option : std::as_const(m_fraisFournitureOptions))
        if (option.id > 0)
            ids.append(option.id);
    setFraisFournitureIds(ids);
    setPayerFraisFourniture(!ids.isEmpty());
    setFraisFournitureMontant(selectedFraisFournitureMontant());
}

void InscriptionApiController::clearFraisFournitureSelection()
{
    setFraisFournitureIds({});
    setPayerFraisFourniture(false);
    setFraisFournitureMontant(catalogueFraisFournitureTotal());
}

// ---- Type and edit mode ----

bool InscriptionApiController::isReinscriptionType() const
{
    // The forced type wins. Otherwise a selected student means re-enrolment only for a new entry,
    // because an enrolment being edited has a student selected whatever its type is.
    if (m_forceAsReinscription)
        return true;
    return !m_isEditMode && m_selectedEleveId && !m_selectedEleveId->isEmpty();
}

bool InscriptionApiController::editTypeChanged() const
{
    // Without a recorded original type no change is reported, so no difference in fees is charged
    // for it.
    if (!m_isEditMode || !m_editingOriginalType || m_editingOriginalType->isEmpty())
        return false;
    const QString current = isReinscriptionType() ? QStringLiteral("reinscription") : QStringLiteral("inscription");
    return *m_editingOriginalType != current;
}

// The difference in enrolment fee caused by a change of type, using the net fee, or the gross one
// if there is no net. A fee of 30000 after 50000 was paid gives -20000; a dearer type gives a
// positive amount.
double InscriptionApiController::editInscriptionFeeDelta() const
{
    if (!editTypeChanged())
        return 0;
    double fee = 0;
    if (m_fraisData && m_fraisData->fraisInscription)
        fee = m_fraisData->fraisInscription->montantNet.value_or(m_fraisData->fraisInscription->montant.value_or(0));
    return fee - m_editingFraisInscriptionPaye;
}

double InscriptionApiController::editProjectedRestant() const
{
    const double net = m_fraisData && m_fraisData->fraisScolarite
        ? m_fraisData->fraisScolarite->montantNet.value_or(0)
        : 0;
    // With a net fee of 900000 and 950000 already paid the result is 0, not a negative balance.
    return std::max(0.0, net - m_editingMontantDejaPaye);
}

// ---- The amount collected online ----

double InscriptionApiController::djomyAmountToCollect() const
{
    double advance = 0;
    // The advance counts only when one is chosen. The typed text comes first, and the advance of
    // the fee answer is used when that text does not read.
    if (m_payerAvance == kOui) {
        if (const auto typed = InscriptionFeeRules::parseAdvanceText(m_avanceController->text()))
            advance = *typed;
        else if (m_fraisData && m_fraisData->avancePayer)
            advance = *m_fraisData->avancePayer;
    }
    // In an edit only the part not yet paid is due, adjusted by the difference in enrolment fee;
    // supplies are not added on this path.
    if (m_isEditMode)
        return InscriptionFeeRules::amountStillDue(advance, m_editingMontantDejaPaye, editInscriptionFeeDelta());
    const double inscription = m_fraisData && m_fraisData->fraisInscription
        ? m_fraisData->fraisInscription->montantNet.value_or(0)
        : 0;
    const double supplies = m_fraisFournitureIds.isEmpty() ? 0 : selectedFraisFournitureMontant();
    // For a new enrolment everything is due together: 50000 for the enrolment, an advance of
    // 200000 and supplies of 30000 make 280000.
    return inscription + advance + supplies;
}

} // namespace app
