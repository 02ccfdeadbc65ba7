#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

#include "app/database/daos/inscription_draft_dao.h"
#include "app/modules/inscriptions/utils/inscription_draft_payload.h"
#include "app/translations/app_translations.h"
#include "app/utils/phone_numbers.h"

#include <QDebug>

#include <exception>

namespace app {

namespace {

using Tone = WriteOutcome::Tone;

QString draftText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

QString draftTextWithError(const char *key, const QString &error)
{
    return AppTranslations::trParams(QString::fromLatin1(key), {{QStringLiteral("error"), error}});
}

QString draftErrorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Raises the listeners' switch for the life of a fill, also when it fails.
class DraftFillListenersOff
{
public:
    explicit DraftFillListenersOff(InscriptionApiController &controller)
        : m_controller(&controller)
    {
        controller.setSuppressFormListeners(true);
    }
    ~DraftFillListenersOff()
    {
        if (m_controller)
            m_controller->setSuppressFormListeners(false);
    }

private:
    QPointer<InscriptionApiController> m_controller;
};

} // namespace

// ---- The form as a draft ----

static InscriptionDraftForm draftFormOf(const InscriptionApiController &c)
{
    InscriptionDraftForm form;
    form.currentStep = int(c.currentStep());
    form.parent.id = c.selectedParentId();
    form.parent.nom = c.parentNomController()->text();
    form.parent.prenom = c.parentPrenomController()->text();
    form.parent.telephone = c.parentTelephoneController()->text();
    form.parent.email = c.parentEmailController()->text();
    form.parent.adresse = c.parentAdresseController()->text();
    form.parent.profession = c.parentProfessionController()->text();

    form.eleve.id = c.selectedEleveId();
    form.eleve.nom = c.eleveNomController()->text();
    form.eleve.prenom = c.elevePrenomController()->text();
    form.eleve.matricule = c.matriculeController()->text();
    form.eleve.genre = c.selectedGenre();
    form.eleve.pere = c.pereController()->text();
    form.eleve.mere = c.mereController()->text();
    if (c.dateNaissance())
        form.eleve.dateNaissance = QDateTime(*c.dateNaissance(), QTime(0, 0));
    form.eleve.lieuNaissance = c.lieuNaissanceController()->text();
    form.eleve.telephone = c.eleveTelephoneController()->text();
    form.eleve.telephone2 = c.eleveTelephone2Controller()->text();
    form.eleve.adresse = c.eleveAdresseController()->text();
    form.eleve.email = c.eleveEmailController()->text();
    form.eleve.photoBase64 = c.photoBase64();

    form.programme.cycle = c.selectedCycle();
    form.programme.classeId = c.selectedClasseId();
    form.programme.groupeId = c.selectedGroupeId();
    form.programme.option = c.selectedOption();

    auto &f = form.frais;
    f.remise = c.remiseController()->text();
    f.remiseType = c.remiseType();
    f.remiseInscription = c.remiseInscriptionController()->text();
    f.avance = c.avanceController()->text();
    f.payerAvance = c.payerAvance();
    f.fraisFournitureIds = c.fraisFournitureIds();
    f.nombreAvanceMois = int(c.nombreAvanceMois());
    f.nombreAvanceTranches = int(c.nombreAvanceTranches());
    f.selectedDates = c.selectedDates();
    f.echeanceAmounts = c.echeanceAmounts();
    f.modalitePaiement = c.modalitePaiement();
    f.appliquerRemiseAnnuelle = c.appliquerRemiseAnnuelle();
    f.compteJournalierInscriptionId = c.compteJournalierInscriptionId();
    f.compteJournalierScolariteId = c.compteJournalierScolariteId();
    f.apiExterneInscriptionId = c.selectedApiExterneInscription();
    f.apiExterneScolariteId = c.selectedApiExterneScolarite();
    f.paiementManuelSansApi = c.paiementManuelSansApi();
    f.moyenPaiementDirect = c.moyenPaiementDirect();
    f.djomyTransactionId = c.djomyCollectedTransactionId();

    form.forceAsReinscription = c.forceAsReinscription();
    return form;
}

QVariantMap InscriptionApiController::buildFormDraftPayload() const
{
    return InscriptionDraftPayload::toMap(draftFormOf(*this));
}

QString InscriptionApiController::draftLabelFromForm() const
{
    return InscriptionDraftPayload::label(draftFormOf(*this), draftText("inscription_draft_untitled"));
}

bool InscriptionApiController::validateDraftForSave()
{
    if (InscriptionDraftPayload::holdsMinimum(draftFormOf(*this)))
        return true;
    ui().notify(draftText("inscription_draft_min_info"), draftText("inscription_form_validation_error_title"),
                Tone::Warning);
    return false;
}

// ---- Storage ----

QCoro::Task<void> InscriptionApiController::loadInscriptionDrafts()
{
    const auto alive = guard();
    setIsLoadingDrafts(true);
    try {
        QList<QVariantMap> drafts = co_await m_draftDao->listForCurrentInstance();
        if (!alive)
            co_return;
        setInscriptionDrafts(std::move(drafts));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("loadInscriptionDrafts: ") + draftErrorText(e);
    }
    if (alive)
        setIsLoadingDrafts(false);
}

QCoro::Task<bool> InscriptionApiController::saveInscriptionDraft()
{
    if (m_isEditMode) {
        ui().notify(draftText("inscription_draft_not_in_edit"), draftText("common_error"), Tone::Warning);
        co_return false;
    }
    if (!ensureCreerInscription())
        co_return false;
    if (!validateDraftForSave())
        co_return false;
    const auto alive = guard();
    setIsSavingDraft(true);
    bool stored = false;
    try {
        const std::optional<qint64> id =
            co_await m_draftDao->upsert(m_editingDraftId, draftLabelFromForm(), buildFormDraftPayload());
        if (!alive)
            co_return bool(id);
        // The draft this form updated is gone: reported, never a silent new row.
        if (!id)
            throw std::runtime_error("brouillon introuvable");
        setEditingDraftId(id);
        co_await loadInscriptionDrafts();
        if (!alive)
            co_return true;
        ui().notify(draftText("inscription_draft_saved_message"), draftText("inscription_draft_saved_title"),
                    Tone::Success);
        stored = true;
    } catch (const std::exception &e) {
        if (alive)
            ui().notify(draftTextWithError("inscription_draft_save_error", draftErrorText(e)), draftText("common_error"),
                        Tone::Error);
    }
    if (alive)
        setIsSavingDraft(false);
    co_return stored;
}

QCoro::Task<bool> InscriptionApiController::loadInscriptionDraft(qint64 id)
{
    if (!ensureCreerInscription())
        co_return false;
    const auto alive = guard();
    std::optional<QVariantMap> row;
    try {
        row = co_await m_draftDao->getById(id);
    } catch (const std::exception &e) {
        if (alive)
            ui().notify(draftTextWithError("inscription_draft_load_error", draftErrorText(e)), draftText("common_error"),
                        Tone::Error);
        co_return false;
    }
    if (!alive)
        co_return false;
    if (!row) {
        ui().notify(draftText("inscription_draft_not_found"), draftText("common_error"), Tone::Error);
        co_return false;
    }
    const QVariant payloadValue = row->value(QStringLiteral("payload"));
    const InscriptionDraftForm form = InscriptionDraftPayload::fromMap(
        payloadValue.typeId() == QMetaType::QVariantMap ? payloadValue.toMap() : QVariantMap());

    resetForm();
    setEditingDraftId(id);
    try {
        DraftFillListenersOff suppressed(*this);

        if (!m_formData || m_classes.isEmpty() || m_groupes.isEmpty()) {
            co_await loadFormData(true);
            if (!alive)
                co_return false;
        }

        if (form.hasParent) {
            withParentPhoneListenerSuppressed([this, &form]() {
                setSelectedParentId(form.parent.id);
                m_parentNomController->setText(form.parent.nom);
                m_parentPrenomController->setText(form.parent.prenom);
                m_parentEmailController->setText(form.parent.email);
                m_parentAdresseController->setText(form.parent.adresse);
                m_parentProfessionController->setText(form.parent.profession);
                m_parentTelephoneController->setText(toInternationalPhoneGn(form.parent.telephone));
            });
            bumpParentPhoneFieldRevision();
        }

        if (form.hasEleve) {
            const auto &e = form.eleve;
            setSelectedEleveId(e.id);
            m_eleveNomController->setText(e.nom);
            m_elevePrenomController->setText(e.prenom);
            m_matriculeController->setText(e.matricule);
            m_pereController->setText(e.pere);
            m_mereController->setText(e.mere);
            m_lieuNaissanceController->setText(e.lieuNaissance);
            m_eleveAdresseController->setText(e.adresse);
            m_eleveEmailController->setText(e.email);
            setSelectedGenre(e.genre);
            if (e.dateNaissance) {
                const QDate day = e.dateNaissance->date();
                setDateNaissance(day);
                m_dateNaissanceController->setText(day.toString(QStringLiteral("dd/MM/yyyy")));
            }
            m_eleveTelephoneController->setText(toInternationalPhoneGn(e.telephone));
            m_eleveTelephone2Controller->setText(toInternationalPhoneGn(e.telephone2));
            setPhotoBase64(e.photoBase64);
            bumpElevePhoneFieldRevision();
        }

        if (form.hasProgramme) {
            const auto &g = form.programme;
            // The cycle first: a cycle change clears the class.
            if (!g.cycle.isEmpty()) {
                setSelectedCycle(g.cycle);
                co_await loadClassesByCycle(g.cycle);
                if (!alive)
                    co_return false;
            }
            setSelectedClasseId(g.classeId);
            setSelectedGroupeId(g.groupeId);
            setSelectedOption(g.option);
        }

        if (form.hasFrais) {
            const auto &f = form.frais;
            m_remiseController->setText(f.remise);
            m_remiseInscriptionController->setText(f.remiseInscription);
            m_avanceController->setText(f.avance);
            setRemiseType(f.remiseType);
            assignPayerAvance(f.payerAvance);
            setFraisFournitureIds(f.fraisFournitureIds);
            setPayerFraisFourniture(f.payerFraisFourniture);
            setNombreAvanceMois(f.nombreAvanceMois);
            setNombreAvanceTranches(f.nombreAvanceTranches);
            if (f.selectedDates)
                setSelectedDates(*f.selectedDates);
            setEcheanceAmounts(f.echeanceAmounts);
            if (f.modalitePaiement)
                assignModalitePaiement(*f.modalitePaiement);
            setAppliquerRemiseAnnuelle(f.appliquerRemiseAnnuelle);
            setPaiementManuelSansApi(f.paiementManuelSansApi);
            setCompteJournalierInscriptionId(f.compteJournalierInscriptionId);
            setCompteJournalierScolariteId(f.compteJournalierScolariteId);
            setSelectedApiExterneInscription(f.apiExterneInscriptionId);
            setSelectedApiExterneScolarite(f.apiExterneScolariteId);
            setMoyenPaiementDirect(f.moyenPaiementDirect);
        }

        setForceAsReinscription(form.forceAsReinscription);
        setCurrentStep(form.currentStep);

        co_await loadComptesJournaliers(false);
        if (!alive)
            co_return false;
        if (m_selectedClasseId && !m_selectedClasseId->isEmpty()) {
            co_await calculateFrais();
            if (!alive)
                co_return false;
        }
        // Last: nothing of the fill may forget it again.
        if (form.hasFrais && form.frais.djomyTransactionId)
            restoreDjomyCollected(*form.frais.djomyTransactionId);
    } catch (const std::exception &e) {
        if (alive)
            ui().notify(draftTextWithError("inscription_draft_load_error", draftErrorText(e)), draftText("common_error"),
                        Tone::Error);
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> InscriptionApiController::deleteInscriptionDraft(qint64 id)
{
    const auto alive = guard();
    try {
        co_await m_draftDao->deleteById(id);
        if (!alive)
            co_return;
        if (m_editingDraftId == id)
            setEditingDraftId(std::nullopt);
        co_await loadInscriptionDrafts();
    } catch (const std::exception &e) {
        if (alive)
            ui().notify(draftTextWithError("inscription_draft_delete_error", draftErrorText(e)), draftText("common_error"),
                        Tone::Error);
    }
}

QCoro::Task<void> InscriptionApiController::clearEditingDraftAfterFinalize()
{
    if (!m_editingDraftId)
        co_return;
    const qint64 id = *m_editingDraftId;
    const auto alive = guard();
    try {
        co_await m_draftDao->deleteById(id);
        if (!alive)
            co_return;
        setEditingDraftId(std::nullopt);
        co_await loadInscriptionDrafts();
    } catch (const std::exception &e) {
        // The enrolment is saved all the same.
        qDebug().noquote() << QStringLiteral("clearEditingDraftAfterFinalize: ") + draftErrorText(e);
    }
}

// ---- The collection a draft brings back ----

void InscriptionDjomyPaymentMixin::restoreDjomyCollected(const QString &transactionId)
{
    const QString id = transactionId.trimmed();
    if (id.isEmpty())
        return;
    setDjomyTransactionData(QVariantMap{{QStringLiteral("transaction_id"), id}, {QStringLiteral("status"), QStringLiteral("SUCCESS")}});
    setDjomyStatus(QStringLiteral("SUCCESS"));
}

} // namespace app
