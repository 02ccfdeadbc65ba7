/*
 * Turns the enrolment form into a create or an update request. saveInscription checks the saving
 * flag, hands over to updateInscription in edit mode, and otherwise runs its checks before
 * runSaveRequest wraps the actual sender. Validation runs from identity to fees to payment, and
 * the first failure stops the save. The senders snapshot the form through saveInputFrom, await the
 * service and reset the form on success. After an await, members are touched only once the guard
 * taken beforehand says the controller still exists.
 */
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

#include "app/services/inscriptions/inscription_api_service.h"
#include "app/translations/app_translations.h"
#include "app/utils/djomy_api_detector.h"
#include "app/utils/phone_numbers.h"
#include "app/utils/write_outcome.h"

#include <QDebug>

#include <chrono>
#include <exception>

namespace app {

namespace inscription_save_detail {

using SaveTone = WriteOutcome::Tone;
constexpr std::chrono::milliseconds kSaveNoticeDuration{4000};

QString saveTr(const char *key)
{
    // Keys are converted as Latin-1, so they must stay plain ASCII identifiers; accented text
    // belongs in the translations themselves.
    return AppTranslations::tr(QString::fromLatin1(key));
}

QString saveTrimmed(const TextController *field)
{
    return field->text().trimmed();
}

// Turns an empty field into "no value", so optional parent details are left unset instead of being
// passed as empty strings. It does not trim, so callers pass text that has already been trimmed.
std::optional<QString> saveNonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// An id can be unset or set to an empty string, and both count as no choice.
bool saveIsBlank(const std::optional<QString> &value)
{
    return !value || value->isEmpty();
}

// A missing map key gives an invalid QVariant and a JSON null a null one; both become an empty
// string, which lets callers test isEmpty() alone.
QString saveTextOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// Prefers the service's own message. The text is not trimmed, so only a missing, null or empty
// message brings in the fallback.
QString saveMessageOr(const QVariantMap &answer, const QString &fallback)
{
    const QString message = saveTextOf(answer.value(QStringLiteral("message")));
    return message.isEmpty() ? fallback : message;
}

QString saveWhatOf(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// The provider's transaction goes with the save only when the chosen
// external account is the provider's.
QString djomyTransactionIdFor(const InscriptionApiController &c)
{
    // A transaction id can still be held after another external account is chosen; testing the
    // account first keeps that id out of the request.
    if (!isDjomyApiMap(c.selectedApiExterneInscriptionMap()))
        return {};
    return c.djomyTransactionId().value_or(QString());
}

// The service's inputs read from the form, once, right before the request.
// An update names no receipt number, supplies, external account, provider
// transaction or attachment.
InscriptionApiService::SaveInput saveInputFrom(const InscriptionApiController &c, bool forUpdate)
{
    // Only the exact value "OUI" means an advance is paid. The amounts, months, instalments and
    // due dates below all hang on this flag, so values left over from an abandoned advance are not
    // sent.
    const bool avancePayee = c.payerAvance() == QLatin1String("OUI");
    const bool fournitures = !c.fraisFournitureIds().isEmpty();
    InscriptionApiService::SaveInput in;
    in.nomParent = saveTrimmed(c.parentNomController());
    in.prenomParent = saveTrimmed(c.parentPrenomController());
    // Sent as shown: the service and the back end read the international form.
    in.telephoneParent = saveTrimmed(c.parentTelephoneController());
    in.adresseParent = saveNonEmpty(saveTrimmed(c.parentAdresseController()));
    in.emailParent = saveNonEmpty(saveTrimmed(c.parentEmailController()));
    in.professionParent = saveNonEmpty(saveTrimmed(c.parentProfessionController()));
    in.nomEleve = saveTrimmed(c.eleveNomController());
    in.prenomEleve = saveTrimmed(c.elevePrenomController());
    in.genreEleve = c.selectedGenre();
    in.pere = saveTrimmed(c.pereController());
    in.mere = saveTrimmed(c.mereController());
    in.matricule = saveTrimmed(c.matriculeController());
    // The create path reads the number that ensureNumeroRecuForReceipt may have just written into
    // this field.
    if (!forUpdate)
        in.numeroRecu = saveTrimmed(c.numeroRecuController());
    if (c.selectedEleveId())
        in.eleveId = *c.selectedEleveId();
    in.dateNaissance = c.dateNaissance();
    const QString lieu = saveTrimmed(c.lieuNaissanceController());
    // An update with an empty birthplace sends an invalid QVariant, whereas a new enrolment sends
    // the empty string itself. The service can therefore tell "not given" from "empty" on an edit.
    in.lieuNaissance = forUpdate && lieu.isEmpty() ? QVariant() : QVariant(lieu);
    in.telephoneEleve = normalizePhoneForApi(c.eleveTelephoneController()->text());
    const QString telephone2 = normalizePhoneForApi(c.eleveTelephone2Controller()->text());
    // Without a usable second number, the parent's phone takes its place, in the form shown on
    // screen and not normalized like the student's own numbers.
    in.telephone2Eleve = telephone2.isEmpty() ? saveTrimmed(c.parentTelephoneController()) : telephone2;
    in.adresseEleve = saveTrimmed(c.eleveAdresseController());
    in.emailEleve = saveTrimmed(c.eleveEmailController());
    in.photoBase64 = c.photoBase64();
    if (c.photoFile())
        in.photoPath = c.photoFile()->path;
    in.cycle = c.selectedCycle();
    in.classe = c.selectedClasseId().value_or(QString());
    in.groupe = c.selectedGroupeId().value_or(QString());
    in.option = c.selectedOption().value_or(QString());
    const QString remise = c.remiseController()->text();
    // An empty discount is sent as "0" so the amount is never blank. The text is otherwise passed
    // on exactly as typed.
    in.remise = remise.isEmpty() ? QStringLiteral("0") : remise;
    in.remiseType = c.remiseType();
    const QString avance = c.avanceController()->text();
    // With "50000" still in the field but payerAvance not "OUI", the request carries "0".
    in.avance = avancePayee && !avance.isEmpty() ? avance : QStringLiteral("0");
    in.payerAvance = c.payerAvance();
    in.modalitePaiement = c.modalitePaiement();
    const bool parMois = avancePayee && c.modalitePaiement() == QLatin1String("mois");
    if (parMois) {
        // The month count comes from the ticked dates, not from the separate nombreAvanceMois
        // field, so the count and the list cannot disagree: three dates give 3.
        in.nombreAvanceMois = int(c.selectedDates().size());
        in.selectedDates = c.selectedDates();
    }
    if (avancePayee && c.modalitePaiement() == QLatin1String("tranche"))
        in.nombreAvanceTranches = int(c.nombreAvanceTranches());
    if (avancePayee)
        in.echeancesMontants = c.buildEcheancesMontantsPayload();
    in.appliquerRemiseAnnuelle = c.appliquerRemiseAnnuelle();
    in.type = c.isReinscriptionType() ? QStringLiteral("reinscription") : QStringLiteral("inscription");
    in.forceReinscription = c.forceAsReinscription();

    if (forUpdate) {
        // The edit names its accounts whatever the advance: what the change
        // collects goes to them.
        const auto inscription = c.compteJournalierInscriptionId();
        const auto scolarite = c.compteJournalierScolariteId();
        // Each account stands in for the other when only one is set: with inscription 4 and no
        // scolarité account, both are sent as 4. With neither set, both stay empty.
        in.compteJournalierInscriptionId = inscription ? inscription : scolarite;
        in.compteJournalierScolariteId = scolarite ? scolarite : inscription;
        return in;
    }

    in.payerFraisFourniture = fournitures;
    in.fraisFournitureIds = c.fraisFournitureIds();
    // Supplies alone also collect money, so they need the enrolment account even without an
    // advance. The scolarité account below is added only for an advance.
    if (avancePayee || fournitures) {
        in.compteJournalierInscriptionId = c.compteJournalierInscriptionId();
        in.apiExterneInscriptionId = c.selectedApiExterneInscription();
    }
    if (avancePayee) {
        in.compteJournalierScolariteId = c.compteJournalierScolariteId();
        in.apiExterneScolariteId = c.selectedApiExterneScolarite();
    }
    in.djomyTransactionId = djomyTransactionIdFor(c);
    if (c.recuPieceJointeInscription())
        in.recuInscriptionPath = c.recuPieceJointeInscription()->path;
    if (c.recuPieceJointeScolarite())
        in.recuScolaritePath = c.recuPieceJointeScolarite()->path;
    return in;
}

} // namespace inscription_save_detail

using namespace inscription_save_detail;

// Collects the missing items in form order but reports only the first, so the order of the tests
// decides which message the user sees. It returns true without side effects when nothing is
// missing.
bool InscriptionApiController::validateIdentityDataForSave()
{
    QStringList missing;
    if (saveTrimmed(m_parentNomController).isEmpty() || saveTrimmed(m_parentPrenomController).isEmpty()
        || saveTrimmed(m_parentTelephoneController).isEmpty())
        missing << QStringLiteral("inscription_parent_info");
    if (saveTrimmed(m_eleveNomController).isEmpty() || saveTrimmed(m_elevePrenomController).isEmpty())
        missing << QStringLiteral("inscription_form_confirmation_eleve");
    // A missing matricule blocks the save only in manual mode; otherwise ensureMatriculeForReceipt
    // asks for one later.
    if (m_isMatriculeManuel && saveTrimmed(m_matriculeController).isEmpty())
        missing << QStringLiteral("inscription_form_matricule_required");
    if (saveIsBlank(m_selectedClasseId))
        missing << QStringLiteral("inscription_form_classe");
    if (saveIsBlank(m_selectedGroupeId))
        missing << QStringLiteral("inscription_form_groupe");
    // The option is required for the "Lycée" cycle alone, and the comparison includes the accent.
    if (m_selectedCycle == QStringLiteral("Lycée") && saveIsBlank(m_selectedOption))
        missing << QStringLiteral("inscription_form_option");
    if (missing.isEmpty())
        return true;
    // Brings the user back to the identity step before the notice, so the fields to fill in are on
    // screen.
    setCurrentStep(0);
    ui().notify(AppTranslations::tr(missing.first()), saveTr("inscription_form_validation_error_title"), SaveTone::Warning);
    return false;
}

// Without an enrolment account the answer is no. If external accounts are available, one must be
// picked or manual payment chosen. Otherwise the direct means must equal the method of the
// destination account, so a means chosen for an account with another method no longer counts once
// the account changes.
bool InscriptionApiController::hasSelectedMoyenPaiement() const
{
    if (!m_compteJournalierInscriptionId)
        return false;
    if (!m_apiExternesInscription.isEmpty())
        return m_paiementManuelSansApi || m_selectedApiExterneInscription.has_value();
    const QString methode = methodePaiementCompteDestination();
    return !methode.isEmpty() && m_moyenPaiementDirect && *m_moyenPaiementDirect == methode;
}

// Checks shared by the new enrolment and the edit, in this order: the
// identity step, then the advance chosen on the fees step.
bool InscriptionApiController::validateFormForSave(bool avancePayee)
{
    if (!validateIdentityDataForSave())
        return false;
    if (avancePayee && !validateFeesAvanceSelection()) {
        setCurrentStep(1);
        return false;
    }
    return true;
}

// Money is about to be taken: the online collection must be done and a
// payment means chosen.
bool InscriptionApiController::ensurePaymentReadyForSave()
{
    // The online collection is checked first; the missing means is reported only once that check
    // has passed.
    if (!ensureDjomyCollectedOrWarn())
        return false;
    if (!hasSelectedMoyenPaiement()) {
        setCurrentStep(1);
        ui().notify(saveTr("scolarite_payment_moyen_required"), QStringLiteral("Validation"), SaveTone::Warning);
        return false;
    }
    return true;
}

// Keeps the message in the controller's state as well as showing it, so it outlives the notice
// until the next save clears it.
void InscriptionApiController::reportSaveError(const QString &message)
{
    setErrorMessage(message);
    ui().notify(message, QStringLiteral("Erreur"), SaveTone::Error);
}

// Returns the number already in the field, or fetches the next one and writes it there. The result
// is empty when there is no service, the answer is unusable or the controller has gone;
// showFeedback decides whether an unusable answer is also shown.
QCoro::Task<std::optional<QString>> InscriptionApiController::ensureNumeroRecuForReceipt(bool showFeedback)
{
    const QString current = saveTrimmed(m_numeroRecuController);
    if (!current.isEmpty())
        co_return current;
    if (!m_inscriptionApiService)
        co_return std::nullopt;
    const auto alive = guard();
    const QVariantMap answer = co_await m_inscriptionApiService->fetchNextNumeroRecu({});
    if (!alive)
        co_return std::nullopt;
    const QVariant data = answer.value(QStringLiteral("data"));
    if (answer.value(QStringLiteral("success")).toBool() && data.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = data.toMap();
        // "reference" is used only when "numero_recu" is absent or null. A present but empty
        // "numero_recu" does not fall through to it and ends as a failure.
        const QVariant numero = map.contains(QStringLiteral("numero_recu")) && !map.value(QStringLiteral("numero_recu")).isNull()
                                    ? map.value(QStringLiteral("numero_recu"))
                                    : map.value(QStringLiteral("reference"));
        const QString text = saveTextOf(numero).trimmed();
        if (!text.isEmpty()) {
            // Storing the number in the field lets saveInputFrom pick it up, and a later call
            // reuses it instead of asking for another.
            m_numeroRecuController->setText(text);
            co_return text;
        }
    }
    if (showFeedback)
        ui().notify(saveMessageOr(answer, QStringLiteral("Impossible de générer la référence du reçu")),
                    QStringLiteral("Erreur"), SaveTone::Error);
    co_return std::nullopt;
}

// Same pattern as the receipt number, with one more rule: in manual mode nothing is fetched,
// because the matricule must come from the user.
QCoro::Task<std::optional<QString>> InscriptionApiController::ensureMatriculeForReceipt(bool showFeedback)
{
    const QString current = saveTrimmed(m_matriculeController);
    if (!current.isEmpty())
        co_return current;
    if (m_isMatriculeManuel) {
        if (showFeedback)
            ui().notify(saveTr("inscription_form_matricule_required"), QStringLiteral("Validation"), SaveTone::Warning);
        co_return std::nullopt;
    }
    if (!m_inscriptionApiService)
        co_return std::nullopt;
    const auto alive = guard();
    const QVariantMap answer = co_await m_inscriptionApiService->fetchNextMatricule({});
    if (!alive)
        co_return std::nullopt;
    const QVariant data = answer.value(QStringLiteral("data"));
    if (answer.value(QStringLiteral("success")).toBool() && data.typeId() == QMetaType::QVariantMap) {
        const QString text = saveTextOf(data.toMap().value(QStringLiteral("matricule"))).trimmed();
        if (!text.isEmpty()) {
            m_matriculeController->setText(text);
            co_return text;
        }
    }
    if (showFeedback)
        ui().notify(saveMessageOr(answer, QStringLiteral("Impossible de générer le matricule pour le reçu")),
                    QStringLiteral("Erreur"), SaveTone::Error);
    co_return std::nullopt;
}

QCoro::Task<bool> InscriptionApiController::saveInscription()
{
    // A second click during a request returns false at once, without a notice. The flag is raised
    // later, in runSaveRequest.
    if (m_isSaving)
        co_return false;
    if (m_isEditMode) {
        const bool updated = co_await updateInscription();
        co_return updated;
    }
    // The form also opens from the student pages (re-enrolment), not only
    // behind the list's create button: the right is checked here too.
    if (!ensureCreerInscription())
        co_return false;
    const bool avancePayee = m_payerAvance == QLatin1String("OUI");
    if (!validateFormForSave(avancePayee))
        co_return false;
    // Payment is checked only for an advance, and after the form checks, so an incomplete form is
    // reported first.
    if (avancePayee && !ensurePaymentReadyForSave())
        co_return false;
    if (!m_inscriptionApiService)
        co_return false;

    // The sender is passed as a member pointer, so the create and the update share the same flag
    // and exception handling.
    const bool saved = co_await runSaveRequest(&InscriptionApiController::sendNewInscription);
    co_return saved;
}

QCoro::Task<bool> InscriptionApiController::sendNewInscription()
{
    const auto alive = guard();
    // Both results are ignored and feedback is off: if no number comes back, the save still goes
    // ahead with the field empty.
    co_await ensureMatriculeForReceipt(false);
    if (!alive)
        co_return false;
    co_await ensureNumeroRecuForReceipt(false);
    if (!alive)
        co_return false;
    // Read once, after the numbers and before the request.
    InscriptionApiService::SaveInput input = saveInputFrom(*this, false);
    const QVariantMap answer = co_await m_inscriptionApiService->saveInscription(std::move(input));
    if (!alive)
        co_return false;
    if (!answer.value(QStringLiteral("success")).toBool()) {
        reportSaveError(saveMessageOr(answer, QStringLiteral("Erreur lors de l'inscription")));
        co_return false;
    }
    // An answer without "synced" counts as synced. So {success: true} is a full save, while
    // {success: true, synced: false} or pending: true is shown as kept locally.
    const bool local = answer.value(QStringLiteral("pending")).toBool()
                       || !answer.value(QStringLiteral("synced"), true).toBool();
    const WriteOutcome outcome =
        local ? WriteOutcome::keptOutcome(saveMessageOr(answer, QStringLiteral("Inscription sauvée hors-ligne. Sync "
                                                                           "automatique au retour du réseau.")))
              : WriteOutcome::savedOutcome({}, saveMessageOr(answer, QStringLiteral("Inscription effectuée avec succès")));
    ui().notifyFor(outcome.message, local ? QStringLiteral("Enregistré localement") : QStringLiteral("Succès"),
                   outcome.tone(), kSaveNoticeDuration);
    co_await clearEditingDraftAfterFinalize();
    // The enrolment is already accepted at this point, so the result stays true even if the
    // controller has gone; only the form reset is skipped.
    if (!alive)
        co_return true;
    resetForm();
    co_return true;
}

QCoro::Task<bool> InscriptionApiController::updateInscription()
{
    if (!ensureModifierInscription())
        co_return false;
    if (!m_editingInscriptionId) {
        ui().notify(saveTr("inscription_edit_missing_id"), QStringLiteral("Erreur"), SaveTone::Error);
        co_return false;
    }
    const bool avancePayee = m_payerAvance == QLatin1String("OUI");
    if (!validateFormForSave(avancePayee))
        co_return false;

    // Keeps just the digits, so "150 000" reads as 150000. A field without digits falls back to
    // the advance in the loaded fees, then to 0.
    double nouvelleAvance = 0;
    if (avancePayee) {
        QString digits;
        for (const QChar c : m_avanceController->text()) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits.append(c);
        }
        bool ok = false;
        const double typed = digits.toDouble(&ok);
        if (ok && !digits.isEmpty())
            nouvelleAvance = typed;
        else if (m_fraisData && m_fraisData->avancePayer)
            nouvelleAvance = *m_fraisData->avancePayer;
    }
    // Only the increase is collected: 200000 against 150000 already paid gives 50000, while 100000
    // gives 0, so a lowered advance asks for no payment here.
    const double aEncaisser = std::max(0.0, nouvelleAvance - m_editingMontantDejaPaye);
    // The 0.5 margin ignores rounding differences in the enrolment fee: a delta of 0.3 needs no
    // payment, 1 does.
    if (aEncaisser > 0 || editInscriptionFeeDelta() > 0.5) {
        if (!m_compteJournalierScolariteId && !m_compteJournalierInscriptionId) {
            setCurrentStep(1);
            ui().notify(saveTr("inscription_form_compte_required"), QStringLiteral("Validation"), SaveTone::Warning);
            co_return false;
        }
        if (!ensurePaymentReadyForSave())
            co_return false;
    }
    if (!m_inscriptionApiService)
        co_return false;

    const bool updated = co_await runSaveRequest(&InscriptionApiController::sendInscriptionUpdate);
    co_return updated;
}

// Needs m_editingInscriptionId to be set, as it is dereferenced without a test; updateInscription
// checks it first.
QCoro::Task<bool> InscriptionApiController::sendInscriptionUpdate()
{
    const auto alive = guard();
    InscriptionApiService::SaveInput input = saveInputFrom(*this, true);
    const QVariantMap answer = co_await m_inscriptionApiService->updateInscription(*m_editingInscriptionId,
                                                                                   std::move(input));
    if (!alive)
        co_return false;
    if (!answer.value(QStringLiteral("success")).toBool()) {
        reportSaveError(saveMessageOr(answer, saveTr("inscription_edit_error")));
        co_return false;
    }
    ui().notifyFor(saveMessageOr(answer, saveTr("inscription_edit_success")), QStringLiteral("Succès"), SaveTone::Success,
                   kSaveNoticeDuration);
    resetForm();
    // The list is reloaded after the reset so it shows the edited row. No member is touched after
    // this await, so no further guard test is needed.
    co_await loadInscriptions(true);
    co_return true;
}

// One request with the saving flag up and the last error cleared; what it
// throws is shown and kept as the error. Nothing is touched once the
// controller is gone.
QCoro::Task<bool> InscriptionApiController::runSaveRequest(QCoro::Task<bool> (InscriptionApiController::*request)())
{
    setIsSaving(true);
    setErrorMessage(QString());
    // Taken before the await, since the controller may be destroyed while the request is
    // suspended.
    const auto alive = guard();
    bool saved = false;
    try {
        saved = co_await (this->*request)();
        if (!alive)
            co_return saved;
    } catch (const std::exception &error) {
        if (!alive)
            co_return false;
        // A throwing request never assigns saved, so false is returned after the error is shown.
        reportSaveError(QStringLiteral("Erreur: ") + saveWhatOf(error));
    }
    // Reached after success, refusal and a caught exception alike, so the form can be submitted
    // again.
    setIsSaving(false);
    co_return saved;
}

} // namespace app
