/*
 * Declares one controller that joins an enrolment form, a paged enrolment list, saved drafts and
 * receipt printing around shared member state. On the form side, choices go in through the
 * setters, their signals wake the private listeners, a fee run answers with a map that
 * applyFraisResult() writes back into the members, and saveInscription() or updateInscription()
 * then sends the form. On the list side, filters, sort and page feed one query, and the rows that
 * come back are kept in the list members. Slow work is a QCoro coroutine, so other code can change
 * the members while one is suspended; generation counters keep an old answer from overwriting a
 * newer one. onInit() has to run before the rest, and onClose() ends the work. The payment mixin
 * reads the form through the overridden methods and keeps no link to the individual fields.
 */
#pragma once

#include "app/data/models/eleve_grades.h"
#include "app/data/models/form_data.h"
#include "app/data/models/frais_data.h"
#include "app/data/models/frais_fourniture_option.h"
#include "app/documents/receipts/inscription_receipt_inputs.h"
#include "app/modules/inscriptions/controllers/inscription_djomy_payment_mixin.h"
#include "app/services/config_app/picked_file.h"
#include "app/services/inscriptions/inscription_api_service.h"
#include "app/widgets/text_controller.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace app {

// Declarations are enough for these three because the class holds them by pointer, reference or
// unique_ptr. Code that calls into them has to include their own headers.
class AppDatabase;
class EleveApiService;
class InscriptionDraftDao;

// The controller behind the enrolment screens: the list "/inscriptions",
// the details page "/inscription-detail" and the three-step form opened over
// them (also from the student pages for a re-enrolment). It holds the whole
// form state as observable values (a getter, a setter that tells only real
// changes, and a `<name>Changed` signal each), the list and its filters, the
// drafts, the five enrolment rights, and the host side of the online
// collection.
//
// Code that fills the form (edit, re-enrolment, draft) raises
// `suppressFormListeners` so that the class, type and discount listeners do
// not recompute fees for each field, and sets the cycle before the class:
// a cycle change always clears the class.
class InscriptionApiController : public InscriptionDjomyPaymentMixin
{
    Q_OBJECT
public:
    // Inline statics give one shared object for the whole program, although the header is included
    // in many places. They are built during dynamic initialisation, so a static object in another
    // source file must not read them while it is being constructed.
    static inline const QString kRoute = QStringLiteral("/inscriptions");
    static inline const QString kDetailRoute = QStringLiteral("/inscription-detail");
    static inline const QString kFormDialog = QStringLiteral("inscriptions/form");

    // Length of the pause in typing, in milliseconds, before a parent lookup starts. With a
    // restart at each key, keys typed at 0, 200 and 400 ms lead to one lookup at 850 ms, not
    // three. A shorter delay means more requests for half-typed numbers.
    static constexpr int kParentSearchDelayMs = 450;
    static constexpr int kRemiseDebounceMs = 450;
    static constexpr int kSearchDebounceMs = 350;
    static constexpr int kComptesPerPage = 100;
    static constexpr int kTableViewMinWidth = 600;
    // Also the size of the validator array, so valid step indexes run from 0 to 2. Adding a step
    // means raising this constant and giving the new index a validator.
    static constexpr int kStepCount = 3;

    // The validators of one step's form (the screens own the fields): true
    // when valid. A step without one counts as valid (its form is not shown).
    using StepValidator = std::function<bool()>;

    // `database`: where the drafts live (the shared database when none).
    explicit InscriptionApiController(AppDatabase *database = nullptr, QObject *parent = nullptr);
    // Defined out of line because m_draftDao is a unique_ptr to a type that is only declared here.
    // A destructor generated in this header would have to delete an incomplete type, which does
    // not compile, so the definition belongs where the full type is included.
    ~InscriptionApiController() override;

    // ---- Start and close ----

    // View mode from the window's logical width (the first window's when
    // below 0), the services, then the loads, the listeners and the rights,
    // none awaited. Once.
    void onInit(int windowWidth = -1);
    // Timers off, listeners off, the online collection released.
    void onClose();
    // The registry calls it when the route is left.
    void onRouteLeft()
    {
        // Goes first so that timers and listeners are already off when the inherited close() runs.
        // In the opposite order a timeout or a signal could still reach the form logic of a
        // controller that is being closed.
        onClose();
        close();
    }

    // ---- Rights ----

    QCoro::Task<void> refreshInscriptionPermissions();
    // True with the right; otherwise the red no-permission notice.
    bool ensureAfficherInscription();
    // Same contract as the check above, each for its own right: the return value decides whether
    // the action goes on, and the notice has already been shown when it is false. Callers should
    // stop quietly and not add a second message.
    bool ensureCreerInscription();
    bool ensureModifierInscription();
    bool ensureSupprimerInscription();
    bool ensureImprimerRecu();

    // ---- Observable state ----

    bool isLoadingFormData() const { return m_isLoadingFormData; }
    // This getter and the others that return a const reference expose the member itself. A
    // reference kept across a co_await can show a different value afterwards, and a pointer to the
    // optional's content or to a list element can dangle once a setter has run. Copy what has to
    // survive a suspension.
    const std::optional<FormData> &formData() const { return m_formData; }
    const QList<QVariantMap> &classes() const { return m_classes; }
    const QList<QVariantMap> &filteredClasses() const { return m_filteredClasses; }
    const QList<QVariantMap> &groupes() const { return m_groupes; }
    const QList<QVariantMap> &moisList() const { return m_moisList; }
    bool isMatriculeManuel() const { return m_isMatriculeManuel; }
    const QString &errorMessage() const { return m_errorMessage; }
    // The form keeps its parent, student, class and group ids as text, while the list filters keep
    // class and group as integers. Moving a choice from one side to the other needs a conversion,
    // and a text that is not a number has no filter equivalent.
    const std::optional<QString> &selectedParentId() const { return m_selectedParentId; }
    bool isSearchingParent() const { return m_isSearchingParent; }
    qint64 parentPhoneFieldRevision() const { return m_parentPhoneFieldRevision; }
    const std::optional<QString> &selectedEleveId() const { return m_selectedEleveId; }
    const QString &selectedGenre() const { return m_selectedGenre; }
    const std::optional<QDate> &dateNaissance() const { return m_dateNaissance; }
    const std::optional<PickedFile> &photoFile() const { return m_photoFile; }
    const QString &photoBase64() const { return m_photoBase64; }
    qint64 elevePhoneFieldRevision() const { return m_elevePhoneFieldRevision; }
    bool forceAsReinscription() const { return m_forceAsReinscription; }
    const QList<EleveGrades> &eleveGrades() const { return m_eleveGrades; }
    bool isLoadingGrades() const { return m_isLoadingGrades; }
    const QString &selectedCycle() const { return m_selectedCycle; }
    // No value means no class is chosen, which is also the state right after a cycle change. The
    // fee calculation does nothing in that state, so fees shown before the change are not
    // refreshed until a class is picked again.
    const std::optional<QString> &selectedClasseId() const { return m_selectedClasseId; }
    const std::optional<QString> &selectedGroupeId() const { return m_selectedGroupeId; }
    const std::optional<QString> &selectedOption() const { return m_selectedOption; }
    bool isCalculatingFrais() const { return m_isCalculatingFrais; }
    const std::optional<FraisData> &fraisData() const { return m_fraisData; }
    const QString &remiseType() const { return m_remiseType; }
    bool appliquerRemiseAnnuelle() const { return m_appliquerRemiseAnnuelle; }
    const QString &payerAvance() const { return m_payerAvance; }
    const QString &modalitePaiement() const { return m_modalitePaiement; }
    qint64 nombreTranches() const { return m_nombreTranches; }
    qint64 nombreAvanceMois() const { return m_nombreAvanceMois; }
    qint64 nombreAvanceTranches() const { return m_nombreAvanceTranches; }
    const QStringList &selectedDates() const { return m_selectedDates; }
    bool fraisFournitureActif() const { return m_fraisFournitureActif; }
    const QList<FraisFournitureOption> &fraisFournitureOptions() const { return m_fraisFournitureOptions; }
    const QList<qint64> &fraisFournitureIds() const { return m_fraisFournitureIds; }
    bool payerFraisFourniture() const { return m_payerFraisFourniture; }
    double fraisFournitureMontant() const { return m_fraisFournitureMontant; }
    bool isEditMode() const { return m_isEditMode; }
    const std::optional<qint64> &editingInscriptionId() const { return m_editingInscriptionId; }
    const std::optional<QString> &editingOriginalType() const { return m_editingOriginalType; }
    const std::optional<QVariantMap> &editingPaymentDetails() const { return m_editingPaymentDetails; }
    double editingMontantDejaPaye() const { return m_editingMontantDejaPaye; }
    double editingFraisInscriptionPaye() const { return m_editingFraisInscriptionPaye; }
    bool editFraisRecalculated() const { return m_editFraisRecalculated; }
    const QStringList &paidEcheanceKeys() const { return m_paidEcheanceKeys; }
    const QList<QVariantMap> &comptesJournaliers() const { return m_comptesJournaliers; }
    bool isLoadingComptes() const { return m_isLoadingComptes; }
    const std::optional<qint64> &compteJournalierInscriptionId() const { return m_compteJournalierInscriptionId; }
    const std::optional<qint64> &compteJournalierScolariteId() const { return m_compteJournalierScolariteId; }
    // Returns a list by value because the override has to match the mixin's signature. The copy is
    // cheap, since QList shares its data until one side is modified.
    QList<QVariantMap> apiExternesInscription() const override { return m_apiExternesInscription; }
    const QList<QVariantMap> &apiExternesScolarite() const { return m_apiExternesScolarite; }
    std::optional<qint64> selectedApiExterneInscription() const override { return m_selectedApiExterneInscription; }
    const std::optional<qint64> &selectedApiExterneScolarite() const { return m_selectedApiExterneScolarite; }
    bool paiementManuelSansApi() const { return m_paiementManuelSansApi; }
    const std::optional<QString> &moyenPaiementDirect() const { return m_moyenPaiementDirect; }
    const std::optional<PickedFile> &recuPieceJointeInscription() const { return m_recuPieceJointeInscription; }
    const std::optional<PickedFile> &recuPieceJointeScolarite() const { return m_recuPieceJointeScolarite; }
    qint64 currentStep() const { return m_currentStep; }
    bool isSaving() const { return m_isSaving; }
    const QList<QVariantMap> &inscriptionDrafts() const { return m_inscriptionDrafts; }
    bool isLoadingDrafts() const { return m_isLoadingDrafts; }
    bool isSavingDraft() const { return m_isSavingDraft; }
    const std::optional<qint64> &editingDraftId() const { return m_editingDraftId; }
    const QList<QVariantMap> &inscriptions() const { return m_inscriptions; }
    // Kept apart from inscriptions() so that narrowing the view leaves the loaded rows intact and
    // widening it again needs no new request.
    const QList<QVariantMap> &filteredInscriptions() const { return m_filteredInscriptions; }
    bool isLoading() const { return m_isLoading; }
    // Separate from isLoading() so that a screen can keep the rows it has on display while the
    // next page arrives, instead of treating it as a full reload.
    bool isLoadingMore() const { return m_isLoadingMore; }
    qint64 currentPage() const { return m_currentPage; }
    qint64 lastPage() const { return m_lastPage; }
    qint64 total() const { return m_total; }
    const QString &searchQuery() const { return m_searchQuery; }
    const std::optional<qint64> &selectedClasseFilter() const { return m_selectedClasseFilter; }
    const std::optional<qint64> &selectedGroupeFilter() const { return m_selectedGroupeFilter; }
    const std::optional<QString> &selectedCycleFilter() const { return m_selectedCycleFilter; }
    const QString &sortField() const { return m_sortField; }
    const QString &sortDirection() const { return m_sortDirection; }
    bool isTableView() const { return m_isTableView; }
    bool isPrintingReceipt() const { return m_isPrintingReceipt; }
    bool canAfficherInscription() const { return m_canAfficherInscription; }
    bool canCreerInscription() const { return m_canCreerInscription; }
    bool canModifierInscription() const { return m_canModifierInscription; }
    bool canSupprimerInscription() const { return m_canSupprimerInscription; }
    bool canImprimerRecu() const { return m_canImprimerRecu; }

    // Plain state.
    const QMap<QString, double> &echeanceAmounts() const { return m_echeanceAmounts; }
    // Replaces the whole map and emits nothing, as these plain members have no signal. Code that
    // changes the amounts has to cause a redraw by some other observable change.
    void setEcheanceAmounts(QMap<QString, double> amounts) { m_echeanceAmounts = std::move(amounts); }
    // The last fee result as the service answered it (the map `fraisData`
    // was read from); empty when none.
    const QVariantMap &fraisDataMap() const { return m_fraisDataMap; }
    bool suppressFormListeners() const { return m_suppressFormListeners; }
    // A plain flag, not a counter. If two fills overlap, the first one to set it back to false
    // turns the listeners on for the other too. A coroutine that raises it keeps it raised while
    // suspended, so it has to be lowered on every way out, including an early return or an
    // exception.
    void setSuppressFormListeners(bool on) { m_suppressFormListeners = on; }
    std::optional<qint64> pendingEditCompteJournalierId() const { return m_pendingEditCompteJournalierId; }
    void setPendingEditCompteJournalierId(std::optional<qint64> id) { m_pendingEditCompteJournalierId = id; }
    bool comptesJournaliersRequested() const { return m_comptesJournaliersRequested; }
    // True only while a step is validated: the phone inputs report an
    // invalid number only then.
    bool isValidatingStep() const { return m_isValidatingStep; }
    // Null until the start sequence has fetched the service, so use it only after onInit().
    InscriptionApiService *inscriptionApiService() const { return m_inscriptionApiService; }
    EleveApiService *eleveApiService() const { return m_eleveApiService; }
    // Dereferences the pointer without a check, which relies on the store existing for as long as
    // the controller does. The const on this getter covers the pointer only: the caller receives a
    // store it can write through.
    InscriptionDraftDao &draftDao() const { return *m_draftDao; }

    // Text fields: parent block.
    TextController *parentNomController() const { return m_parentNomController; }
    // The text of these fields lives in the TextController objects and is edited there directly.
    // Typing therefore emits none of this class's changed signals; code that must react to typed
    // text listens to the text controller.
    TextController *parentPrenomController() const { return m_parentPrenomController; }
    TextController *parentTelephoneController() const { return m_parentTelephoneController; }
    TextController *parentEmailController() const { return m_parentEmailController; }
    TextController *parentAdresseController() const { return m_parentAdresseController; }
    TextController *parentProfessionController() const { return m_parentProfessionController; }
    // Student block.
    TextController *eleveNomController() const { return m_eleveNomController; }
    TextController *elevePrenomController() const { return m_elevePrenomController; }
    TextController *matriculeController() const { return m_matriculeController; }
    TextController *numeroRecuController() const { return m_numeroRecuController; }
    TextController *pereController() const { return m_pereController; }
    TextController *mereController() const { return m_mereController; }
    // Day and month on two digits, the year as is, "/" between.
    TextController *dateNaissanceController() const { return m_dateNaissanceController; }
    TextController *lieuNaissanceController() const { return m_lieuNaissanceController; }
    TextController *eleveTelephoneController() const { return m_eleveTelephoneController; }
    TextController *eleveTelephone2Controller() const { return m_eleveTelephone2Controller; }
    TextController *eleveAdresseController() const { return m_eleveAdresseController; }
    TextController *eleveEmailController() const { return m_eleveEmailController; }
    // Fees.
    TextController *remiseController() const { return m_remiseController; }
    TextController *remiseInscriptionController() const { return m_remiseInscriptionController; }
    TextController *avanceController() const { return m_avanceController; }
    // List.
    TextController *searchController() const { return m_searchController; }

    // Setters: each tells its signal only when the value changes; the
    // listeners run during the assignment.
    void setIsLoadingFormData(bool value);
    // The larger values are taken by value so that a caller can move them in. Assigning an equal
    // value emits nothing, so a listener cannot be re-run by setting the same value again; call
    // the work itself in that case.
    void setFormData(std::optional<FormData> value);
    void setClasses(QList<QVariantMap> value);
    void setFilteredClasses(QList<QVariantMap> value);
    void setGroupes(QList<QVariantMap> value);
    void setMoisList(QList<QVariantMap> value);
    void setIsMatriculeManuel(bool value);
    void setErrorMessage(QString value);
    void setSelectedParentId(std::optional<QString> value);
    void setIsSearchingParent(bool value);
    void setParentPhoneFieldRevision(qint64 value);
    void setSelectedEleveId(std::optional<QString> value);
    void setSelectedGenre(QString value);
    void setDateNaissance(std::optional<QDate> value);
    void setPhotoFile(std::optional<PickedFile> value);
    void setPhotoBase64(QString value);
    void setElevePhoneFieldRevision(qint64 value);
    void setForceAsReinscription(bool value);
    void setEleveGrades(QList<EleveGrades> value);
    void setIsLoadingGrades(bool value);
    // Has a side effect beyond its own field: the cycle listener clears the chosen class.
    // Restoring cycle "Primaire" and then class "12" keeps both when the cycle was different
    // before, whereas the class followed by the cycle ends with no class.
    void setSelectedCycle(QString value);
    void setSelectedClasseId(std::optional<QString> value);
    void setSelectedGroupeId(std::optional<QString> value);
    void setSelectedOption(std::optional<QString> value);
    void setIsCalculatingFrais(bool value);
    void setFraisData(std::optional<FraisData> value);
    void setRemiseType(QString value);
    void setAppliquerRemiseAnnuelle(bool value);
    // The plain setter for the same field that setPayerAvance() handles. The two names keep the
    // direct assignment apart from the user action, which checks the text and is a coroutine. Code
    // that fills the form from stored data uses the assignment; a screen reacting to a click uses
    // the action.
    void assignPayerAvance(QString value);
    // Plain assignment again, paired with setModalitePaiement(). It does not filter the text, so
    // the caller has to pass "mois" or "tranche" itself.
    void assignModalitePaiement(QString value);
    void setNombreTranches(qint64 value);
    void setNombreAvanceMois(qint64 value);
    void setNombreAvanceTranches(qint64 value);
    void setSelectedDates(QStringList value);
    void setFraisFournitureActif(bool value);
    void setFraisFournitureOptions(QList<FraisFournitureOption> value);
    void setFraisFournitureIds(QList<qint64> value);
    void setPayerFraisFourniture(bool value);
    void setFraisFournitureMontant(double value);
    void setIsEditMode(bool value);
    void setEditingInscriptionId(std::optional<qint64> value);
    void setEditingOriginalType(std::optional<QString> value);
    void setEditingPaymentDetails(std::optional<QVariantMap> value);
    void setEditingMontantDejaPaye(double value);
    void setEditingFraisInscriptionPaye(double value);
    void setEditFraisRecalculated(bool value);
    void setPaidEcheanceKeys(QStringList value);
    void setComptesJournaliers(QList<QVariantMap> value);
    void setIsLoadingComptes(bool value);
    void setCompteJournalierInscriptionId(std::optional<qint64> value);
    void setCompteJournalierScolariteId(std::optional<qint64> value);
    void setApiExternesInscription(QList<QVariantMap> value);
    void setApiExternesScolarite(QList<QVariantMap> value);
    // Serves both the form and the mixin, which writes the chosen external account through this
    // override. Both see one member, so a choice made on either side shows on the other.
    void setSelectedApiExterneInscription(std::optional<qint64> value) override;
    void setSelectedApiExterneScolarite(std::optional<qint64> value);
    void setPaiementManuelSansApi(bool value);
    void setMoyenPaiementDirect(std::optional<QString> value);
    void setRecuPieceJointeInscription(std::optional<PickedFile> value);
    void setRecuPieceJointeScolarite(std::optional<PickedFile> value);
    // Moves the index without running a validator. Navigation by the user goes through nextStep(),
    // previousStep() and goToStep().
    void setCurrentStep(qint64 value);
    void setIsSaving(bool value);
    void setInscriptionDrafts(QList<QVariantMap> value);
    void setIsLoadingDrafts(bool value);
    void setIsSavingDraft(bool value);
    void setEditingDraftId(std::optional<qint64> value);
    void setInscriptions(QList<QVariantMap> value);
    void setFilteredInscriptions(QList<QVariantMap> value);
    void setIsLoading(bool value);
    void setIsLoadingMore(bool value);
    void setCurrentPage(qint64 value);
    void setLastPage(qint64 value);
    void setTotal(qint64 value);
    void setSearchQuery(QString value);
    void setSelectedClasseFilter(std::optional<qint64> value);
    void setSelectedGroupeFilter(std::optional<qint64> value);
    void setSelectedCycleFilter(std::optional<QString> value);
    void setSortField(QString value);
    void setSortDirection(QString value);
    void setIsTableView(bool value);
    void setIsPrintingReceipt(bool value);
    void setCanAfficherInscription(bool value);
    void setCanCreerInscription(bool value);
    void setCanModifierInscription(bool value);
    void setCanSupprimerInscription(bool value);
    void setCanImprimerRecu(bool value);
    // Raises the revision the screen rebuilds the phone inputs with.
    void bumpParentPhoneFieldRevision() { setParentPhoneFieldRevision(m_parentPhoneFieldRevision + 1); }
    // Adding one guarantees a value different from the current one, so the setter's equality check
    // cannot swallow the change: 0 becomes 1, and the signal goes out even when the phone text
    // itself is the same as before.
    void bumpElevePhoneFieldRevision() { setElevePhoneFieldRevision(m_elevePhoneFieldRevision + 1); }

    // ---- Form data and reference lists ----

    QCoro::Task<void> loadFormData(bool showLoading = true);
    // Text parameters of the coroutines are passed by value on purpose of lifetime: the coroutine
    // frame owns its copy. A const reference could point to a temporary that is gone when the
    // function resumes after its first co_await.
    QCoro::Task<void> loadClassesByCycle(QString cycle, bool forceRefresh = false);
    void filterClassesByCycle();
    // The result lands in observable members, not in the return value. Since a QCoro task starts
    // running when it is called, a caller can launch this without awaiting it and follow
    // isLoadingComptes() instead.
    QCoro::Task<void> loadComptesJournaliers(bool forceRefresh = false);

    // ---- Payment means ----

    // The trimmed method of the chosen daily account; empty when none.
    QString methodePaiementCompteDestination() const;
    void onCompteDestinationChanged(std::optional<qint64> compteId);
    // -1 for the manual payment, else the chosen external account.
    std::optional<qint64> moyenPaiementDropdownValue() const;
    void onApiExterneDestinationChanged(std::optional<qint64> value);
    void onMoyenPaiementDirectChanged(std::optional<QString> value);

    // ---- Steps ----

    // The form of `step` (0 information, 1 fees, 2 confirmation).
    void setStepValidator(int step, StepValidator validator);
    // A coroutine because changing step can involve loading. currentStep() may still hold the old
    // index right after the call, so code that depends on the new step has to await the task or
    // listen to currentStepChanged().
    QCoro::Task<void> nextStep();
    QCoro::Task<void> previousStep();
    QCoro::Task<void> goToStep(qint64 step);
    bool validateCurrentStep();
    // Takes the step as an argument, so a step other than the current one can be checked, for
    // example step 0 again while the confirmation at index 2 is on display.
    bool validateInscriptionFormStep(qint64 step);
    QCoro::Task<void> refreshDataForStep(qint64 step);
    void resetForm();

    // ---- Fees, instalments, supplies ----

    // Nothing without a class. Each run carries a generation: only the
    // latest one writes the fees and clears `isCalculatingFrais`.
    QCoro::Task<void> calculateFrais();
    // Reasons: "programme", "type", "remise", "remise_type", "payer_avance",
    // "modalite". Outside edit mode the same as `calculateFrais`.
    QCoro::Task<void> recalculateFraisAfterProgrammeOrRemiseChange(QString reason);
    // The largest amount of one instalment ("tranche_<n>" or a month name).
    double maxAmountForEcheance(const QString &key) const;
    // The highest paid tranche number (0 when none).
    int editingMinPaidTrancheCount() const;
    // The instalment actions return tasks, unlike clearSelectedMonths(). Await one before starting
    // the next: two that are suspended together would work on the same selection and amounts.
    QCoro::Task<void> toggleMois(QString mois);
    void clearSelectedMonths();
    QCoro::Task<void> selectAllMonths();
    QCoro::Task<void> toggleTranche(int tranche);
    QCoro::Task<void> selectAllTranches();
    // "OUI" or "NON"; anything else, or the current value, is ignored.
    QCoro::Task<void> setPayerAvance(QString value);
    // "mois" or "tranche"; anything else, or the current value, is ignored.
    QCoro::Task<void> setModalitePaiement(QString value);
    // Takes the raw text of the amount field, so the conversion to a number is made here and the
    // caller does not parse. The key has the same form as in maxAmountForEcheance(), and the
    // numbers live in the map behind echeanceAmounts().
    void updateEcheanceAmount(const QString &key, const QString &text);
    // The "echeances_montants" list of the payload.
    QVariantList buildEcheancesMontantsPayload() const;
    bool validateFeesAvanceSelection();
    double selectedFraisFournitureMontant() const;
    // Looks at the chosen ids alone. It can be true while payerFraisFourniture() is false, so a
    // caller that needs both conditions has to test both.
    bool hasFraisFournitureSelection() const { return !m_fraisFournitureIds.isEmpty(); }
    // Takes the wanted state and not just the id, so a repeated call with the same arguments
    // describes the same selection instead of flipping it back.
    void toggleFraisFournitureId(qint64 id, bool selected);
    void selectAllFraisFourniture();
    void clearFraisFournitureSelection();
    bool isReinscriptionType() const;
    bool editTypeChanged() const;
    double editInscriptionFeeDelta() const;
    double editProjectedRestant() const;

    // ---- Online collection: what the host gives ----

    QString djomyParentPhoneText() const override;
    // Hands the mixin the very list the form shows, so both offer the same accounts without a
    // second load.
    QList<QVariantMap> djomyComptesJournaliers() const override { return m_comptesJournaliers; }
    // Gives the registration-fee account. The tuition account is held separately and is not what
    // the online collection reads here.
    std::optional<qint64> djomyCompteJournalierId() const override { return m_compteJournalierInscriptionId; }
    // Lets the mixin see that a save is running, so the collection and the save can be kept from
    // overlapping.
    bool djomyHostSaving() const override { return m_isSaving; }
    // "<first name> <last name>", trimmed.
    QString djomyPaymentSubjectName() const override;
    // What is collected online now; the footer, the gateway panel and the
    // confirmation all show this one value. A new enrolment: registration
    // fee + advance + chosen supplies. In edit mode what is still due: the
    // advance minus the tuition already paid (never below 0), plus a
    // positive registration-fee delta, plus the chosen supplies.
    double djomyAmountToCollect() const override;
    QVariantMap buildDjomyMetadata() const override;

    // ---- Save and update ----

    QCoro::Task<bool> saveInscription();
    // The result tells whether the update went through; the reason for a failure is reported by
    // the shared error path. A false result leaves the caller with the form still open to correct.
    QCoro::Task<bool> updateInscription();
    // An empty optional means that no number could be obtained, which differs from an empty text.
    // Passing false for showFeedback asks for the same work without notices, for callers that
    // report in their own way.
    QCoro::Task<std::optional<QString>> ensureNumeroRecuForReceipt(bool showFeedback = true);
    QCoro::Task<std::optional<QString>> ensureMatriculeForReceipt(bool showFeedback = true);
    bool hasSelectedMoyenPaiement() const;
    bool validateIdentityDataForSave();

    // ---- Re-enrolment and edit ----

    QCoro::Task<void> initializeForReinscription(QVariantMap eleve);
    QCoro::Task<void> loadEleveGrades(qint64 eleveId);
    // Takes its own copy of the details, because the row it came from may be replaced by a list
    // reload while this coroutine is suspended. The listener and cycle-before-class rules stated
    // on the class apply to the whole fill.
    QCoro::Task<void> initializeForEdit(QVariantMap detail);
    QCoro::Task<QVariantMap> getInscriptionDetails(QString uuid);

    // ---- List ----

    QCoro::Task<void> loadInscriptions(bool refresh = false, bool showLoading = true);
    // Returns before any result exists. Typing is debounced, so the rows change after the
    // kSearchDebounceMs pause, 350 ms after the last key, plus the time of the work that follows.
    void searchInscriptions(const QString &text);
    void clearSearch();
    void filterByCycle(std::optional<QString> cycle);
    // Class and group filters are optional integers, where no value means no restriction. Zero is
    // an ordinary id here and does not clear the filter.
    void filterByClasse(std::optional<qint64> classeId);
    void filterByGroupe(std::optional<qint64> groupeId);
    // Takes field and direction together so that one choice leads to one consistent order. Setting
    // the two members separately would let a listener see the new field with the old direction.
    void setSort(const QString &field, const QString &direction);
    void nextPage();
    void previousPage();
    // Page numbers start at 1. With three pages this is true on pages 1 and 2 and false on page 3.
    // The initial state is page 1 of 1, so nothing more is announced before the first answer has
    // set lastPage().
    bool hasMoreData() const { return m_currentPage < m_lastPage; }
    QCoro::Task<void> loadMoreInscriptions();
    void toggleViewMode();
    QCoro::Task<void> refreshInscriptions();
    QCoro::Task<void> refreshOnScreenEnter();
    QCoro::Task<bool> deleteInscription(qint64 id);
    QCoro::Task<void> promptEditMatricule(QVariantMap item);
    // The enrolment id is a QVariant because it is taken as it stands in a row, where it can be a
    // number, a text or absent. The student id has to be a real integer before the call.
    QCoro::Task<QVariantMap> updateEleveMatricule(qint64 eleveId, QVariant inscriptionId, QString matricule);

    // ---- Drafts ----

    QCoro::Task<void> loadInscriptionDrafts();
    QCoro::Task<bool> saveInscriptionDraft();
    // The boolean tells whether the form was filled. Callers should open the form on true only,
    // since after a failed load the members do not represent the requested draft.
    QCoro::Task<bool> loadInscriptionDraft(qint64 id);
    QCoro::Task<void> deleteInscriptionDraft(qint64 id);
    // Const and synchronous, so it takes a snapshot of the form at one moment. Call it before the
    // first co_await of a save; built later, it could mix in what the user typed meanwhile.
    QVariantMap buildFormDraftPayload() const;
    bool validateDraftForSave();

    // ---- Receipt ----

    // The receipt of a saved enrolment (a list item): one print at a time,
    // the receipt right, fresh details, the branding, then the printer.
    QCoro::Task<void> printInscriptionReceipt(QVariantMap item);
    // Where receipts go: the receipt service's print entry unless a test
    // installs its own.
    using ReceiptPrinter = std::function<QCoro::Task<void>(InscriptionReceiptInputs)>;
    void setReceiptPrinter(ReceiptPrinter printer) { m_receiptPrinter = std::move(printer); }
    // Being const, it cannot raise isPrintingReceipt(). The one-print-at-a-time rule and the right
    // check therefore belong to printInscriptionReceipt(), and a direct caller has to provide for
    // them itself.
    QCoro::Task<void> printReceipt(InscriptionReceiptInputs inputs) const;

    // ---- List side and drafts: the dialogs the screens register ----

    static inline const QString kMatriculeDialog = QStringLiteral("inscriptions/matricule");
    // Dialog names are looked up by this text, so the screen that registers the dialog and the
    // code that opens it have to use the same constant.
    static inline const QString kDraftsDialog = QStringLiteral("inscriptions/drafts");

Q_SIGNALS:
    // The signals carry no value, so a slot reads the getter. Through a queued connection it may
    // see a later value than the one that caused the signal, and two quick changes can both show
    // the final value.
    void isLoadingFormDataChanged();
    void formDataChanged();
    void classesChanged();
    void filteredClassesChanged();
    void groupesChanged();
    void moisListChanged();
    void isMatriculeManuelChanged();
    void errorMessageChanged();
    void selectedParentIdChanged();
    void isSearchingParentChanged();
    void parentPhoneFieldRevisionChanged();
    void selectedEleveIdChanged();
    void selectedGenreChanged();
    void dateNaissanceChanged();
    void photoFileChanged();
    void photoBase64Changed();
    void elevePhoneFieldRevisionChanged();
    void forceAsReinscriptionChanged();
    void eleveGradesChanged();
    void isLoadingGradesChanged();
    void selectedCycleChanged();
    void selectedClasseIdChanged();
    void selectedGroupeIdChanged();
    void selectedOptionChanged();
    void isCalculatingFraisChanged();
    void fraisDataChanged();
    void remiseTypeChanged();
    void appliquerRemiseAnnuelleChanged();
    void payerAvanceChanged();
    void modalitePaiementChanged();
    void nombreTranchesChanged();
    void nombreAvanceMoisChanged();
    void nombreAvanceTranchesChanged();
    void selectedDatesChanged();
    void fraisFournitureActifChanged();
    void fraisFournitureOptionsChanged();
    void fraisFournitureIdsChanged();
    void payerFraisFournitureChanged();
    void fraisFournitureMontantChanged();
    void isEditModeChanged();
    void editingInscriptionIdChanged();
    void editingOriginalTypeChanged();
    void editingPaymentDetailsChanged();
    void editingMontantDejaPayeChanged();
    void editingFraisInscriptionPayeChanged();
    void editFraisRecalculatedChanged();
    void paidEcheanceKeysChanged();
    void comptesJournaliersChanged();
    void isLoadingComptesChanged();
    void compteJournalierInscriptionIdChanged();
    void compteJournalierScolariteIdChanged();
    void apiExternesInscriptionChanged();
    void apiExternesScolariteChanged();
    void selectedApiExterneInscriptionChanged();
    void selectedApiExterneScolariteChanged();
    void paiementManuelSansApiChanged();
    void moyenPaiementDirectChanged();
    void recuPieceJointeInscriptionChanged();
    void recuPieceJointeScolariteChanged();
    void currentStepChanged();
    void isSavingChanged();
    void inscriptionDraftsChanged();
    void isLoadingDraftsChanged();
    void isSavingDraftChanged();
    void editingDraftIdChanged();
    void inscriptionsChanged();
    void filteredInscriptionsChanged();
    void isLoadingChanged();
    void isLoadingMoreChanged();
    void currentPageChanged();
    void lastPageChanged();
    void totalChanged();
    void searchQueryChanged();
    void selectedClasseFilterChanged();
    void selectedGroupeFilterChanged();
    void selectedCycleFilterChanged();
    void sortFieldChanged();
    void sortDirectionChanged();
    void isTableViewChanged();
    void isPrintingReceiptChanged();
    void canAfficherInscriptionChanged();
    void canCreerInscriptionChanged();
    void canModifierInscriptionChanged();
    void canSupprimerInscriptionChanged();
    void canImprimerRecuChanged();
private:
    // Gives the tests access to private members, so that timers, generations and listeners can be
    // driven without widening the public interface.
    friend struct InscriptionApiControllerTestAccess;

    // ---- Start, listeners, parent lookup ----
    void setupListeners();
    // Clears the class on a change of cycle. This runs inside setSelectedCycle(), so the class is
    // already gone when that setter returns.
    void onCycleChanged();
    void onClasseChanged();
    void onForceAsReinscriptionChanged();
    void showNoPermission();
    QCoro::Task<void> loadMatriculeMode();
    void applyPendingEditCompteJournalier();
    void onPhoneChanged();
    // The key is a copy of the number as it was when the lookup began. The field can change before
    // the answer arrives, and comparing against this copy and the generation is what shows whether
    // the answer still fits.
    QCoro::Task<void> searchParentByPhone(QString key);
    void forgetParentLookup();
    // Spares the phone because it is the key of the lookup: clearing it would wipe what the user
    // is typing and would itself count as a phone change.
    void clearParentFieldsExceptPhone();
    // Runs `action` with the parent phone listener off (also when it throws).
    void withParentPhoneListenerSuppressed(const std::function<void()> &action);
    bool isServiceOnline() const;

    // ---- Fees ----
    void onRemiseChanged();
    // Writes a fee result into the form (fees, supplies, tranche count,
    // default discount, instalment amounts and advance).
    void applyFraisResult(const QVariantMap &data);
    void showEcheanceLocked();
    void syncDefaultEcheanceAmounts();
    void syncAvanceFromEcheances();
    // Belongs after a fee result has been written. applyFraisResult() refills the instalment
    // amounts, so paid instalments put back before it would be overwritten.
    void reapplyPaidEcheancesAfterFrais();
    QString resolveFormMoisName(const QString &name) const;
    // The optional separates two cases: no value means that no catalogue was given, while an empty
    // list is a catalogue without any option. Code that treats them alike could drop options that
    // are still valid.
    void syncFraisFournitureCatalog(bool enabled, const std::optional<QList<FraisFournitureOption>> &options);
    double catalogueFraisFournitureTotal() const;

    // ---- Save and update: the checks and error report both share ----
    bool validateFormForSave(bool avancePayee);
    bool ensurePaymentReadyForSave();
    void reportSaveError(const QString &message);
    // Receives a method and not a task because QCoro tasks start as soon as they are created.
    // Passing sendNewInscription() as a task would begin the request before this wrapper had run
    // its first line. The expected arguments are the two methods below, whose signatures have to
    // stay in this form.
    QCoro::Task<bool> runSaveRequest(QCoro::Task<bool> (InscriptionApiController::*request)());
    QCoro::Task<bool> sendNewInscription();
    QCoro::Task<bool> sendInscriptionUpdate();

    // ---- Re-enrolment and edit ----
    static int getClassLevel(const QString &classeName);
    // An empty result means that no class follows, as can happen for the last level of a cycle.
    // The caller has to leave the class open in that case. The returned map is a copy, so a later
    // reload of the class list does not affect it.
    std::optional<QVariantMap> findNextClass(int level, const QString &cycle) const;
    void applyPaidEcheancesFromScolarite(const QVariantMap &scolarite);
    // Static, so the answer depends on the two arguments alone and not on the form, which may be
    // half filled at that point. No value means that the details name no usable account.
    static std::optional<qint64> resolveCompteJournalierIdFromDetails(const QVariantMap &scolarite,
                                                                      const QVariantList &paiementsInscription);

    // ---- List ----
    void filterInscriptions();
    std::optional<qint64> resolvedParentIdForList() const;
    // Takes no arguments and reads the members as they stand at the call. Page, filters and sort
    // have to be set first; changing them while the request is under way does not alter the query
    // already built.
    InscriptionApiService::ListQuery listQueryForCurrentPage() const;
    // Rows can move between pages while the user scrolls. With the newest first, one enrolment
    // added after page 1 was read pushes the last row of page 1 to the top of page 2, and a plain
    // append would show it twice.
    void appendInscriptionsWithoutDuplicates(const QList<QVariantMap> &rows);
    // Optional because a row may carry no id. Two rows without one must not be taken for
    // duplicates of each other.
    static std::optional<QString> inscriptionRowId(const QVariantMap &row);

    // ---- Drafts ----
    QCoro::Task<void> clearEditingDraftAfterFinalize();
    QString draftLabelFromForm() const;

    // ---- Receipt ----
    static std::optional<QString> displayableRecuRef(const QVariant &value);
    static double parseReceiptAmount(const QVariant &value);

    InscriptionApiService *m_inscriptionApiService = nullptr;
    EleveApiService *m_eleveApiService = nullptr;
    // The controller owns this object and destroys it with itself, so references from draftDao()
    // must not outlive the controller.
    std::unique_ptr<InscriptionDraftDao> m_draftDao;

    bool m_isLoadingFormData = false;
    std::optional<FormData> m_formData = std::nullopt;
    QList<QVariantMap> m_classes;
    QList<QVariantMap> m_filteredClasses;
    QList<QVariantMap> m_groupes;
    QList<QVariantMap> m_moisList;
    bool m_isMatriculeManuel = false;
    QString m_errorMessage;
    std::optional<QString> m_selectedParentId = std::nullopt;
    bool m_isSearchingParent = false;
    qint64 m_parentPhoneFieldRevision = 0;
    std::optional<QString> m_selectedEleveId = std::nullopt;
    QString m_selectedGenre = QStringLiteral("Masculin");
    std::optional<QDate> m_dateNaissance = std::nullopt;
    std::optional<PickedFile> m_photoFile = std::nullopt;
    QString m_photoBase64;
    qint64 m_elevePhoneFieldRevision = 0;
    bool m_forceAsReinscription = false;
    QList<EleveGrades> m_eleveGrades;
    bool m_isLoadingGrades = false;
    // A real default, not an empty state. Since setters ignore an equal value, a first
    // setSelectedCycle("Primaire") emits nothing and runs no listener; whatever depends on the
    // initial cycle has to be loaded explicitly.
    QString m_selectedCycle = QStringLiteral("Primaire");
    std::optional<QString> m_selectedClasseId = std::nullopt;
    std::optional<QString> m_selectedGroupeId = std::nullopt;
    std::optional<QString> m_selectedOption = std::nullopt;
    bool m_isCalculatingFrais = false;
    std::optional<FraisData> m_fraisData = std::nullopt;
    QString m_remiseType = QStringLiteral("montant");
    bool m_appliquerRemiseAnnuelle = false;
    // On a fresh form setPayerAvance("OUI") is ignored as the current value, so it cannot be used
    // to trigger a first fee calculation.
    QString m_payerAvance = QStringLiteral("OUI");
    QString m_modalitePaiement = QStringLiteral("mois");
    // A starting value until a fee result brings the real number of instalments, so amounts should
    // not be split by it before then.
    qint64 m_nombreTranches = 3;
    qint64 m_nombreAvanceMois = 0;
    // Starts at 1 while the month count starts at 0. The two counters belong to different payment
    // modes, so modalitePaiement() decides which one to read; adding them together has no meaning.
    qint64 m_nombreAvanceTranches = 1;
    QStringList m_selectedDates;
    bool m_fraisFournitureActif = false;
    QList<FraisFournitureOption> m_fraisFournitureOptions;
    QList<qint64> m_fraisFournitureIds;
    bool m_payerFraisFourniture = false;
    double m_fraisFournitureMontant = 0;
    bool m_isEditMode = false;
    std::optional<qint64> m_editingInscriptionId = std::nullopt;
    std::optional<QString> m_editingOriginalType = std::nullopt;
    std::optional<QVariantMap> m_editingPaymentDetails = std::nullopt;
    // Matters to the online amount in edit mode. With an advance of 300 and 200 of tuition paid,
    // 100 remains; a fee delta of 50 and supplies of 30 bring the total to 180. With 400 paid the
    // first part is 0, not -100, and the total is 80.
    double m_editingMontantDejaPaye = 0;
    double m_editingFraisInscriptionPaye = 0;
    bool m_editFraisRecalculated = false;
    QStringList m_paidEcheanceKeys;
    QList<QVariantMap> m_comptesJournaliers;
    bool m_isLoadingComptes = false;
    std::optional<qint64> m_compteJournalierInscriptionId = std::nullopt;
    std::optional<qint64> m_compteJournalierScolariteId = std::nullopt;
    QList<QVariantMap> m_apiExternesInscription;
    QList<QVariantMap> m_apiExternesScolarite;
    std::optional<qint64> m_selectedApiExterneInscription = std::nullopt;
    std::optional<qint64> m_selectedApiExterneScolarite = std::nullopt;
    bool m_paiementManuelSansApi = false;
    std::optional<QString> m_moyenPaiementDirect = std::nullopt;
    std::optional<PickedFile> m_recuPieceJointeInscription = std::nullopt;
    std::optional<PickedFile> m_recuPieceJointeScolarite = std::nullopt;
    // Zero-based, so it indexes m_stepValidators directly. Values outside 0 to kStepCount - 1
    // would read past that array.
    qint64 m_currentStep = 0;
    bool m_isSaving = false;
    QList<QVariantMap> m_inscriptionDrafts;
    bool m_isLoadingDrafts = false;
    bool m_isSavingDraft = false;
    std::optional<qint64> m_editingDraftId = std::nullopt;
    QList<QVariantMap> m_inscriptions;
    QList<QVariantMap> m_filteredInscriptions;
    bool m_isLoading = false;
    bool m_isLoadingMore = false;
    qint64 m_currentPage = 1;
    qint64 m_lastPage = 1;
    qint64 m_total = 0;
    QString m_searchQuery;
    std::optional<qint64> m_selectedClasseFilter = std::nullopt;
    std::optional<qint64> m_selectedGroupeFilter = std::nullopt;
    std::optional<QString> m_selectedCycleFilter = std::nullopt;
    QString m_sortField = QStringLiteral("inscription.created_at");
    QString m_sortDirection = QStringLiteral("desc");
    bool m_isTableView = false;
    // Empty by default. Calling an empty std::function throws std::bad_function_call, so
    // printReceipt() has to test it before use and fall back to the service's print entry.
    ReceiptPrinter m_receiptPrinter;
    bool m_isPrintingReceipt = false;
    // The five rights start as false, so actions stay closed until the rights have been loaded.
    // Screens have to follow the signals, because the values can turn true after the first
    // display.
    bool m_canAfficherInscription = false;
    bool m_canCreerInscription = false;
    bool m_canModifierInscription = false;
    bool m_canSupprimerInscription = false;
    bool m_canImprimerRecu = false;
    // Keyed by instalment. QMap orders text keys by character, so "tranche_10" comes before
    // "tranche_2"; code that needs payment order has to sort by number or walk the selection.
    // Reading with value() is preferable to operator[], which inserts a zero entry for a missing
    // key.
    QMap<QString, double> m_echeanceAmounts;
    // The raw counterpart of m_fraisData. Both describe one result and have to be replaced or
    // cleared together, or the screens would show other fees than those read from the map.
    QVariantMap m_fraisDataMap;
    std::optional<qint64> m_pendingEditCompteJournalierId;
    bool m_suppressFormListeners = false;
    bool m_comptesJournaliersRequested = false;
    bool m_isValidatingStep = false;
    // Entries start empty, and an empty one counts as a valid step. A validator often captures its
    // screen, so it has to be replaced when that screen goes away.
    StepValidator m_stepValidators[kStepCount];

    TextController *m_parentNomController = nullptr;
    TextController *m_parentPrenomController = nullptr;
    TextController *m_parentTelephoneController = nullptr;
    TextController *m_parentEmailController = nullptr;
    TextController *m_parentAdresseController = nullptr;
    TextController *m_parentProfessionController = nullptr;
    TextController *m_eleveNomController = nullptr;
    TextController *m_elevePrenomController = nullptr;
    TextController *m_matriculeController = nullptr;
    TextController *m_numeroRecuController = nullptr;
    TextController *m_pereController = nullptr;
    TextController *m_mereController = nullptr;
    TextController *m_dateNaissanceController = nullptr;
    TextController *m_lieuNaissanceController = nullptr;
    TextController *m_eleveTelephoneController = nullptr;
    TextController *m_eleveTelephone2Controller = nullptr;
    TextController *m_eleveAdresseController = nullptr;
    TextController *m_eleveEmailController = nullptr;
    TextController *m_remiseController = nullptr;
    TextController *m_remiseInscriptionController = nullptr;
    TextController *m_avanceController = nullptr;
    TextController *m_searchController = nullptr;

    // Held by value, so destroying the controller also stops the timer. A QTimer repeats by
    // default, so a debounce needs it set to single shot.
    QTimer m_phoneSearchTimer;
    QString m_phoneSearchKey;
    // Narrower than m_suppressFormListeners: it silences the phone listener alone, for a phone
    // text written by code. Without it, filling the field from a found parent would start another
    // lookup.
    bool m_suppressParentPhoneListener = false;
    // Marks which lookup is current. If the first runs as 1 and a second starts as 2, an answer to
    // the first finds 1 against 2 and has to be dropped, even when it arrives last.
    qint64 m_parentSearchGeneration = 0;
    // No value means that no lookup is remembered, which is different from a remembered empty
    // text. Clearing it lets the same number be searched again.
    std::optional<QString> m_lastParentSearchKey;
    QTimer m_remiseDebounceTimer;
    QTimer m_searchDebounceTimer;
    // The same scheme for list loads: a slow answer for an earlier filter must not replace the
    // rows of the current one.
    qint64 m_listLoadGeneration = 0;
    // Fee computations: only the latest one writes.
    qint64 m_fraisGeneration = 0;
    // Keeps a second onInit() from repeating the loads.
    bool m_initialized = false;
    // Prevents connecting the listeners twice. Qt calls a slot once for each connection, so a
    // doubled setup would run the fee calculation twice for one change.
    bool m_listenersInstalled = false;
};

} // namespace app
