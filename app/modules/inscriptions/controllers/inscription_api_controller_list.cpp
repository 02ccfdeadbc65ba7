/*
 * Loads, narrows and edits the list of inscriptions shown on a screen. Rows go from the service
 * into m_inscriptions, and filterInscriptions derives the filtered list from them, so newly loaded
 * rows have to be filtered again. Loads are coroutines that may overlap: a generation counter lets
 * a newer load silence an older one, and a guard taken before the first suspension tells whether
 * the controller still exists. Search, filter and sort changes reload from page 1, while
 * loadMoreInscriptions appends the next page. Row actions check a permission flag first; a
 * deletion ends in a reload, whereas a matricule edit patches the rows in place.
 */
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

#include "app/database/daos/cache_values.h"
#include "app/modules/eleves/controllers/eleve_matricule_notice.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/services/inscriptions/inscription_api_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/translations/app_translations.h"

#include <QDebug>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <exception>

namespace app {

namespace {

using Tone = WriteOutcome::Tone;

const QString kListErrorTitle = QStringLiteral("Erreur");

QString listText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Anything but a map becomes an empty map, so nested lookups need no checks: a row without "eleve"
// gives an empty map, and a field read from that gives an empty text.
QVariantMap listMapOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

// Missing and null fields both come back as an empty text, the same as a field stored empty.
QString listTextOf(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// Keeps ASCII digits only; isDigit alone would also accept digits of other scripts. "+33 6-12"
// gives "33612".
QString listDigitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
    return digits;
}

// Lowers the text but not the term, so the caller has to pass a lowercase term. An empty term
// matches any text.
bool listTextMatches(const QString &text, const QString &term)
{
    return text.toLower().contains(term);
}

// Tries the phone as written, then digits against digits, so spacing doesn't matter: "0612" isn't
// found in "06 12 34" but is found in "061234". The minimum of three digits is needed because a
// term without digits leaves an empty termDigits, which every phone contains.
bool listPhoneMatches(const QString &phone, const QString &term, const QString &termDigits)
{
    if (phone.toLower().contains(term))
        return true;
    return termDigits.size() >= 3 && listDigitsOf(phone).contains(termDigits);
}

// A value that isn't a list gives no rows. Inside a list, an entry that isn't a map becomes an
// empty map rather than being dropped, so count and order are kept.
QList<QVariantMap> listMapsOf(const QVariant &value)
{
    QList<QVariantMap> rows;
    if (value.typeId() != QMetaType::QVariantList)
        return rows;
    for (const QVariant &row : value.toList())
        rows << (row.typeId() == QMetaType::QVariantMap ? row.toMap() : QVariantMap());
    return rows;
}

// An empty result means no usable number; the callers choose their own fallback.
std::optional<qint64> listIntOf(const QVariant &value)
{
    return cachevalues::parseInt(value);
}

} // namespace

// ---- Loading ----

QCoro::Task<void> InscriptionApiController::loadInscriptions(bool refresh, bool showLoading)
{
    // Offline, the local rows are the whole answer. Online, local rows fill the list on a refresh
    // or while it is empty, and the answer of getInscriptions then replaces them. If that last
    // step fails, the rows already held stay.
    InscriptionApiService *service = m_inscriptionApiService;
    if (refresh)
        setCurrentPage(1);
    // Taking a new number makes every earlier load stale. If load 4 is suspended when load 5
    // starts, load 4 resumes, sees 5 and returns without touching rows, messages or the spinner,
    // which are now load 5's to set.
    const qint64 generation = ++m_listLoadGeneration;
    const auto alive = guard();
    // The guard is tested first: reading the counter goes through this, which must still exist.
    // Repeat this check after each co_await, before any member is used.
    const auto current = [this, alive, generation]() {
        return bool(alive) && m_listLoadGeneration == generation;
    };
    if (showLoading)
        setIsLoading(true);
    setErrorMessage(QString());
    // Ignores stale or failed answers. Without a current_page the page stays as it is; without a
    // last_page it falls back to 1, which makes nextPage and loadMoreInscriptions stop.
    const auto apply = [this, current](const QVariantMap &answer) {
        if (!current() || !answer.value(QStringLiteral("success")).toBool())
            return;
        setInscriptions(listMapsOf(answer.value(QStringLiteral("data"))));
        filterInscriptions();
        const QVariantMap paging = listMapOf(answer.value(QStringLiteral("pagination")));
        if (const auto page = listIntOf(paging.value(QStringLiteral("current_page"))))
            setCurrentPage(*page);
        setLastPage(listIntOf(paging.value(QStringLiteral("last_page"))).value_or(1));
        setTotal(listIntOf(paging.value(QStringLiteral("total"))).value_or(0));
    };
    try {
        // Thrown into the catch below, so a missing service also ends with a message and the
        // spinner off.
        if (!service)
            throw std::runtime_error("service des inscriptions indisponible");
        // Built once, after a refresh has gone back to page 1. Applying the local rows may change
        // the current page, but the later fetch still asks for the same page, filters and search.
        InscriptionApiService::ListQuery query = listQueryForCurrentPage();

        if (!isServiceOnline()) {
            const QVariantMap local = co_await service->getInscriptionsFromLocal(query);
            if (!current())
                co_return;
            if (local.value(QStringLiteral("success")).toBool()) {
                apply(local);
            } else {
                const QString message = local.value(QStringLiteral("message")).toString();
                setErrorMessage(message.isEmpty() ? QStringLiteral("Aucune donnée locale") : message);
            }
            setIsLoading(false);
            co_return;
        }

        // An empty local answer isn't applied, so it can't blank the list before the fetch. When
        // rows are found the spinner goes off here, although the fetch is still to come.
        if (refresh || m_inscriptions.isEmpty()) {
            const QVariantMap local = co_await service->getInscriptionsFromLocal(query);
            if (!current())
                co_return;
            if (local.value(QStringLiteral("success")).toBool()
                && !local.value(QStringLiteral("data")).toList().isEmpty()) {
                apply(local);
                if (showLoading)
                    setIsLoading(false);
            }
        }
        // Has to finish before the fetch below. Only a refresh does this, and only a refresh
        // leaves skipPush false; a plain page change sets it.
        if (refresh) {
            co_await service->syncPendingInscriptions();
            if (!current())
                co_return;
        }
        query.skipPush = !refresh;
        const QVariantMap answer = co_await service->getInscriptions(query);
        if (!current())
            co_return;
        if (answer.value(QStringLiteral("success")).toBool()) {
            apply(answer);
            setErrorMessage(QString());
        } else {
            QString message = answer.value(QStringLiteral("message")).toString();
            if (message.isEmpty())
                message = QStringLiteral("Erreur lors du chargement des inscriptions");
            // With rows on screen, whether local or from an earlier load, the failure is neither
            // stored nor announced. The catch below differs: it stores the message in any case and
            // withholds only the notice.
            if (m_inscriptions.isEmpty()) {
                setErrorMessage(message);
                ui().notify(message, kListErrorTitle, Tone::Error);
            }
        }
        // Cleared even when showLoading is false: this load may have overtaken one that turned the
        // spinner on, and that one returns without clearing it.
        setIsLoading(false);
    } catch (const std::exception &e) {
        if (!current())
            co_return;
        const QString message = QStringLiteral("Erreur: ") + QString::fromUtf8(e.what());
        setErrorMessage(message);
        if (m_inscriptions.isEmpty())
            ui().notify(message, kListErrorTitle, Tone::Error);
        setIsLoading(false);
    }
}

// ---- Local filters ----

void InscriptionApiController::filterInscriptions()
{
    // Starts from all loaded rows, so loosening a filter brings rows back. Each stage narrows what
    // the previous one kept, so the conditions add up, and an unset one is skipped. Only loaded
    // rows are seen here; the same conditions go to the service through listQueryForCurrentPage.
    QList<QVariantMap> rows = m_inscriptions;
    if (!m_searchQuery.isEmpty()) {
        // Lowered here because the match helpers lower only the row's text.
        const QString term = m_searchQuery.toLower().trimmed();
        const QString termDigits = listDigitsOf(term);
        QList<QVariantMap> kept;
        for (const QVariantMap &row : std::as_const(rows)) {
            const QVariantMap eleve = listMapOf(row.value(QStringLiteral("eleve")));
            QVariantMap parent = listMapOf(row.value(QStringLiteral("parent")));
            // The fallback depends on the type, not the content: an empty "parent" map still
            // counts as present, and "utilisateur" is then not read.
            if (row.value(QStringLiteral("parent")).typeId() != QMetaType::QVariantMap)
                parent = listMapOf(row.value(QStringLiteral("utilisateur")));
            const QVariantMap classe = listMapOf(row.value(QStringLiteral("classe")));
            const QVariantMap groupe = listMapOf(row.value(QStringLiteral("groupe")));
            // One matching field is enough. Each field is tested against the whole term, and only
            // the phones are also compared by digits.
            const bool match = listTextMatches(listTextOf(eleve, "nom"), term) || listTextMatches(listTextOf(eleve, "prenom"), term)
                               || listTextMatches(listTextOf(eleve, "matricule"), term)
                               || listPhoneMatches(listTextOf(eleve, "telephone"), term, termDigits)
                               || listPhoneMatches(listTextOf(eleve, "telephone2"), term, termDigits)
                               || listTextMatches(listTextOf(parent, "nom"), term)
                               || listTextMatches(listTextOf(parent, "prenom"), term)
                               || listPhoneMatches(listTextOf(parent, "telephone"), term, termDigits)
                               || listTextMatches(listTextOf(classe, "nom"), term) || listTextMatches(listTextOf(groupe, "nom"), term);
            if (match)
                kept << row;
        }
        rows = kept;
    }
    // The cycle is compared with the row's "section", exactly and with case.
    if (m_selectedCycleFilter) {
        QList<QVariantMap> kept;
        for (const QVariantMap &row : std::as_const(rows))
            if (listTextOf(row, "section") == *m_selectedCycleFilter)
                kept << row;
        rows = kept;
    }
    // A row whose classe has no usable id yields an empty optional, which never equals a set
    // filter, so the row drops out. The groupe stage works the same way.
    if (m_selectedClasseFilter) {
        QList<QVariantMap> kept;
        for (const QVariantMap &row : std::as_const(rows))
            if (listIntOf(listMapOf(row.value(QStringLiteral("classe"))).value(QStringLiteral("id"))) == m_selectedClasseFilter)
                kept << row;
        rows = kept;
    }
    if (m_selectedGroupeFilter) {
        QList<QVariantMap> kept;
        for (const QVariantMap &row : std::as_const(rows))
            if (listIntOf(listMapOf(row.value(QStringLiteral("groupe"))).value(QStringLiteral("id"))) == m_selectedGroupeFilter)
                kept << row;
        rows = kept;
    }
    setFilteredInscriptions(rows);
}

// Read again for each query rather than kept, so a change in the session's scope takes effect with
// the next load.
std::optional<qint64> InscriptionApiController::resolvedParentIdForList() const
{
    if (const JwtApiService *session = service<JwtApiService>())
        return session->scopedParentUserId();
    return std::nullopt;
}

// ---- Search, filters, sort, pages ----

void InscriptionApiController::searchInscriptions(const QString &text)
{
    // Answers in two steps: the loaded rows are filtered at once, and the service is asked after
    // kSearchDebounceMs without another call. Each call stops and restarts the timer, so fast
    // typing ends in one load, from page 1 and without a spinner.
    setSearchQuery(text.trimmed());
    filterInscriptions();
    m_searchDebounceTimer.stop();
    m_searchDebounceTimer.setSingleShot(true);
    m_searchDebounceTimer.setInterval(kSearchDebounceMs);
    // One connection for the life of the controller: the timer only restarts.
    static const char *const kWired = "inscriptionSearchWired";
    // The flag is kept on the timer itself. Without it, three keystrokes would leave three
    // connections, and a single timeout would start three loads.
    if (!m_searchDebounceTimer.property(kWired).toBool()) {
        m_searchDebounceTimer.setProperty(kWired, true);
        connect(&m_searchDebounceTimer, &QTimer::timeout, this, [this]() {
            if (!closed())
                loadInscriptions(true, false);
        });
    }
    m_searchDebounceTimer.start();
}

void InscriptionApiController::clearSearch()
{
    // The search is reset explicitly below, so it doesn't depend on the field reporting its own
    // change.
    if (!m_searchController->text().isEmpty())
        m_searchController->clear();
    searchInscriptions(QString());
}

// An empty cycle removes the filter. The classe filter is reset with it because the two add up: a
// classe outside the new cycle would leave no rows.
void InscriptionApiController::filterByCycle(std::optional<QString> cycle)
{
    setSelectedCycleFilter(std::move(cycle));
    setSelectedClasseFilter(std::nullopt);
    // The task isn't awaited; the coroutine runs on by itself and relies on its own guard and
    // generation check.
    loadInscriptions(true);
}

void InscriptionApiController::filterByClasse(std::optional<qint64> classeId)
{
    setSelectedClasseFilter(classeId);
    loadInscriptions(true);
}

void InscriptionApiController::filterByGroupe(std::optional<qint64> groupeId)
{
    setSelectedGroupeFilter(groupeId);
    loadInscriptions(true);
}

// Sorting isn't done on the loaded rows: field and direction go out with the query, so a change
// needs a reload. Choosing the same sort again does nothing.
void InscriptionApiController::setSort(const QString &field, const QString &direction)
{
    if (field == m_sortField && direction == m_sortDirection)
        return;
    setSortField(field);
    setSortDirection(direction);
    loadInscriptions(true);
}

void InscriptionApiController::nextPage()
{
    // On page 3 of 3 nothing happens. Otherwise the page is set before the load, which reads it
    // into its query. The load must not be a refresh, as that would go back to page 1. The new
    // page replaces the rows, unlike loadMoreInscriptions.
    if (m_currentPage >= m_lastPage)
        return;
    setCurrentPage(m_currentPage + 1);
    loadInscriptions();
}

void InscriptionApiController::previousPage()
{
    if (m_currentPage <= 1)
        return;
    setCurrentPage(m_currentPage - 1);
    loadInscriptions();
}

// The page, filters, search and sort the list shows now.
InscriptionApiService::ListQuery InscriptionApiController::listQueryForCurrentPage() const
{
    InscriptionApiService::ListQuery query;
    query.page = int(m_currentPage);
    query.classeId = m_selectedClasseFilter;
    // An unset cycle goes out as an empty text, while classe and groupe stay optional.
    query.cycle = m_selectedCycleFilter.value_or(QString());
    query.groupeId = m_selectedGroupeFilter;
    query.parentId = resolvedParentIdForList();
    query.search = m_searchQuery;
    query.sortBy = m_sortField;
    query.sortDirection = m_sortDirection;
    return query;
}

QCoro::Task<void> InscriptionApiController::loadMoreInscriptions()
{
    // Does nothing while another load runs or on the last page, so scrolling may call it
    // repeatedly.
    if (m_isLoadingMore || m_isLoading || m_currentPage >= m_lastPage)
        co_return;
    InscriptionApiService *service = m_inscriptionApiService;
    if (!service)
        co_return;
    // Reads the counter without raising it: a loadInscriptions started meanwhile makes this page
    // stale, but this call never makes a load stale.
    const qint64 generation = m_listLoadGeneration;
    const auto alive = guard();
    setIsLoadingMore(true);
    // Raised before the query is built, since the query reads the current page.
    setCurrentPage(m_currentPage + 1);
    try {
        InscriptionApiService::ListQuery query = listQueryForCurrentPage();
        query.skipPush = true;
        const QVariantMap answer = co_await service->getInscriptions(query);
        if (!alive)
            co_return;
        if (m_listLoadGeneration != generation || !answer.value(QStringLiteral("success")).toBool()) {
            setCurrentPage(qMax<qint64>(1, m_currentPage - 1));
        } else {
            appendInscriptionsWithoutDuplicates(listMapsOf(answer.value(QStringLiteral("data"))));
            filterInscriptions();
            const QVariantMap paging = listMapOf(answer.value(QStringLiteral("pagination")));
            setCurrentPage(listIntOf(paging.value(QStringLiteral("current_page"))).value_or(1));
            setLastPage(listIntOf(paging.value(QStringLiteral("last_page"))).value_or(1));
            setTotal(listIntOf(paging.value(QStringLiteral("total"))).value_or(0));
        }
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        // Undoes the step made before the fetch: page 2 became 3 and returns to 2, so the next
        // attempt asks for page 3 again.
        setCurrentPage(qMax<qint64>(1, m_currentPage - 1));
        qDebug().noquote() << QStringLiteral("Erreur lors du chargement de plus d'inscriptions: ")
                                  + QString::fromUtf8(e.what());
    }
    setIsLoadingMore(false);
}

void InscriptionApiController::appendInscriptionsWithoutDuplicates(const QList<QVariantMap> &rows)
{
    // Pages can overlap when rows shift between fetches. With ids 1, 2, 3 loaded, a page holding 3
    // and 4 adds only 4; the copy already held wins. Repeats within the new page are dropped too,
    // but rows without an id are always kept, as they can't be compared.
    QSet<QString> seen;
    for (const QVariantMap &row : std::as_const(m_inscriptions))
        if (const auto id = inscriptionRowId(row))
            seen.insert(*id);
    QList<QVariantMap> merged = m_inscriptions;
    for (const QVariantMap &row : rows) {
        const auto id = inscriptionRowId(row);
        if (id) {
            if (seen.contains(*id))
                continue;
            seen.insert(*id);
        }
        merged << row;
    }
    setInscriptions(merged);
}

// Ids are compared as text, so the number 7 and the text "7" are the same id.
std::optional<QString> InscriptionApiController::inscriptionRowId(const QVariantMap &row)
{
    const QVariant id = row.value(QStringLiteral("id"));
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toString();
}

void InscriptionApiController::toggleViewMode()
{
    setIsTableView(!m_isTableView);
}

QCoro::Task<void> InscriptionApiController::refreshInscriptions()
{
    const auto alive = guard();
    co_await refreshInscriptionPermissions();
    if (!alive)
        co_return;
    co_await loadInscriptions(true, true);
}

QCoro::Task<void> InscriptionApiController::refreshOnScreenEnter()
{
    const auto alive = guard();
    // Decided once, before anything is awaited. With an empty list the spinner also covers the
    // permission and class calls, and loadInscriptions clears it at the end; with rows present the
    // whole reload is silent.
    const bool spinner = m_inscriptions.isEmpty();
    if (spinner)
        setIsLoading(true);
    co_await refreshInscriptionPermissions();
    if (!alive)
        co_return;
    if (!m_selectedCycle.isEmpty()) {
        co_await loadClassesByCycle(m_selectedCycle, true);
        if (!alive)
            co_return;
    } else {
        // Without a cycle both class lists are emptied, so none from an earlier choice stay on
        // offer.
        setClasses({});
        setFilteredClasses({});
    }
    co_await loadInscriptions(true, spinner);
}

// ---- Row actions ----

QCoro::Task<bool> InscriptionApiController::deleteInscription(qint64 id)
{
    if (!m_canSupprimerInscription) {
        showNoPermission();
        co_return false;
    }
    InscriptionApiService *service = m_inscriptionApiService;
    const auto alive = guard();
    try {
        if (!service)
            throw std::runtime_error("service des inscriptions indisponible");
        const QVariantMap answer = co_await service->deleteInscription(id);
        // The controller is gone, so nothing can be shown, but the caller still learns how the
        // deletion went.
        if (!alive)
            co_return answer.value(QStringLiteral("success")).toBool();
        const QString message = answer.value(QStringLiteral("message")).toString();
        if (!answer.value(QStringLiteral("success")).toBool()) {
            ui().notifyFor(message.isEmpty() ? QStringLiteral("Erreur lors de la suppression de l'inscription")
                                             : message,
                           kListErrorTitle, Tone::Error, std::chrono::seconds(3));
            co_return false;
        }
        // Either flag marks a deletion that is recorded but not yet synchronised. It still counts
        // as success and returns true; only the notice changes to a warning.
        const bool queued = answer.value(QStringLiteral("pending")).toBool()
                            || answer.value(QStringLiteral("pendingSync")).toBool();
        // The row leaves the list through this silent reload, not by being removed here, and the
        // notice waits until it is done.
        co_await loadInscriptions(true, false);
        if (!alive)
            co_return true;
        if (queued)
            ui().notifyFor(message.isEmpty() ? QStringLiteral("Suppression enregistrée, synchronisation plus tard")
                                             : message,
                           QStringLiteral("Enregistré localement"), Tone::Warning, std::chrono::seconds(4));
        else
            ui().notifyFor(message.isEmpty() ? listText("inscription_delete_success") : message,
                           QStringLiteral("Succès"), Tone::Success, std::chrono::seconds(2));
        co_return true;
    } catch (const std::exception &e) {
        if (alive)
            ui().notifyFor(QStringLiteral("Erreur lors de la suppression de l'inscription: ")
                               + QString::fromUtf8(e.what()),
                           kListErrorTitle, Tone::Error, std::chrono::seconds(3));
    }
    co_return false;
}

// The item is taken by value because the coroutine outlives the call: a reference could dangle
// once openDialog suspends.
QCoro::Task<void> InscriptionApiController::promptEditMatricule(QVariantMap item)
{
    if (!m_canModifierInscription) {
        showNoPermission();
        co_return;
    }
    const QVariantMap eleve = listMapOf(item.value(QStringLiteral("eleve")));
    // The id inside "eleve" comes first; the row's own "eleve_id" serves when that one is missing
    // or null.
    QVariant idValue = eleve.value(QStringLiteral("id"));
    if (!idValue.isValid() || idValue.isNull())
        idValue = item.value(QStringLiteral("eleve_id"));
    // Handed over as text whatever its stored type, while a missing id stays an empty QVariant.
    const std::optional<qint64> eleveId = listIntOf(idValue.isValid() && !idValue.isNull() ? QVariant(idValue.toString())
                                                                                       : QVariant());
    if (!eleveId) {
        ui().notify(listText("eleve_matricule_edit_invalid_id"), kListErrorTitle, Tone::Error);
        co_return;
    }
    QStringList names;
    // Blank parts are left out so that join adds no stray space: "Ana" without a "nom" gives
    // "Ana". With both blank, the dialog gets "#".
    for (const char *key : {"prenom", "nom"}) {
        const QString part = listTextOf(eleve, key).trimmed();
        if (!part.isEmpty())
            names << part;
    }
    const QString name = names.join(QLatin1Char(' '));
    const auto alive = guard();
    const QVariantMap arguments{
        {QStringLiteral("eleve_id"), *eleveId},
        {QStringLiteral("inscription_id"), item.value(QStringLiteral("id"))},
        {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("#") : name},
        {QStringLiteral("matricule"), listTextOf(eleve, "matricule")},
        {QStringLiteral("controller"), QVariant::fromValue<QObject *>(this)},
    };
    const QVariant result = co_await ui().openDialog(kMatriculeDialog, arguments);
    if (!alive)
        co_return;
    notifyMatriculeDialogResult(ui(), result);
}

// Reports its outcome as a map with "success" and "message", plus "matricule" when it worked.
// Arguments are taken by value so that they survive the suspension.
QCoro::Task<QVariantMap> InscriptionApiController::updateEleveMatricule(qint64 eleveId, QVariant inscriptionId,
                                                                        QString matricule)
{
    const auto failure = [](const QString &message) {
        return QVariantMap{{QStringLiteral("success"), false}, {QStringLiteral("message"), message}};
    };
    // The dialog is reached through the prompt's check; a direct call gets
    // it too.
    if (!m_canModifierInscription)
        co_return failure(listText("common_no_permission"));
    EleveApiService *eleves = m_eleveApiService ? m_eleveApiService : service<EleveApiService>();
    if (!eleves)
        co_return failure(listText("eleve_matricule_edit_error"));
    const auto alive = guard();
    try {
        const QVariantMap answer = co_await eleves->updateMatricule(eleveId, matricule);
        const QString message = answer.value(QStringLiteral("message")).toString();
        if (!answer.value(QStringLiteral("success")).toBool())
            co_return failure(message.isEmpty() ? listText("eleve_matricule_edit_error") : message);
        // The value sent back wins over the one submitted, so if "ab12" comes back as "AB12", the
        // rows and the result both carry "AB12".
        QString stored = matricule;
        const QVariantMap data = listMapOf(answer.value(QStringLiteral("data")));
        const QVariant fromBackEnd = data.value(QStringLiteral("matricule"));
        if (fromBackEnd.isValid() && !fromBackEnd.isNull())
            stored = fromBackEnd.toString();
        // If the controller is gone the rows are skipped, yet the update took place and is still
        // reported as a success.
        if (alive) {
            const QString inscriptionText =
                inscriptionId.isValid() && !inscriptionId.isNull() ? inscriptionId.toString() : QString();
            const QString eleveText = QString::number(eleveId);
            const auto patched = [&](const QList<QVariantMap> &rows) {
                QList<QVariantMap> out;
                out.reserve(rows.size());
                for (const QVariantMap &row : rows) {
                    const QVariant eleveValue = row.value(QStringLiteral("eleve"));
                    // The empty check matters: a row without an id also reads as an empty text and
                    // would otherwise match a call made without an inscription id.
                    const bool sameInscription =
                        !inscriptionText.isEmpty() && listTextOf(row, "id") == inscriptionText;
                    // Matching by pupil as well updates every row of that pupil, not just the
                    // inscription the edit started from.
                    const bool sameEleve = eleveValue.typeId() == QMetaType::QVariantMap
                                           && listTextOf(eleveValue.toMap(), "id") == eleveText;
                    if (!sameInscription && !sameEleve) {
                        out << row;
                        continue;
                    }
                    QVariantMap copy = row;
                    // A row matched by its inscription id but holding no "eleve" map is passed on
                    // unchanged.
                    if (eleveValue.typeId() == QMetaType::QVariantMap) {
                        QVariantMap eleve = eleveValue.toMap();
                        eleve.insert(QStringLiteral("matricule"), stored);
                        copy.insert(QStringLiteral("eleve"), eleve);
                    }
                    out << copy;
                }
                return out;
            };
            // Both lists are patched directly instead of filtering again, so the edited row stays
            // visible even if its new matricule no longer fits the search. As the setters are
            // bypassed, the signals are emitted by hand, after both lists have changed, so a
            // listener never sees just one of them updated.
            m_inscriptions = patched(m_inscriptions);
            m_filteredInscriptions = patched(m_filteredInscriptions);
            Q_EMIT inscriptionsChanged();
            Q_EMIT filteredInscriptionsChanged();
        }
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("message"),
                               message.isEmpty() ? listText("eleve_matricule_edit_success") : message},
                              {QStringLiteral("matricule"), stored}};
    } catch (const std::exception &e) {
        // The exception text goes to the log only; the caller gets the general error message
        // below.
        qDebug().noquote() << QStringLiteral("updateEleveMatricule: ") + QString::fromUtf8(e.what());
    }
    co_return failure(listText("eleve_matricule_edit_error"));
}

} // namespace app
