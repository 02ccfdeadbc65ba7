/*
 * Builds the controller's form fields and timers and holds its property setters. The setters share
 * one pattern: return early when nothing changed, store the value, then emit the change signal.
 * They do not validate, load or recalculate, so related fields stay consistent only if the caller
 * updates them together. The save code reads many of these fields directly, which makes their
 * exact values and their unset states matter.
 */
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

#include "app/database/app_database.h"
#include "app/database/daos/inscription_draft_dao.h"

namespace app {

// Uses the given database, or the shared AppDatabase instance when the pointer is null. The draft
// DAO is built before the constructor body runs.
InscriptionApiController::InscriptionApiController(AppDatabase *database, QObject *parent)
    : InscriptionDjomyPaymentMixin(parent)
    , m_draftDao(std::make_unique<InscriptionDraftDao>(database ? *database : AppDatabase::instance()))
{
    // Each text field is created with this controller as its parent. The save helpers dereference
    // these pointers without a null test, so a new field must be created here before anything
    // reads it.
    auto make = [this]() { return new TextController(this); };
    m_parentNomController = make();
    m_parentPrenomController = make();
    m_parentTelephoneController = make();
    m_parentEmailController = make();
    m_parentAdresseController = make();
    m_parentProfessionController = make();
    m_eleveNomController = make();
    m_elevePrenomController = make();
    m_matriculeController = make();
    m_numeroRecuController = make();
    m_pereController = make();
    m_mereController = make();
    m_dateNaissanceController = make();
    m_lieuNaissanceController = make();
    m_eleveTelephoneController = make();
    m_eleveTelephone2Controller = make();
    m_eleveAdresseController = make();
    m_eleveEmailController = make();
    m_remiseController = make();
    m_remiseInscriptionController = make();
    m_avanceController = make();
    m_searchController = make();

    // Single-shot timers fire once per start, and starting a running one again pushes its timeout
    // back. Repeated starts while the user types therefore end in one call after the last one.
    m_phoneSearchTimer.setSingleShot(true);
    m_remiseDebounceTimer.setSingleShot(true);
    m_searchDebounceTimer.setSingleShot(true);
    // The key is read from m_phoneSearchKey when the timer fires, not when it starts, so the
    // search uses the latest number stored.
    connect(&m_phoneSearchTimer, &QTimer::timeout, this, [this]() { searchParentByPhone(m_phoneSearchKey); });
    // The recalculation is told that the discount caused it, through the "remise" argument.
    connect(&m_remiseDebounceTimer, &QTimer::timeout, this,
            [this]() { recalculateFraisAfterProgrammeOrRemiseChange(QStringLiteral("remise")); });
}

// Defaulted here, where InscriptionDraftDao is a complete type, as deleting it through a
// std::unique_ptr requires.
InscriptionApiController::~InscriptionApiController() = default;

// ---- Setters ----

void InscriptionApiController::setIsLoadingFormData(bool value)
{
    // Skipping equal values avoids needless updates and stops two-way bindings from signalling
    // each other endlessly.
    if (m_isLoadingFormData == value)
        return;
    m_isLoadingFormData = value;
    // Emitted after the assignment because directly connected slots run inside the emit and must
    // read the new value.
    Q_EMIT isLoadingFormDataChanged();
}

// Compares only whether a value is present, not its content: clearing an already empty form is
// silent, but any new data signals, even if identical to the old.
void InscriptionApiController::setFormData(std::optional<FormData> value)
{
    if (!m_formData && !value)
        return;
    // The parameter is moved from, so its content must not be read after this line.
    m_formData = std::move(value);
    Q_EMIT formDataChanged();
}

// Lists of maps are compared row by row, order included. Reloading identical rows stays silent,
// while the same rows in another order signal.
void InscriptionApiController::setClasses(QList<QVariantMap> value)
{
    if (m_classes == value)
        return;
    m_classes = std::move(value);
    Q_EMIT classesChanged();
}

// Independent of setClasses: replacing the full list does not refresh this one, so the caller
// filters and sets it.
void InscriptionApiController::setFilteredClasses(QList<QVariantMap> value)
{
    if (m_filteredClasses == value)
        return;
    m_filteredClasses = std::move(value);
    Q_EMIT filteredClassesChanged();
}

// The id in m_selectedGroupeId is not checked against the new list, so a choice can outlive the
// group it named.
void InscriptionApiController::setGroupes(QList<QVariantMap> value)
{
    if (m_groupes == value)
        return;
    m_groupes = std::move(value);
    Q_EMIT groupesChanged();
}

void InscriptionApiController::setMoisList(QList<QVariantMap> value)
{
    if (m_moisList == value)
        return;
    m_moisList = std::move(value);
    Q_EMIT moisListChanged();
}

// When true, validateIdentityDataForSave demands a typed matricule and ensureMatriculeForReceipt
// refuses to fetch one.
void InscriptionApiController::setIsMatriculeManuel(bool value)
{
    if (m_isMatriculeManuel == value)
        return;
    m_isMatriculeManuel = value;
    Q_EMIT isMatriculeManuelChanged();
}

// Setting the same message twice signals once. runSaveRequest clears it before each request, so
// the same failure on a second try is signalled again.
void InscriptionApiController::setErrorMessage(QString value)
{
    if (m_errorMessage == value)
        return;
    m_errorMessage = std::move(value);
    Q_EMIT errorMessageChanged();
}

// Unset and an empty string are different values here, so going from one to the other signals.
void InscriptionApiController::setSelectedParentId(std::optional<QString> value)
{
    if (m_selectedParentId == value)
        return;
    m_selectedParentId = std::move(value);
    Q_EMIT selectedParentIdChanged();
}

void InscriptionApiController::setIsSearchingParent(bool value)
{
    if (m_isSearchingParent == value)
        return;
    m_isSearchingParent = value;
    Q_EMIT isSearchingParentChanged();
}

// Works by change alone: passing the current number does nothing, so a caller wanting a signal
// must pass a different one, such as 4 after 3.
void InscriptionApiController::setParentPhoneFieldRevision(qint64 value)
{
    if (m_parentPhoneFieldRevision == value)
        return;
    m_parentPhoneFieldRevision = value;
    Q_EMIT parentPhoneFieldRevisionChanged();
}

// The save copies this id only when it is set; otherwise the request keeps its default.
void InscriptionApiController::setSelectedEleveId(std::optional<QString> value)
{
    if (m_selectedEleveId == value)
        return;
    m_selectedEleveId = std::move(value);
    Q_EMIT selectedEleveIdChanged();
}

void InscriptionApiController::setSelectedGenre(QString value)
{
    if (m_selectedGenre == value)
        return;
    m_selectedGenre = std::move(value);
    Q_EMIT selectedGenreChanged();
}

// Does not write to m_dateNaissanceController. The save sends this date, not the text shown in the
// field, so the two must be set together.
void InscriptionApiController::setDateNaissance(std::optional<QDate> value)
{
    if (m_dateNaissance == value)
        return;
    m_dateNaissance = std::move(value);
    Q_EMIT dateNaissanceChanged();
}

// Replacing one picked file with another signals even if it is the same file; only empty over
// empty is silent.
void InscriptionApiController::setPhotoFile(std::optional<PickedFile> value)
{
    if (!m_photoFile && !value)
        return;
    m_photoFile = std::move(value);
    Q_EMIT photoFileChanged();
}

// Held apart from the picked file: clearing one leaves the other, and the save reads both.
void InscriptionApiController::setPhotoBase64(QString value)
{
    if (m_photoBase64 == value)
        return;
    m_photoBase64 = std::move(value);
    Q_EMIT photoBase64Changed();
}

void InscriptionApiController::setElevePhoneFieldRevision(qint64 value)
{
    if (m_elevePhoneFieldRevision == value)
        return;
    m_elevePhoneFieldRevision = value;
    Q_EMIT elevePhoneFieldRevisionChanged();
}

// Sent as its own flag beside the enrolment type, which the save derives from
// isReinscriptionType().
void InscriptionApiController::setForceAsReinscription(bool value)
{
    if (m_forceAsReinscription == value)
        return;
    m_forceAsReinscription = value;
    Q_EMIT forceAsReinscriptionChanged();
}

// Contents are not compared: only replacing an empty list with an empty list is silent.
void InscriptionApiController::setEleveGrades(QList<EleveGrades> value)
{
    if (m_eleveGrades.isEmpty() && value.isEmpty())
        return;
    m_eleveGrades = std::move(value);
    Q_EMIT eleveGradesChanged();
}

void InscriptionApiController::setIsLoadingGrades(bool value)
{
    if (m_isLoadingGrades == value)
        return;
    m_isLoadingGrades = value;
    Q_EMIT isLoadingGradesChanged();
}

// "Lycée" makes the option compulsory at save time. The class, group and option already chosen are
// left as they are.
void InscriptionApiController::setSelectedCycle(QString value)
{
    if (m_selectedCycle == value)
        return;
    m_selectedCycle = std::move(value);
    Q_EMIT selectedCycleChanged();
}

// An empty string is stored as a set value, though the save validation still treats it as no
// class.
void InscriptionApiController::setSelectedClasseId(std::optional<QString> value)
{
    if (m_selectedClasseId == value)
        return;
    m_selectedClasseId = std::move(value);
    Q_EMIT selectedClasseIdChanged();
}

void InscriptionApiController::setSelectedGroupeId(std::optional<QString> value)
{
    if (m_selectedGroupeId == value)
        return;
    m_selectedGroupeId = std::move(value);
    Q_EMIT selectedGroupeIdChanged();
}

// May stay unset for cycles other than "Lycée"; the save then sends an empty string.
void InscriptionApiController::setSelectedOption(std::optional<QString> value)
{
    if (m_selectedOption == value)
        return;
    m_selectedOption = std::move(value);
    Q_EMIT selectedOptionChanged();
}

void InscriptionApiController::setIsCalculatingFrais(bool value)
{
    if (m_isCalculatingFrais == value)
        return;
    m_isCalculatingFrais = value;
    Q_EMIT isCalculatingFraisChanged();
}

// An update falls back on the advance held here when the advance field contains no digits, so
// clearing the fees removes that fallback.
void InscriptionApiController::setFraisData(std::optional<FraisData> value)
{
    if (!m_fraisData && !value)
        return;
    m_fraisData = std::move(value);
    Q_EMIT fraisDataChanged();
}

// Only stores the kind of discount; this method starts no fee recalculation itself.
void InscriptionApiController::setRemiseType(QString value)
{
    if (m_remiseType == value)
        return;
    m_remiseType = std::move(value);
    Q_EMIT remiseTypeChanged();
}

void InscriptionApiController::setAppliquerRemiseAnnuelle(bool value)
{
    if (m_appliquerRemiseAnnuelle == value)
        return;
    m_appliquerRemiseAnnuelle = value;
    Q_EMIT appliquerRemiseAnnuelleChanged();
}

// The save compares this with "OUI" exactly. Any other text, "oui" included, means no advance and
// sends "0" as its amount.
void InscriptionApiController::assignPayerAvance(QString value)
{
    if (m_payerAvance == value)
        return;
    m_payerAvance = std::move(value);
    Q_EMIT payerAvanceChanged();
}

// With an advance, the save acts on "mois" and "tranche"; for other values it sends neither a
// month count nor an instalment count.
void InscriptionApiController::assignModalitePaiement(QString value)
{
    if (m_modalitePaiement == value)
        return;
    m_modalitePaiement = std::move(value);
    Q_EMIT modalitePaiementChanged();
}

void InscriptionApiController::setNombreTranches(qint64 value)
{
    if (m_nombreTranches == value)
        return;
    m_nombreTranches = value;
    Q_EMIT nombreTranchesChanged();
}

// The save does not read this number: it counts the selected dates instead.
void InscriptionApiController::setNombreAvanceMois(qint64 value)
{
    if (m_nombreAvanceMois == value)
        return;
    m_nombreAvanceMois = value;
    Q_EMIT nombreAvanceMoisChanged();
}

// Read by the save for the "tranche" mode, where it is narrowed from qint64 to int.
void InscriptionApiController::setNombreAvanceTranches(qint64 value)
{
    if (m_nombreAvanceTranches == value)
        return;
    m_nombreAvanceTranches = value;
    Q_EMIT nombreAvanceTranchesChanged();
}

// Order counts in the comparison, so the same dates in another order signal a change.
void InscriptionApiController::setSelectedDates(QStringList value)
{
    if (m_selectedDates == value)
        return;
    m_selectedDates = std::move(value);
    Q_EMIT selectedDatesChanged();
}

void InscriptionApiController::setFraisFournitureActif(bool value)
{
    if (m_fraisFournitureActif == value)
        return;
    m_fraisFournitureActif = value;
    Q_EMIT fraisFournitureActifChanged();
}

void InscriptionApiController::setFraisFournitureOptions(QList<FraisFournitureOption> value)
{
    if (m_fraisFournitureOptions.isEmpty() && value.isEmpty())
        return;
    m_fraisFournitureOptions = std::move(value);
    Q_EMIT fraisFournitureOptionsChanged();
}

// A non-empty list is what makes a new enrolment pay for supplies and carry the enrolment account,
// even without an advance.
void InscriptionApiController::setFraisFournitureIds(QList<qint64> value)
{
    if (m_fraisFournitureIds == value)
        return;
    m_fraisFournitureIds = std::move(value);
    Q_EMIT fraisFournitureIdsChanged();
}

// The save does not consult this flag; it derives the one it sends from the list of ids.
void InscriptionApiController::setPayerFraisFourniture(bool value)
{
    if (m_payerFraisFourniture == value)
        return;
    m_payerFraisFourniture = value;
    Q_EMIT payerFraisFournitureChanged();
}

// Compared exactly, with no rounding margin, so a tiny difference in the computed amount signals.
void InscriptionApiController::setFraisFournitureMontant(double value)
{
    if (m_fraisFournitureMontant == value)
        return;
    m_fraisFournitureMontant = value;
    Q_EMIT fraisFournitureMontantChanged();
}

// Sends saveInscription down the update path. The editing id must be set as well, or
// updateInscription stops with a notice.
void InscriptionApiController::setIsEditMode(bool value)
{
    if (m_isEditMode == value)
        return;
    m_isEditMode = value;
    Q_EMIT isEditModeChanged();
}

void InscriptionApiController::setEditingInscriptionId(std::optional<qint64> value)
{
    if (m_editingInscriptionId == value)
        return;
    m_editingInscriptionId = std::move(value);
    Q_EMIT editingInscriptionIdChanged();
}

void InscriptionApiController::setEditingOriginalType(std::optional<QString> value)
{
    if (m_editingOriginalType == value)
        return;
    m_editingOriginalType = std::move(value);
    Q_EMIT editingOriginalTypeChanged();
}

void InscriptionApiController::setEditingPaymentDetails(std::optional<QVariantMap> value)
{
    if (m_editingPaymentDetails == value)
        return;
    m_editingPaymentDetails = std::move(value);
    Q_EMIT editingPaymentDetailsChanged();
}

// Subtracted from the new advance on an edit, so it must be set before saving: left at 0, the
// whole advance would count as money to collect.
void InscriptionApiController::setEditingMontantDejaPaye(double value)
{
    if (m_editingMontantDejaPaye == value)
        return;
    m_editingMontantDejaPaye = value;
    Q_EMIT editingMontantDejaPayeChanged();
}

void InscriptionApiController::setEditingFraisInscriptionPaye(double value)
{
    if (m_editingFraisInscriptionPaye == value)
        return;
    m_editingFraisInscriptionPaye = value;
    Q_EMIT editingFraisInscriptionPayeChanged();
}

void InscriptionApiController::setEditFraisRecalculated(bool value)
{
    if (m_editFraisRecalculated == value)
        return;
    m_editFraisRecalculated = value;
    Q_EMIT editFraisRecalculatedChanged();
}

void InscriptionApiController::setPaidEcheanceKeys(QStringList value)
{
    if (m_paidEcheanceKeys == value)
        return;
    m_paidEcheanceKeys = std::move(value);
    Q_EMIT paidEcheanceKeysChanged();
}

void InscriptionApiController::setComptesJournaliers(QList<QVariantMap> value)
{
    if (m_comptesJournaliers == value)
        return;
    m_comptesJournaliers = std::move(value);
    Q_EMIT comptesJournaliersChanged();
}

void InscriptionApiController::setIsLoadingComptes(bool value)
{
    if (m_isLoadingComptes == value)
        return;
    m_isLoadingComptes = value;
    Q_EMIT isLoadingComptesChanged();
}

// Unset means no account. A new enrolment with an advance cannot be saved without it, because
// hasSelectedMoyenPaiement tests it first.
void InscriptionApiController::setCompteJournalierInscriptionId(std::optional<qint64> value)
{
    if (m_compteJournalierInscriptionId == value)
        return;
    m_compteJournalierInscriptionId = std::move(value);
    Q_EMIT compteJournalierInscriptionIdChanged();
}

// Changing this leaves the enrolment account alone; an update fills one from the other only while
// building the request.
void InscriptionApiController::setCompteJournalierScolariteId(std::optional<qint64> value)
{
    if (m_compteJournalierScolariteId == value)
        return;
    m_compteJournalierScolariteId = std::move(value);
    Q_EMIT compteJournalierScolariteIdChanged();
}

// Whether this list is empty decides the payment rule: with entries, an external account or manual
// payment is needed; without, the direct means is checked.
void InscriptionApiController::setApiExternesInscription(QList<QVariantMap> value)
{
    if (m_apiExternesInscription == value)
        return;
    m_apiExternesInscription = std::move(value);
    Q_EMIT apiExternesInscriptionChanged();
}

void InscriptionApiController::setApiExternesScolarite(QList<QVariantMap> value)
{
    if (m_apiExternesScolarite == value)
        return;
    m_apiExternesScolarite = std::move(value);
    Q_EMIT apiExternesScolariteChanged();
}

// Presence is what counts: an id of 0 is still a choice, and only nullopt means none.
void InscriptionApiController::setSelectedApiExterneInscription(std::optional<qint64> value)
{
    if (m_selectedApiExterneInscription == value)
        return;
    m_selectedApiExterneInscription = std::move(value);
    Q_EMIT selectedApiExterneInscriptionChanged();
}

void InscriptionApiController::setSelectedApiExterneScolarite(std::optional<qint64> value)
{
    if (m_selectedApiExterneScolarite == value)
        return;
    m_selectedApiExterneScolarite = std::move(value);
    Q_EMIT selectedApiExterneScolariteChanged();
}

// Counts only while external accounts are listed. Turning it on does not clear an external account
// already selected.
void InscriptionApiController::setPaiementManuelSansApi(bool value)
{
    if (m_paiementManuelSansApi == value)
        return;
    m_paiementManuelSansApi = value;
    Q_EMIT paiementManuelSansApiChanged();
}

// Must equal the destination account's method to count as a choice, so it may need setting again
// when the account changes.
void InscriptionApiController::setMoyenPaiementDirect(std::optional<QString> value)
{
    if (m_moyenPaiementDirect == value)
        return;
    m_moyenPaiementDirect = std::move(value);
    Q_EMIT moyenPaiementDirectChanged();
}

// Pass nullopt to remove the attachment. Its path goes with a new enrolment but not with an
// update.
void InscriptionApiController::setRecuPieceJointeInscription(std::optional<PickedFile> value)
{
    if (!m_recuPieceJointeInscription && !value)
        return;
    m_recuPieceJointeInscription = std::move(value);
    Q_EMIT recuPieceJointeInscriptionChanged();
}

void InscriptionApiController::setRecuPieceJointeScolarite(std::optional<PickedFile> value)
{
    if (!m_recuPieceJointeScolarite && !value)
        return;
    m_recuPieceJointeScolarite = std::move(value);
    Q_EMIT recuPieceJointeScolariteChanged();
}

// No range check is made. The save code uses 0 for the identity step and 1 for the fees step.
void InscriptionApiController::setCurrentStep(qint64 value)
{
    if (m_currentStep == value)
        return;
    m_currentStep = value;
    Q_EMIT currentStepChanged();
}

// Doubles as the lock that saveInscription tests, so whoever raises it must lower it again or
// later saves return false.
void InscriptionApiController::setIsSaving(bool value)
{
    if (m_isSaving == value)
        return;
    m_isSaving = value;
    Q_EMIT isSavingChanged();
}

void InscriptionApiController::setInscriptionDrafts(QList<QVariantMap> value)
{
    if (m_inscriptionDrafts == value)
        return;
    m_inscriptionDrafts = std::move(value);
    Q_EMIT inscriptionDraftsChanged();
}

void InscriptionApiController::setIsLoadingDrafts(bool value)
{
    if (m_isLoadingDrafts == value)
        return;
    m_isLoadingDrafts = value;
    Q_EMIT isLoadingDraftsChanged();
}

void InscriptionApiController::setIsSavingDraft(bool value)
{
    if (m_isSavingDraft == value)
        return;
    m_isSavingDraft = value;
    Q_EMIT isSavingDraftChanged();
}

// Records which draft is open and nothing more; no draft is loaded or deleted here.
void InscriptionApiController::setEditingDraftId(std::optional<qint64> value)
{
    if (m_editingDraftId == value)
        return;
    m_editingDraftId = std::move(value);
    Q_EMIT editingDraftIdChanged();
}

// Replaces the whole list, so a caller adding a page must pass the earlier rows together with the
// new ones.
void InscriptionApiController::setInscriptions(QList<QVariantMap> value)
{
    if (m_inscriptions == value)
        return;
    m_inscriptions = std::move(value);
    Q_EMIT inscriptionsChanged();
}

// Not derived from the full list here, so it must be set again after that list changes.
void InscriptionApiController::setFilteredInscriptions(QList<QVariantMap> value)
{
    if (m_filteredInscriptions == value)
        return;
    m_filteredInscriptions = std::move(value);
    Q_EMIT filteredInscriptionsChanged();
}

void InscriptionApiController::setIsLoading(bool value)
{
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    Q_EMIT isLoadingChanged();
}

void InscriptionApiController::setIsLoadingMore(bool value)
{
    if (m_isLoadingMore == value)
        return;
    m_isLoadingMore = value;
    Q_EMIT isLoadingMoreChanged();
}

// Not limited by m_lastPage, so the bounds are up to the caller.
void InscriptionApiController::setCurrentPage(qint64 value)
{
    if (m_currentPage == value)
        return;
    m_currentPage = value;
    Q_EMIT currentPageChanged();
}

void InscriptionApiController::setLastPage(qint64 value)
{
    if (m_lastPage == value)
        return;
    m_lastPage = value;
    Q_EMIT lastPageChanged();
}

void InscriptionApiController::setTotal(qint64 value)
{
    if (m_total == value)
        return;
    m_total = value;
    Q_EMIT totalChanged();
}

// Stores the text only; it neither starts the debounce timer nor runs a search.
void InscriptionApiController::setSearchQuery(QString value)
{
    if (m_searchQuery == value)
        return;
    m_searchQuery = std::move(value);
    Q_EMIT searchQueryChanged();
}

// A numeric id, unlike the form's own class choice, which is a string; setting one does not affect
// the other.
void InscriptionApiController::setSelectedClasseFilter(std::optional<qint64> value)
{
    if (m_selectedClasseFilter == value)
        return;
    m_selectedClasseFilter = std::move(value);
    Q_EMIT selectedClasseFilterChanged();
}

void InscriptionApiController::setSelectedGroupeFilter(std::optional<qint64> value)
{
    if (m_selectedGroupeFilter == value)
        return;
    m_selectedGroupeFilter = std::move(value);
    Q_EMIT selectedGroupeFilterChanged();
}

void InscriptionApiController::setSelectedCycleFilter(std::optional<QString> value)
{
    if (m_selectedCycleFilter == value)
        return;
    m_selectedCycleFilter = std::move(value);
    Q_EMIT selectedCycleFilterChanged();
}

// Changes the stored sort key without reordering the rows already held.
void InscriptionApiController::setSortField(QString value)
{
    if (m_sortField == value)
        return;
    m_sortField = std::move(value);
    Q_EMIT sortFieldChanged();
}

void InscriptionApiController::setSortDirection(QString value)
{
    if (m_sortDirection == value)
        return;
    m_sortDirection = std::move(value);
    Q_EMIT sortDirectionChanged();
}

void InscriptionApiController::setIsTableView(bool value)
{
    if (m_isTableView == value)
        return;
    m_isTableView = value;
    Q_EMIT isTableViewChanged();
}

void InscriptionApiController::setIsPrintingReceipt(bool value)
{
    if (m_isPrintingReceipt == value)
        return;
    m_isPrintingReceipt = value;
    Q_EMIT isPrintingReceiptChanged();
}

void InscriptionApiController::setCanAfficherInscription(bool value)
{
    if (m_canAfficherInscription == value)
        return;
    m_canAfficherInscription = value;
    Q_EMIT canAfficherInscriptionChanged();
}

// Records the right for display and signals the change; it enforces nothing by itself, and
// saveInscription still calls ensureCreerInscription.
void InscriptionApiController::setCanCreerInscription(bool value)
{
    if (m_canCreerInscription == value)
        return;
    m_canCreerInscription = value;
    Q_EMIT canCreerInscriptionChanged();
}

// Likewise a stored flag: updateInscription makes its own call to ensureModifierInscription before
// an edit.
void InscriptionApiController::setCanModifierInscription(bool value)
{
    if (m_canModifierInscription == value)
        return;
    m_canModifierInscription = value;
    Q_EMIT canModifierInscriptionChanged();
}

void InscriptionApiController::setCanSupprimerInscription(bool value)
{
    if (m_canSupprimerInscription == value)
        return;
    m_canSupprimerInscription = value;
    Q_EMIT canSupprimerInscriptionChanged();
}

void InscriptionApiController::setCanImprimerRecu(bool value)
{
    if (m_canImprimerRecu == value)
        return;
    m_canImprimerRecu = value;
    Q_EMIT canImprimerRecuChanged();
}

} // namespace app
