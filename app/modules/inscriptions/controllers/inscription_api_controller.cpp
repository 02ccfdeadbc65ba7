/*
 * Drives the enrolment form: it loads the reference lists, reacts to changes of cycle, class,
 * discount and parent phone, walks through the three steps and puts the form back to its blank
 * state. Changes made through the setters come back as signals, and the handlers connected in
 * setupListeners clear or recompute what depends on them. Code that fills fields itself raises a
 * suppress flag so that these handlers stay quiet. Loads are coroutines that can overlap, so they
 * test a guard after waiting, and generation counters turn away answers that have become outdated.
 */
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

#include "app/core/service_registry.h"
#include "app/services/classes/classe_api_service.h"
#include "app/services/comptes_journaliers/compte_journalier_api_service.h"
#include "app/services/comptes_journaliers/compte_journalier_list_mapper.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/services/inscriptions/inscription_api_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"
#include "app/utils/classe_active_filter.h"
#include "app/utils/pedagogical_cycle.h"
#include "app/utils/phone_numbers.h"

#include <QDebug>
#include <QGuiApplication>
#include <QSet>
#include <QWindow>

#include <chrono>
#include <exception>

namespace app {

namespace inscription_form_detail {

QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// One map of text entries per element; elements with an empty id and
// repeated ids (the first wins) are dropped.
QList<QVariantMap> uniqueTextMaps(const QList<QVariantMap> &items, const QStringList &keys)
{
    // Ids are compared as text, so the number 7 and the string "7" are the same id. Given {id 7,
    // nom A}, {id "7", nom B} and {nom C}, only {id "7", nom "A"} comes out: the second repeats an
    // id and the third has none. Keys outside the given list are lost.
    QList<QVariantMap> out;
    QSet<QString> seen;
    for (const QVariantMap &item : items) {
        QVariantMap entry;
        for (const QString &key : keys)
            entry.insert(key, textOf(item.value(key)));
        const QString id = entry.value(QStringLiteral("id")).toString();
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        out.append(entry);
    }
    return out;
}

// Goes through text so that an id sent as a number or as a string reads the same: 12 and " 12 "
// both give 12, while "12a", an empty string and a missing value give nullopt.
std::optional<qint64> idOf(const QVariant &value)
{
    bool ok = false;
    const qint64 id = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

} // namespace inscription_form_detail

using namespace inscription_form_detail;

// ---- Start and close ----

void InscriptionApiController::onInit(int windowWidth)
{
    if (m_initialized)
        return;
    m_initialized = true;

    // A negative width means the caller does not know it; the first top-level window is then
    // measured, and 0 is used when there is none.
    int width = windowWidth;
    if (width < 0) {
        const auto windows = QGuiApplication::topLevelWindows();
        width = windows.isEmpty() ? 0 : windows.first()->width();
    }
    setIsTableView(width > kTableViewMinWidth);

    // A service that is already set is kept; the registered one is only the fallback.
    if (!m_inscriptionApiService)
        m_inscriptionApiService = &InscriptionApiService::ensureRegistered();
    if (!m_eleveApiService)
        m_eleveApiService = &EleveApiService::ensureRegistered();

    // QCoro tasks start at once and are not awaited here, so the form data and the rights may
    // still be loading when onInit returns. Code that depends on them has to cope with empty lists
    // and flags not yet refreshed.
    loadFormData(true);
    loadInscriptions();
    loadInscriptionDrafts();
    setupListeners();
    refreshInscriptionPermissions();
}

// The timers are stopped before the text signals are cut, so neither a delayed parent search nor a
// delayed discount computation starts on a closed controller.
void InscriptionApiController::onClose()
{
    m_phoneSearchTimer.stop();
    m_remiseDebounceTimer.stop();
    m_searchDebounceTimer.stop();
    disconnect(m_parentTelephoneController, nullptr, this, nullptr);
    disconnect(m_remiseController, nullptr, this, nullptr);
    disposeDjomyResources();
}

// Runs its connections once. A second round would connect each signal twice, and every change of
// class would then compute the fees twice.
void InscriptionApiController::setupListeners()
{
    if (m_listenersInstalled)
        return;
    m_listenersInstalled = true;
    connect(this, &InscriptionApiController::selectedCycleChanged, this, &InscriptionApiController::onCycleChanged);
    connect(this, &InscriptionApiController::selectedClasseIdChanged, this,
            &InscriptionApiController::onClasseChanged);
    connect(this, &InscriptionApiController::forceAsReinscriptionChanged, this,
            &InscriptionApiController::onForceAsReinscriptionChanged);
    connect(m_remiseController, &TextController::textChanged, this, &InscriptionApiController::onRemiseChanged);
    connect(m_parentTelephoneController, &TextController::textChanged, this,
            &InscriptionApiController::onPhoneChanged);
}

void InscriptionApiController::onCycleChanged()
{
    // Cleared even while the form is filled by code: the filler sets the
    // cycle first, then the class.
    setSelectedClasseId(std::nullopt);
    setSelectedOption(std::nullopt);
    // Fees loaded with an edited enrolment belong to its old programme, so a change of cycle by
    // the user drops them and marks them as recomputed. While code fills the form the amounts must
    // survive, hence the suppress test.
    if (m_isEditMode && !m_suppressFormListeners) {
        setFraisData(std::nullopt);
        m_fraisDataMap.clear();
        m_echeanceAmounts.clear();
        setEditFraisRecalculated(true);
    }
    // With the classes already in memory this only filters them; otherwise it asks the service for
    // the cycle.
    loadClassesByCycle(m_selectedCycle);
}

void InscriptionApiController::onClasseChanged()
{
    if (m_suppressFormListeners)
        return;
    if (!m_selectedClasseId) {
        // A computation still under way must not bring the fees back.
        ++m_fraisGeneration;
        setIsCalculatingFrais(false);
        setFraisData(std::nullopt);
        m_fraisDataMap.clear();
        return;
    }
    // An edit has amounts already paid to take into account, so it goes through its own
    // recalculation, told that the programme is what changed. A new enrolment is simply computed.
    if (m_isEditMode)
        recalculateFraisAfterProgrammeOrRemiseChange(QStringLiteral("programme"));
    else
        calculateFrais();
}

// The type of enrolment matters to the fees only once a class is chosen; without one there is
// nothing to compute, and choosing the class later starts the computation anyway.
void InscriptionApiController::onForceAsReinscriptionChanged()
{
    if (m_suppressFormListeners || !m_selectedClasseId)
        return;
    if (m_isEditMode)
        recalculateFraisAfterProgrammeOrRemiseChange(QStringLiteral("type"));
    else
        calculateFrais();
}

// ---- Rights ----

QCoro::Task<void> InscriptionApiController::refreshInscriptionPermissions()
{
    // Taken before the wait and tested after it, because the controller may be gone when the
    // answer arrives and its members must then not be touched.
    const auto alive = guard();
    JwtApiService *session = service<JwtApiService>();
    if (!session) {
        setCanAfficherInscription(false);
        setCanCreerInscription(false);
        setCanModifierInscription(false);
        setCanSupprimerInscription(false);
        setCanImprimerRecu(false);
        co_return;
    }
    co_await session->refreshMyPermissionsFromApi();
    if (!alive)
        co_return;
    // Looked up again because the pointer taken before the wait may no longer be valid. If the
    // session has gone meanwhile, the lambda answers false for each key and all five rights are
    // withdrawn.
    session = service<JwtApiService>();
    const auto has = [session](const char *key) {
        // fromUtf8 matters here: one of the keys contains an accented letter, which a Latin-1
        // reading would turn into a different key.
        return session && session->hasPermission(QString::fromUtf8(key));
    };
    setCanAfficherInscription(has("afficher_inscription"));
    setCanCreerInscription(has("créer_inscription"));
    setCanModifierInscription(has("modifier_inscription"));
    setCanSupprimerInscription(has("supprimer_inscription"));
    setCanImprimerRecu(has("imprimer_recu"));
}

void InscriptionApiController::showNoPermission()
{
    WriteNotices::noPermission(ui());
}

// Gate to call before the action it names. It reads the flag set by refreshInscriptionPermissions
// without asking the server, and on refusal shows the notice itself, so the caller only has to
// stop. The four gates below work the same way, each on its own flag.
bool InscriptionApiController::ensureAfficherInscription()
{
    if (m_canAfficherInscription)
        return true;
    showNoPermission();
    return false;
}

bool InscriptionApiController::ensureCreerInscription()
{
    if (m_canCreerInscription)
        return true;
    showNoPermission();
    return false;
}

bool InscriptionApiController::ensureModifierInscription()
{
    if (m_canModifierInscription)
        return true;
    showNoPermission();
    return false;
}

bool InscriptionApiController::ensureSupprimerInscription()
{
    if (m_canSupprimerInscription)
        return true;
    showNoPermission();
    return false;
}

bool InscriptionApiController::ensureImprimerRecu()
{
    if (m_canImprimerRecu)
        return true;
    showNoPermission();
    return false;
}

// ---- Form data and reference lists ----

bool InscriptionApiController::isServiceOnline() const
{
    return m_inscriptionApiService && m_inscriptionApiService->isOnline();
}

// Fetches one bundle and spreads it over the form. A list is replaced only when the answer holds a
// list under its key, so a partial answer leaves the earlier values standing. With showLoading
// false it is a quiet refresh between steps, which neither touches the loading flag nor resets the
// payment mode.
QCoro::Task<void> InscriptionApiController::loadFormData(bool showLoading)
{
    const auto alive = guard();
    if (showLoading)
        setIsLoadingFormData(true);
    setErrorMessage(QString());
    try {
        InscriptionApiService *service = m_inscriptionApiService ? m_inscriptionApiService
                                                                 : &InscriptionApiService::ensureRegistered();
        m_inscriptionApiService = service;
        const QVariantMap result = co_await service->getFormData();
        if (!alive)
            co_return;
        if (result.value(QStringLiteral("success")).toBool()) {
            const QVariant dataValue = result.value(QStringLiteral("data"));
            const QVariantMap data = dataValue.toMap();
            // A failure while reading the typed form data is only logged, so that the groups,
            // classes and months below are still taken from the raw map.
            try {
                if (dataValue.typeId() == QMetaType::QVariantMap)
                    setFormData(FormData::fromMap(data));
                if (m_formData) {
                    setNombreTranches(m_formData->nombreTranches.value_or(3));
                    // Only the first, visible load applies the default payment mode. A refresh
                    // between steps would otherwise overwrite what the user has picked.
                    if (showLoading)
                        assignModalitePaiement(m_formData->modalitePaiement);
                    const bool enabled = m_formData->instance && m_formData->instance->isFraisFourniture;
                    syncFraisFournitureCatalog(enabled, m_formData->fraisFournitureItems);
                    // The amount of the chosen items wins when it is above 0; otherwise the whole
                    // catalogue counts. With 15000 chosen out of 40000 the amount is 15000, and
                    // with 0 chosen it is 40000.
                    const double chosen = selectedFraisFournitureMontant();
                    setFraisFournitureMontant(chosen > 0 ? chosen : catalogueFraisFournitureTotal());
                    // Without an active, filled catalogue a choice made earlier would point at
                    // items no longer on offer, so it is undone.
                    if (!m_fraisFournitureActif || m_fraisFournitureOptions.isEmpty()) {
                        setPayerFraisFourniture(false);
                        setFraisFournitureIds({});
                    }
                }
            } catch (const std::exception &error) {
                qWarning() << "InscriptionApiController: form data not read -" << error.what();
            }

            const QVariant groupes = data.value(QStringLiteral("groupes"));
            if (groupes.typeId() == QMetaType::QVariantList) {
                QList<QVariantMap> items;
                for (const QVariant &item : groupes.toList())
                    items.append(item.toMap());
                setGroupes(uniqueTextMaps(items, {QStringLiteral("id"), QStringLiteral("nom")}));
            }

            // Inactive classes are removed before the maps are reduced, since uniqueTextMaps keeps
            // just these three keys and drops whatever else the filter may look at.
            const QVariant classes = data.value(QStringLiteral("classes"));
            if (classes.typeId() == QMetaType::QVariantList)
                setClasses(uniqueTextMaps(ClasseActiveFilter::onlyActiveMaps(classes.toList()),
                                          {QStringLiteral("id"), QStringLiteral("nom"), QStringLiteral("cycle")}));

            // Unlike groups and classes, months are taken over in the order received, without
            // dropping repeated or empty ids.
            const QVariant mois = data.value(QStringLiteral("mois"));
            if (mois.typeId() == QMetaType::QVariantList) {
                QList<QVariantMap> items;
                for (const QVariant &item : mois.toList()) {
                    const QVariantMap map = item.toMap();
                    items.append({{QStringLiteral("id"), textOf(map.value(QStringLiteral("id")))},
                                  {QStringLiteral("nom"), textOf(map.value(QStringLiteral("nom")))}});
                }
                setMoisList(items);
            }

            const QVariant instance = data.value(QStringLiteral("instance"));
            if (!instance.isNull() && instance.typeId() == QMetaType::QVariantMap) {
                const QVariant avance = instance.toMap().value(QStringLiteral("avance_scolarite"));
                // A missing or null value leaves the current number of months alone, while one
                // that is not a whole number sets 0: "3" gives 3, "trois" gives 0.
                if (!avance.isNull()) {
                    bool ok = false;
                    const qint64 count = avance.toString().trimmed().toLongLong(&ok);
                    setNombreAvanceMois(ok ? count : 0);
                }
            }

            if (!m_classes.isEmpty())
                filterClassesByCycle();
            else
                loadClassesByCycle(m_selectedCycle);

            // Online, the accounts load is started and left to run beside the matricule mode.
            // Offline it is awaited first, which is why the guard has to be tested again
            // afterwards.
            if (isServiceOnline())
                loadComptesJournaliers();
            else
                co_await loadComptesJournaliers();
            if (!alive)
                co_return;
            co_await loadMatriculeMode();
        } else {
            // A failed refresh is reported only when there is nothing to show. If classes or
            // groups are already in memory, the user carries on with them and sees no error.
            if (m_classes.isEmpty() && m_groupes.isEmpty()) {
                QString message = result.value(QStringLiteral("message")).toString();
                if (message.isEmpty())
                    message = QStringLiteral("Erreur lors du chargement des données");
                setErrorMessage(message);
                ui().notify(message, QStringLiteral("Erreur"), WriteOutcome::Tone::Error);
            }
            co_await loadMatriculeMode();
        }
    } catch (const std::exception &error) {
        if (alive) {
            setErrorMessage(QStringLiteral("Erreur: ") + QString::fromUtf8(error.what()));
            ui().notify(m_errorMessage, QStringLiteral("Erreur"), WriteOutcome::Tone::Error);
        }
    }
    // The early returns above happen only when the controller is gone, so a living one always
    // reaches this line and the loading flag cannot stay raised.
    if (alive && showLoading)
        setIsLoadingFormData(false);
}

QCoro::Task<void> InscriptionApiController::loadMatriculeMode()
{
    const auto alive = guard();
    try {
        ParametreAppApiService &settings = ParametreAppApiService::ensureRegistered();
        const auto answer = co_await settings.getConfigApp();
        if (!alive)
            co_return;
        if (answer.success && answer.data) {
            // A configuration without a mode counts as "defaut". Case and outer spaces do not
            // matter, so " Manuel " switches manual entry on. If the request fails, this line is
            // not reached and the previous setting stays.
            const QString mode = answer.data->matriculeMode.value_or(QStringLiteral("defaut")).trimmed().toLower();
            setIsMatriculeManuel(mode == QStringLiteral("manuel"));
        }
    } catch (const std::exception &error) {
        qWarning() << "InscriptionApiController: matricule mode not read -" << error.what();
    }
}

// The cycle is taken by value because callers pass m_selectedCycle, which may change while the
// coroutine waits; a reference would then follow the change. Without forceRefresh, classes in
// memory are filtered and no request is made.
QCoro::Task<void> InscriptionApiController::loadClassesByCycle(QString cycle, bool forceRefresh)
{
    const auto alive = guard();
    if (!forceRefresh && !m_classes.isEmpty()) {
        filterClassesByCycle();
        co_return;
    }
    try {
        if (forceRefresh) {
            // Local classes are brought in line with the server before being read again. When the
            // class service is not registered this is skipped and the request below still runs.
            if (ClasseApiService *classesService = service<ClasseApiService>()) {
                co_await classesService->reconcileLocalClassesWithServer();
                if (!alive)
                    co_return;
            }
        }
        InscriptionApiService *service = m_inscriptionApiService ? m_inscriptionApiService
                                                                 : &InscriptionApiService::ensureRegistered();
        const QVariantMap result = co_await service->getClassesByCycle(cycle);
        if (!alive)
            co_return;
        if (result.value(QStringLiteral("success")).toBool()) {
            QList<QVariantMap> found;
            for (const QVariantMap &item : ClasseActiveFilter::onlyActiveMaps(result.value(QStringLiteral("data")).toList())) {
                const QString id = textOf(item.value(QStringLiteral("id")));
                if (id.isEmpty())
                    continue;
                // A class that comes without a cycle takes the one asked for, so that
                // filterClassesByCycle can match it later.
                QString itemCycle = textOf(item.value(QStringLiteral("cycle")));
                if (itemCycle.isEmpty())
                    itemCycle = cycle;
                found.append({{QStringLiteral("id"), id},
                              {QStringLiteral("nom"), textOf(item.value(QStringLiteral("nom")))},
                              {QStringLiteral("cycle"), itemCycle}});
            }
            // The full list is filled from here only when it is empty, so an answer limited to one
            // cycle does not replace the classes of the others.
            if (m_classes.isEmpty() && !found.isEmpty())
                setClasses(found);
            setFilteredClasses(found);
        } else if (!m_classes.isEmpty()) {
            filterClassesByCycle();
        }
    } catch (const std::exception &error) {
        qWarning() << "InscriptionApiController: classes of the cycle not read -" << error.what();
        if (alive && !m_classes.isEmpty())
            filterClassesByCycle();
    }
}

void InscriptionApiController::filterClassesByCycle()
{
    if (m_classes.isEmpty())
        return;
    // Both sides pass through the same normalisation, so the comparison does not depend on how the
    // form or the server spells a cycle. An empty class list returns above and leaves the filtered
    // list unchanged.
    const QString wanted = normalizePedagogicalCycle(m_selectedCycle);
    QList<QVariantMap> out;
    for (const QVariantMap &classe : std::as_const(m_classes)) {
        if (!ClasseActiveFilter::isActiveMap(classe))
            continue;
        if (normalizePedagogicalCycle(classe.value(QStringLiteral("cycle")).toString()) == wanted)
            out.append(classe);
    }
    setFilteredClasses(out);
}

// One load runs at a time: a call made during another returns at once, even with forceRefresh. The
// requested flag is raised before the wait, so after a failure or an empty answer only a forced
// call asks again.
QCoro::Task<void> InscriptionApiController::loadComptesJournaliers(bool forceRefresh)
{
    if (m_isLoadingComptes)
        co_return;
    if (!forceRefresh && (!m_comptesJournaliers.isEmpty() || m_comptesJournaliersRequested)) {
        // The list may have arrived before the edit named its account, so a skipped load still
        // tries to apply it.
        applyPendingEditCompteJournalier();
        co_return;
    }
    const auto alive = guard();
    m_comptesJournaliersRequested = true;
    setIsLoadingComptes(true);
    try {
        CompteJournalierApiService &comptes = CompteJournalierApiService::ensureRegistered();
        const QVariantMap result = co_await comptes.getAll(kComptesPerPage, 1);
        if (!alive)
            co_return;
        if (result.value(QStringLiteral("success")).toBool()) {
            setComptesJournaliers(mapComptesJournaliersFromApiList(result.value(QStringLiteral("data")).toList()));
            applyPendingEditCompteJournalier();
        }
    } catch (const std::exception &error) {
        qWarning() << "InscriptionApiController: daily accounts not read -" << error.what();
    }
    if (alive)
        setIsLoadingComptes(false);
}

void InscriptionApiController::applyPendingEditCompteJournalier()
{
    if (!m_pendingEditCompteJournalierId)
        return;
    const qint64 pending = *m_pendingEditCompteJournalierId;
    // When both selections already hold the account, going through onCompteDestinationChanged
    // would wipe the payment means chosen since, so the pending id is just dropped.
    if (m_compteJournalierInscriptionId == pending && m_compteJournalierScolariteId == pending) {
        m_pendingEditCompteJournalierId.reset();
        return;
    }
    onCompteDestinationChanged(pending);
    // Comes after onCompteDestinationChanged, which empties the direct payment means. The
    // account's own method is used only when it has no external API to choose from.
    const QString methode = methodePaiementCompteDestination();
    if (m_apiExternesInscription.isEmpty() && !methode.isEmpty())
        setMoyenPaiementDirect(methode);
    m_pendingEditCompteJournalierId.reset();
}

// ---- Payment means ----

QString InscriptionApiController::methodePaiementCompteDestination() const
{
    // This test is needed for the comparison below: an account with an unreadable id gives
    // nullopt, which would equal an unset selection and return the method of the wrong account.
    if (!m_compteJournalierInscriptionId)
        return {};
    for (const QVariantMap &compte : m_comptesJournaliers) {
        if (idOf(compte.value(QStringLiteral("id"))) == m_compteJournalierInscriptionId)
            return textOf(compte.value(QStringLiteral("methode_paiement"))).trimmed();
    }
    return {};
}

// One account serves both the enrolment fee and the tuition. Payment choices belong to an account,
// so they are all cleared. With no account, or an id not in the list, both API lists end up empty.
void InscriptionApiController::onCompteDestinationChanged(std::optional<qint64> compteId)
{
    setCompteJournalierInscriptionId(compteId);
    setCompteJournalierScolariteId(compteId);
    setPaiementManuelSansApi(false);
    setMoyenPaiementDirect(std::nullopt);
    QList<QVariantMap> externes;
    if (compteId) {
        for (const QVariantMap &compte : std::as_const(m_comptesJournaliers)) {
            if (idOf(compte.value(QStringLiteral("id"))) != compteId)
                continue;
            for (const QVariant &api : compte.value(QStringLiteral("api_externes")).toList())
                externes.append(api.toMap());
            break;
        }
    }
    // Both lists are assigned before either signal goes out, so a listener to the first signal
    // already sees the second list up to date.
    m_apiExternesInscription = externes;
    m_apiExternesScolarite = externes;
    Q_EMIT apiExternesInscriptionChanged();
    Q_EMIT apiExternesScolariteChanged();
    setSelectedApiExterneInscription(std::nullopt);
    setSelectedApiExterneScolarite(std::nullopt);
    // A collection that already succeeded stays; anything else is forgotten.
    onDjomyPaymentMeansChanged();
}

// The value -1 stands for manual payment without an API, next to the real API ids;
// onApiExterneDestinationChanged reads it back the same way.
std::optional<qint64> InscriptionApiController::moyenPaiementDropdownValue() const
{
    if (m_paiementManuelSansApi)
        return -1;
    return m_selectedApiExterneInscription;
}

// Manual payment clears both API selections and takes the account's own method, or none if that is
// empty. An API id, or no value at all, leaves manual mode; the tuition selection is set here and
// the value is then handed to onDjomyApiExterneChanged.
void InscriptionApiController::onApiExterneDestinationChanged(std::optional<qint64> value)
{
    if (value == -1) {
        setPaiementManuelSansApi(true);
        setSelectedApiExterneInscription(std::nullopt);
        setSelectedApiExterneScolarite(std::nullopt);
        const QString methode = methodePaiementCompteDestination();
        setMoyenPaiementDirect(methode.isEmpty() ? std::nullopt : std::optional<QString>(methode));
        onDjomyPaymentMeansChanged();
        return;
    }
    setPaiementManuelSansApi(false);
    setMoyenPaiementDirect(std::nullopt);
    setSelectedApiExterneScolarite(value);
    onDjomyApiExterneChanged(value);
}

void InscriptionApiController::onMoyenPaiementDirectChanged(std::optional<QString> value)
{
    setMoyenPaiementDirect(std::move(value));
}

// ---- Parent lookup ----

namespace inscription_form_detail {

// Lookups are compared by this key and not by the typed text. A number that normalises to nothing
// has no key, so it cannot match another one.
std::optional<QString> parentLookupKey(const QString &phone)
{
    const QString key = normalizePhoneForApi(phone);
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

} // namespace inscription_form_detail

void InscriptionApiController::onPhoneChanged()
{
    if (m_suppressParentPhoneListener)
        return;
    // Each change restarts the wait, so a search begins only once a complete number has stood
    // unchanged for kParentSearchDelayMs.
    m_phoneSearchTimer.stop();
    const QString phone = m_parentTelephoneController->text().trimmed();
    if (isPhoneEffectivelyEmpty(phone)) {
        forgetParentLookup();
        return;
    }
    if (isCompleteInternationalPhone(phone)) {
        const auto key = parentLookupKey(phone);
        if (!key)
            return;
        // The fields still describe the parent of the previous number; they are emptied at once
        // and do not wait for the new answer.
        if (m_lastParentSearchKey && *m_lastParentSearchKey != *key)
            clearParentFieldsExceptPhone();
        m_phoneSearchKey = *key;
        m_phoneSearchTimer.start(kParentSearchDelayMs);
        return;
    }
    // An incomplete number is put in international form before being compared with the last one
    // searched. Before a first search there is no parent to forget, so details typed by hand stay.
    const auto key = parentLookupKey(toInternationalPhoneGn(phone));
    if (!m_lastParentSearchKey || !key || *key == *m_lastParentSearchKey)
        return;
    forgetParentLookup();
}

// Raising the generation makes searchParentByPhone discard an answer still on its way, which would
// otherwise refill the fields just cleared.
void InscriptionApiController::forgetParentLookup()
{
    ++m_parentSearchGeneration;
    m_lastParentSearchKey.reset();
    clearParentFieldsExceptPhone();
}

QCoro::Task<void> InscriptionApiController::searchParentByPhone(QString key)
{
    const auto alive = guard();
    const auto currentKey = [this]() -> std::optional<QString> {
        const QString phone = m_parentTelephoneController->text().trimmed();
        if (!isCompleteInternationalPhone(phone))
            return std::nullopt;
        return parentLookupKey(phone);
    };
    // The phone field may have changed between the start of the timer and this call. An incomplete
    // number gives nullopt, which differs from any key and also ends the search.
    if (currentKey() != key)
        co_return;
    // Each search takes its own number. If search 4 is waiting when search 5 starts, the answer to
    // 4 finds 5 in the member and is dropped.
    const qint64 generation = ++m_parentSearchGeneration;
    setIsSearchingParent(true);
    try {
        InscriptionApiService *service = m_inscriptionApiService ? m_inscriptionApiService
                                                                 : &InscriptionApiService::ensureRegistered();
        const QVariantMap result = co_await service->searchParentByPhone(key);
        if (!alive)
            co_return;
        if (generation != m_parentSearchGeneration)
            co_return; // a newer lookup or a reset owns the searching state
        if (currentKey() == key) {
            // Recorded even when no parent is found, so that a later change of number is
            // recognised as a change.
            m_lastParentSearchKey = key;
            const QVariant data = result.value(QStringLiteral("data"));
            if (result.value(QStringLiteral("success")).toBool() && data.typeId() == QMetaType::QVariantMap) {
                const QVariantMap parent = data.toMap();
                withParentPhoneListenerSuppressed([this, &parent]() {
                    m_parentNomController->setText(textOf(parent.value(QStringLiteral("nom"))));
                    m_parentPrenomController->setText(textOf(parent.value(QStringLiteral("prenom"))));
                    m_parentEmailController->setText(textOf(parent.value(QStringLiteral("email"))));
                    m_parentAdresseController->setText(textOf(parent.value(QStringLiteral("adresse"))));
                    m_parentProfessionController->setText(textOf(parent.value(QStringLiteral("profession"))));
                    // An answer without an id still fills the text fields but leaves the selected
                    // parent as it is.
                    const QVariant parentId = parent.value(QStringLiteral("parentId"));
                    if (!parentId.isNull() && parent.contains(QStringLiteral("parentId")))
                        setSelectedParentId(parentId.toString());
                });
                ui().notifyFor(QStringLiteral("Les informations du parent ont été remplies automatiquement"),
                               QStringLiteral("Parent trouvé"), WriteOutcome::Tone::Success,
                               std::chrono::milliseconds(2000));
            }
        }
    } catch (const std::exception &error) {
        qWarning() << "InscriptionApiController: parent lookup failed -" << error.what();
    }
    if (alive && generation == m_parentSearchGeneration)
        setIsSearchingParent(false);
}

void InscriptionApiController::clearParentFieldsExceptPhone()
{
    m_parentNomController->clear();
    m_parentPrenomController->clear();
    m_parentEmailController->clear();
    m_parentAdresseController->clear();
    m_parentProfessionController->clear();
    // The parent id goes with the text fields; left behind, it would tie the enrolment to the
    // parent of the former number.
    setSelectedParentId(std::nullopt);
}

// The flag is lowered on an exception too, otherwise the phone field would stop reacting for good.
// It is lowered and not restored, so a nested call would end the suppression of the outer one
// early.
void InscriptionApiController::withParentPhoneListenerSuppressed(const std::function<void()> &action)
{
    m_suppressParentPhoneListener = true;
    try {
        action();
    } catch (...) {
        m_suppressParentPhoneListener = false;
        throw;
    }
    m_suppressParentPhoneListener = false;
}

// ---- Steps ----

void InscriptionApiController::setStepValidator(int step, StepValidator validator)
{
    if (step >= 0 && step < kStepCount)
        m_stepValidators[step] = std::move(validator);
}

// A step outside the range, or one without a validator, counts as valid. The validating flag is
// raised for the duration of the check and lowered again if a validator throws.
bool InscriptionApiController::validateInscriptionFormStep(qint64 step)
{
    if (step < 0 || step >= kStepCount)
        return true;
    m_isValidatingStep = true;
    bool valid = true;
    try {
        const StepValidator &validator = m_stepValidators[step];
        valid = validator ? validator() : true;
        // Paying in advance adds a check on step 1, run only after the step's own validator has
        // passed.
        if (valid && step == 1 && m_payerAvance == QStringLiteral("OUI"))
            valid = validateFeesAvanceSelection();
    } catch (...) {
        m_isValidatingStep = false;
        throw;
    }
    m_isValidatingStep = false;
    return valid;
}

bool InscriptionApiController::validateCurrentStep()
{
    return validateInscriptionFormStep(m_currentStep);
}

QCoro::Task<void> InscriptionApiController::nextStep()
{
    // On the last step the validator is not run at all, since there is nowhere to go.
    if (m_currentStep >= 2 || !validateCurrentStep())
        co_return;
    setCurrentStep(m_currentStep + 1);
    co_await refreshDataForStep(m_currentStep);
}

// Going back validates nothing, so a half-filled step can be left in that direction.
QCoro::Task<void> InscriptionApiController::previousStep()
{
    if (m_currentStep <= 0)
        co_return;
    setCurrentStep(m_currentStep - 1);
    co_await refreshDataForStep(m_currentStep);
}

QCoro::Task<void> InscriptionApiController::goToStep(qint64 step)
{
    if (step < 0 || step > 2)
        co_return;
    qint64 target = step;
    // Each step between here and the target must pass; the first that fails becomes the target.
    // Going from 0 to 2 with step 1 invalid ends on step 1. For a step at or before the current
    // one the loop does not run, so nothing is validated.
    for (qint64 s = m_currentStep; s < step; ++s) {
        if (!validateInscriptionFormStep(s)) {
            target = s;
            break;
        }
    }
    setCurrentStep(target);
    co_await refreshDataForStep(target);
}

QCoro::Task<void> InscriptionApiController::refreshDataForStep(qint64 step)
{
    const auto alive = guard();
    co_await loadFormData(false);
    if (!alive)
        co_return;
    // Forced, because the requested flag would otherwise turn this into a call without a request.
    // It follows the form data, and the step's own data comes last, so classes and fees are worked
    // out after both.
    co_await loadComptesJournaliers(true);
    if (!alive)
        co_return;
    if (step == 0) {
        if (!m_selectedCycle.isEmpty())
            co_await loadClassesByCycle(m_selectedCycle, true);
    } else if (step == 1 || step == 2) {
        if (m_selectedClasseId)
            co_await calculateFrais();
    }
}

// Order matters here: pending searches are cancelled, then fields are emptied, and edit mode ends
// before cycle and class change, because those changes run the listeners.
void InscriptionApiController::resetForm()
{
    m_phoneSearchTimer.stop();
    ++m_parentSearchGeneration;
    m_lastParentSearchKey.reset();
    setIsSearchingParent(false);

    // Emptying the phone field would otherwise run onPhoneChanged in the middle of the reset.
    withParentPhoneListenerSuppressed([this]() {
        for (TextController *field :
             {m_parentNomController, m_parentPrenomController, m_parentTelephoneController, m_parentEmailController,
              m_parentAdresseController, m_parentProfessionController, m_eleveNomController, m_elevePrenomController,
              m_matriculeController, m_numeroRecuController, m_pereController, m_mereController,
              m_dateNaissanceController, m_lieuNaissanceController, m_eleveTelephoneController,
              m_eleveTelephone2Controller, m_eleveAdresseController, m_eleveEmailController})
            field->clear();
    });
    setSelectedParentId(std::nullopt);
    setSelectedEleveId(std::nullopt);
    setDateNaissance(std::nullopt);
    setPhotoFile(std::nullopt);
    setPhotoBase64(QString());
    setSelectedGenre(QStringLiteral("Masculin"));

    // Edit mode off first, so that the cycle listener does not mark the
    // fees of the edited enrolment as recomputed.
    setIsEditMode(false);
    setSelectedCycle(QStringLiteral("Primaire"));
    setSelectedClasseId(std::nullopt);
    setSelectedGroupeId(std::nullopt);
    setSelectedOption(std::nullopt);

    // The earlier state is put back instead of false, so a caller that had already silenced the
    // form listeners keeps them silent.
    const bool wasSuppressed = m_suppressFormListeners;
    m_suppressFormListeners = true;
    m_remiseController->clear();
    m_suppressFormListeners = wasSuppressed;
    m_remiseInscriptionController->clear();
    m_avanceController->clear();
    assignPayerAvance(QStringLiteral("OUI"));
    setPayerFraisFourniture(false);
    setFraisFournitureIds({});
    setNombreAvanceMois(0);
    setNombreAvanceTranches(1);
    setSelectedDates({});
    m_echeanceAmounts.clear();
    setRemiseType(QStringLiteral("montant"));
    // Raised after the setters above, so that a fee computation they or the user started is
    // outdated as well and cannot fill the blank form.
    ++m_fraisGeneration;
    setIsCalculatingFrais(false);
    setFraisData(std::nullopt);
    m_fraisDataMap.clear();
    setAppliquerRemiseAnnuelle(false);
    setRecuPieceJointeInscription(std::nullopt);
    setRecuPieceJointeScolarite(std::nullopt);

    // The class is already unset here, so the listener for this flag returns without computing
    // fees.
    setForceAsReinscription(false);
    setEditingDraftId(std::nullopt);
    setEditingInscriptionId(std::nullopt);
    setEditingPaymentDetails(std::nullopt);
    setEditingOriginalType(std::nullopt);
    setEditingMontantDejaPaye(0);
    setEditingFraisInscriptionPaye(0);
    setEditFraisRecalculated(false);
    setPaidEcheanceKeys({});
    m_pendingEditCompteJournalierId.reset();
    // A discount typed just before the reset may still be waiting in this timer; stopping it keeps
    // the computation from running on the blank form.
    m_remiseDebounceTimer.stop();

    setCompteJournalierInscriptionId(std::nullopt);
    setCompteJournalierScolariteId(std::nullopt);
    setApiExternesInscription({});
    setApiExternesScolarite({});
    setSelectedApiExterneInscription(std::nullopt);
    setSelectedApiExterneScolarite(std::nullopt);
    setPaiementManuelSansApi(false);
    setMoyenPaiementDirect(std::nullopt);
    resetDjomyCollection();
    djomyPayerPhoneController().clear();

    setCurrentStep(0);
    setErrorMessage(QString());
    setEleveGrades({});
}

// ---- Online collection: the host's side ----

QString InscriptionApiController::djomyParentPhoneText() const
{
    return m_parentTelephoneController->text();
}

// First name, then surname. The outer trim removes the joining space when one of them is missing,
// and with both missing the result is empty, which buildDjomyMetadata relies on to leave the entry
// out.
QString InscriptionApiController::djomyPaymentSubjectName() const
{
    return (m_elevePrenomController->text().trimmed() + QLatin1Char(' ') + m_eleveNomController->text().trimmed())
        .trimmed();
}

// Pupil and class entries are added only when known, so a missing key means not chosen. The
// advance choice and the amount to collect are present in each case.
QVariantMap InscriptionApiController::buildDjomyMetadata() const
{
    QVariantMap metadata;
    if (m_selectedEleveId && !m_selectedEleveId->isEmpty())
        metadata.insert(QStringLiteral("eleve_id"), *m_selectedEleveId);
    const QString subject = djomyPaymentSubjectName();
    if (!subject.isEmpty())
        metadata.insert(QStringLiteral("eleve"), subject);
    if (m_selectedClasseId)
        metadata.insert(QStringLiteral("classe_id"), *m_selectedClasseId);
    metadata.insert(QStringLiteral("payer_avance"), m_payerAvance);
    metadata.insert(QStringLiteral("amount"), djomyAmountToCollect());
    return metadata;
}

} // namespace app
