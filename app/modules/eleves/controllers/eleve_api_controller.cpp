/*
 * Drives a paged student list: the members hold the query (page, sort, filters), loadEleves turns
 * it into a local or remote request, and setLists copies the answer into the student lists and the
 * table model. Filter edits pass through short timers so that several make one load, while a
 * fetching flag, a queue and a generation counter keep loads from mixing. Exports, cards, import,
 * edits and re-enrolment check the user's rights first. The coroutines take a guard before they
 * suspend and test it before touching members again, an order that new code has to keep.
 */
#include "app/modules/eleves/controllers/eleve_api_controller.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/navigation/route_args.h"
#include "app/documents/file_saver.h"
#include "app/modules/eleves/controllers/eleve_dossier_rules.h"
#include "app/modules/eleves/controllers/eleve_list_source.h"
#include "app/modules/eleves/controllers/eleve_matricule_notice.h"
#include "app/services/eleves/eleve_inscription_port.h"
#include "app/services/session/jwt_api_service.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"
#include "app/utils/classe_active_filter.h"
#include "app/utils/pedagogical_cycle.h"

#include <QClipboard>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>

#include <chrono>
#include <exception>

namespace app {

namespace {

using Tone = WriteOutcome::Tone;

QString eleveText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

QString eleveTextWith(const char *key, const QMap<QString, QString> &params)
{
    return AppTranslations::trParams(QString::fromLatin1(key), params);
}

bool eleveResultSucceeded(const QVariantMap &result)
{
    return result.value(QStringLiteral("success")).toBool();
}

// An absent or null message becomes an empty string, which callers test with isEmpty to put their
// own text in its place.
QString eleveResultMessage(const QVariantMap &result)
{
    const QVariant message = result.value(QStringLiteral("message"));
    if (!message.isValid() || message.isNull())
        return QString();
    return message.toString();
}

// A whole number from an answer: an integer, or a text holding one.
std::optional<qint64> eleveIntegerOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    // A number decoded from JSON can arrive as a double. It is accepted when it is whole: 12.0
    // gives 12, while 12.5 gives nothing instead of being cut to 12.
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (d == double(qint64(d)))
            return qint64(d);
        return std::nullopt;
    }
    case QMetaType::QString: {
        // Spaces around the digits are tolerated: " 42 " gives 42. An empty text or "4a" fails the
        // parse and gives nothing, so the caller keeps its previous value.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        return std::nullopt;
    }
    // Other types are refused, so a boolean true is not read as 1.
    default:
        return std::nullopt;
    }
}

// The `total` of a one-row count's paging, when it answered.
std::optional<qint64> eleveStatsTotalOf(const QVariantMap &result)
{
    // No value means "not counted", which is different from a total of zero: loadEleveStats then
    // leaves the earlier figure in place.
    if (!eleveResultSucceeded(result))
        return std::nullopt;
    return eleveIntegerOf(result.value(QStringLiteral("pagination")).toMap().value(QStringLiteral("total")));
}

// Data that is not a list gives an empty result, and entries that cannot be read as maps are
// skipped, so the result may be shorter than the data received.
QList<Eleve> elevesOfData(const QVariant &data)
{
    QList<Eleve> eleves;
    const QVariantList items = data.toList();
    eleves.reserve(items.size());
    for (const QVariant &item : items) {
        if (item.canConvert<QVariantMap>())
            eleves << Eleve::fromMap(item.toMap());
    }
    return eleves;
}

// A transfer wins over an enrolment, and an unknown enrolment state counts as not enrolled.
QString eleveStatutOf(const Eleve &eleve)
{
    if (eleve.isTransfert)
        return QStringLiteral("transfere");
    if (eleve.isInscrit.value_or(false))
        return QStringLiteral("inscrit");
    return QStringLiteral("non_inscrit");
}

// The map's keys are the column names of modelColumns, so a column added in one place has to be
// added in the other. Absent values become empty strings here, which is enough for display;
// eleveIdentityMap keeps them null for the requests.
QVariantMap eleveRowOf(const Eleve &eleve)
{
    return {{QStringLiteral("key"), EleveApiController::rowKeyOf(eleve)},
            {QStringLiteral("matricule"), eleve.matricule.value_or(QString())},
            {QStringLiteral("nom"), eleve.nom.value_or(QString())},
            {QStringLiteral("prenom"), eleve.prenom.value_or(QString())},
            {QStringLiteral("nom_complet"), eleve.displayName()},
            {QStringLiteral("classe"), eleve.currentClasse().value_or(QString())},
            {QStringLiteral("groupe"), eleve.currentGroupe().value_or(QString())},
            {QStringLiteral("genre"), eleve.genre.value_or(QString())},
            {QStringLiteral("telephone"), eleve.telephone.value_or(QString())},
            {QStringLiteral("parent"), eleve.parentName().value_or(QString())},
            {QStringLiteral("statut"), eleveStatutOf(eleve)},
            {QStringLiteral("photo"), eleve.photo.value_or(QString())},
            {QStringLiteral("date_naissance"), eleve.dateNaissance.value_or(QString())}};
}

// An absent value stays a null QVariant, so whoever receives the map can tell it from a text that
// is present but empty.
QVariant eleveOptionalText(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// The first enrolment map of a list, when it is one.
std::optional<QVariantMap> eleveFirstEnrolment(const std::optional<QVariantList> &list)
{
    if (!list || list->isEmpty())
        return std::nullopt;
    const QVariant first = list->first();
    // The first entry has to be a map already; anything else counts as no enrolment, which lets
    // the caller try its other list.
    if (first.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return first.toMap();
}

QVariantMap eleveIdentityMap(const Eleve &eleve)
{
    return {{QStringLiteral("id"), eleveOptionalText(eleve.id)},
            {QStringLiteral("uuid"), eleveOptionalText(eleve.uuid)},
            {QStringLiteral("nom"), eleveOptionalText(eleve.nom)},
            {QStringLiteral("prenom"), eleveOptionalText(eleve.prenom)},
            {QStringLiteral("genre"), eleveOptionalText(eleve.genre)},
            {QStringLiteral("telephone"), eleveOptionalText(eleve.telephone)},
            {QStringLiteral("telephone2"), eleveOptionalText(eleve.telephone2)},
            {QStringLiteral("email"), eleveOptionalText(eleve.email)},
            {QStringLiteral("adresse"), eleveOptionalText(eleve.adresse)},
            {QStringLiteral("pere"), eleveOptionalText(eleve.pere)},
            {QStringLiteral("mere"), eleveOptionalText(eleve.mere)},
            {QStringLiteral("date_naissance"), eleveOptionalText(eleve.dateNaissance)},
            {QStringLiteral("lieu_naissance"), eleveOptionalText(eleve.lieuNaissance)},
            {QStringLiteral("photo"), eleveOptionalText(eleve.photo)}};
}

// The batch re-enrolment's map of one student: the nested parent, or the
// parent's id alone, and the first enrolment.
QVariantMap eleveBatchReinscriptionMap(const Eleve &eleve)
{
    QVariantMap map = eleveIdentityMap(eleve);
    if (eleve.utilisateur)
        map.insert(QStringLiteral("utilisateur"), *eleve.utilisateur);
    else if (eleve.utilisateurId)
        map.insert(QStringLiteral("utilisateur"), QVariantMap{{QStringLiteral("id"), *eleve.utilisateurId}});
    // The singular list is tried first, the reverse of reinscriptionMapOf, so the two can pick
    // different enrolments when a student carries both lists. Either way the result goes out under
    // "inscription" as a list of one entry.
    auto first = eleveFirstEnrolment(eleve.inscription);
    if (!first)
        first = eleveFirstEnrolment(eleve.inscriptions);
    if (first)
        map.insert(QStringLiteral("inscription"), QVariantList{*first});
    return map;
}

qint64 eleveNowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Works the path out again from the target folder and the cleaned name, because the save answers
// with a bool alone. It relies on the file having been written under that same folder and name.
QString eleveSavedPath(const QString &fileName)
{
    return QDir(FileSaver::targetFolder()).filePath(FileSaver::safeFileName(fileName));
}

void copyElevePathToClipboard(const QString &path)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(path);
}

} // namespace

// Each entry holds the sort field, the direction and the translation key of its label. The first
// two are in the form setSort takes, and listQuery turns the direction into its `descending` flag.
QList<EleveApiController::SortChoice> EleveApiController::sortChoices()
{
    return {{QStringLiteral("nom"), QStringLiteral("ASC"), "eleve_view_sort_name_asc"},
            {QStringLiteral("nom"), QStringLiteral("DESC"), "eleve_view_sort_name_desc"},
            {QStringLiteral("created_at"), QStringLiteral("DESC"), "eleve_view_sort_recent"},
            {QStringLiteral("created_at"), QStringLiteral("ASC"), "eleve_view_sort_oldest"},
            {QStringLiteral("matricule"), QStringLiteral("ASC"), "eleve_view_sort_matricule"}};
}

QList<int> EleveApiController::perPageChoices()
{
    return {10, 25, 50, 100};
}

// Lists the page numbers for the pager, with 0 standing for a gap. The window is centred on the
// current page: page 6 of 12 in wide mode gives size 5, start 4 and end 8, hence 1, 0, 4, 5, 6, 7,
// 8, 0, 12. With no page at all the list is empty.
QList<int> EleveApiController::pageWindow(int current, int last, bool wide)
{
    QList<int> pages;
    if (last < 1)
        return pages;
    // An out-of-range current page is pulled inside first, so the window is built around a page
    // that exists.
    current = qBound(1, current, last);
    const int size = wide ? 5 : 3;
    int start = current - size / 2;
    int end = start + size - 1;
    // At the left edge the window slides instead of shrinking: page 1 of 10 in wide mode starts as
    // -1 to 3 and becomes 1 to 5.
    if (start < 1) {
        start = 1;
        end = qMin(last, size);
    }
    // The same slide at the right edge: page 10 of 10 in wide mode starts as 8 to 12 and becomes 6
    // to 10. The qMax keeps the start at 1 when there are fewer pages than the window holds.
    if (end > last) {
        end = last;
        start = qMax(1, last - size + 1);
    }
    // The first page is added when the window does not reach it, and the gap when at least one
    // page is skipped. Page 3 of 10 in narrow mode has the window 2 to 4 and gives 1, 2, 3, 4, 0,
    // 10: no gap stands between 1 and 2.
    if (start > 1) {
        pages << 1;
        if (start > 2)
            pages << 0;
    }
    for (int p = start; p <= end; ++p)
        pages << p;
    if (end < last) {
        if (end < last - 1)
            pages << 0;
        pages << last;
    }
    return pages;
}

// These names are the keys that eleveRowOf writes; a name present here alone would have no value
// in any row.
QStringList EleveApiController::modelColumns()
{
    return {QStringLiteral("matricule"), QStringLiteral("nom_complet"), QStringLiteral("classe"),
            QStringLiteral("groupe"),    QStringLiteral("genre"),       QStringLiteral("telephone"),
            QStringLiteral("parent"),    QStringLiteral("statut"),      QStringLiteral("date_naissance"),
            QStringLiteral("nom"),       QStringLiteral("prenom"),      QStringLiteral("photo"),
            QStringLiteral("key")};
}

// A source may be passed in; without one a default EleveListSource is made, so m_source is set
// from the start. The model and the two text controllers are children of this object and go with
// it. Nothing is loaded here: until onInit sets m_initialized, filter changes do not start a
// reload.
EleveApiController::EleveApiController(std::shared_ptr<EleveListSource> source, QObject *parent)
    : ControllerBase(parent)
    , m_source(source ? std::move(source) : std::make_shared<EleveListSource>())
    , m_model(new PagedListModel(modelColumns(), this))
    , m_searchController(new TextController(this))
    , m_parentPhoneController(new TextController(this))
{
    m_model->setFetchMore([this]() { loadMoreEleves(); });
    // Both timers are single-shot and are started again on each change, so the reload runs once
    // the changes have paused for the whole delay, not once per keystroke.
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDelayMs);
    m_filterTimer.setSingleShot(true);
    m_filterTimer.setInterval(kFilterDelayMs);
    connect(&m_searchTimer, &QTimer::timeout, this, &EleveApiController::reloadFromListFilters);
    connect(&m_filterTimer, &QTimer::timeout, this, &EleveApiController::reloadFromListFilters);
    // The field is the search's own: typing in it is searching.
    connect(m_searchController, &TextController::textChanged, this, &EleveApiController::searchEleves);
    // A timer still running when the controller closes would otherwise ask for a reload nobody is
    // waiting for.
    connect(this, &ControllerBase::closedChanged, this, [this]() {
        m_searchTimer.stop();
        m_filterTimer.stop();
    });
}

EleveApiController::~EleveApiController() = default;

// ---- Start ----

void EleveApiController::onInit(int windowWidth, const QVariant &routeArguments)
{
    if (m_initialized)
        return;
    applyDefaultViewMode(windowWidth);
    // This sets m_initialized, so it has to come before applyRouteArguments: the filters set there
    // start the reload timer and the counts when that flag is up.
    installWorkers();
    // Not awaited: the rights arrive later, and the route arguments below are applied in the
    // meantime.
    refreshElevePermissions();
    applyRouteArguments(routeArguments);
}

void EleveApiController::installWorkers()
{
    m_initialized = true;
}

void EleveApiController::applyDefaultViewMode(int width)
{
    // The width decides once. A later call cannot undo the choice the user made with
    // toggleViewMode.
    if (m_defaultViewModeApplied)
        return;
    m_defaultViewModeApplied = true;
    const bool table = ResponsiveLayout::isAtLeastTablet(width);
    if (table == m_isTableView)
        return;
    m_isTableView = table;
    Q_EMIT viewModeChanged();
}

void EleveApiController::applyRouteArguments(const QVariant &arguments)
{
    // Arguments that are not a map, or lack a true "incomplete" flag, change nothing. With the
    // flag, the list is limited to incomplete files, takes the "inscrits" filter unless one is
    // already set, and shows the filter bar so that the user sees why the list is short.
    if (arguments.typeId() != QMetaType::QVariantMap)
        return;
    const RouteArgs args(arguments);
    if (!args.flag(QStringLiteral("incomplete")).value_or(false))
        return;
    setIncompleteOnly(true);
    if (m_filtre.isEmpty())
        setFiltre(QStringLiteral("inscrits"));
    setShowFilterBar(true);
}

// Reads the user's rights again and drops what they no longer allow. Without a session service all
// the rights are withdrawn. refreshData and refreshOnScreenEnter wait for this before loading,
// because it also sets the parent filter that the list query uses.
QCoro::Task<void> EleveApiController::refreshElevePermissions()
{
    const auto alive = guard();
    JwtApiService *session = service<JwtApiService>();
    if (!session) {
        m_canCreerInscription = false;
        setPermissions(PermissionFlags{});
        co_return;
    }
    try {
        co_await session->refreshMyPermissionsFromApi();
    } catch (const std::exception &e) {
        // A failed refresh is logged and the method goes on: the rights are then read from what
        // the session already holds.
        qDebug().noquote() << QStringLiteral("⚠️ EleveApiController: droits non rafraîchis - ") + QString::fromUtf8(e.what());
    }
    if (!alive)
        co_return;
    // The service is looked up again because the pointer taken before the suspension may no longer
    // be valid.
    session = service<JwtApiService>();
    if (!session)
        co_return;
    // Set before setPermissions, so that code reacting to the new flags finds this right up to
    // date as well.
    m_canCreerInscription = session->hasPermission(QStringLiteral("créer_inscription"));
    // A parent's own filter stands from the start.
    if (session->isParentRole() && !m_parentFilterId)
        m_parentFilterId = session->scopedParentUserId();
    setPermissions(PermissionFlags{session->hasPermission(QStringLiteral("afficher_eleve")),
                                   session->hasPermission(QStringLiteral("créer_eleve")),
                                   session->hasPermission(QStringLiteral("modifier_eleve")),
                                   session->hasPermission(QStringLiteral("supprimer_eleve"))});
    // The selection may hold students no longer eligible.
    if (!canReinscrireEleve() && !m_selectedReinscriptionIds.isEmpty()) {
        // Cleared as a whole, and announced, since without the right to re-enrol no student in it
        // is eligible.
        m_selectedReinscriptionIds.clear();
        notifyReinscriptionSelectionChanged();
    }
}

// The order matters: rights first, as they may set the parent filter, then the class and group
// choices, then the list and the counts. The guard is tested between the steps, so a screen left
// meanwhile stops the chain.
QCoro::Task<void> EleveApiController::refreshOnScreenEnter()
{
    const auto alive = guard();
    co_await refreshElevePermissions();
    if (!alive)
        co_return;
    co_await loadFormData();
    if (!alive)
        co_return;
    // A QCoro task starts running when it is called, so the list and the counts are both under way
    // before the first co_await; awaiting each call directly would run them one after the other.
    QCoro::Task<void> list = loadEleves(true);
    QCoro::Task<void> stats = loadEleveStats();
    co_await list;
    co_await stats;
}

// The same chain as refreshOnScreenEnter without the class and group choices, for a reload after
// an edit made from the list.
QCoro::Task<void> EleveApiController::refreshData()
{
    const auto alive = guard();
    co_await refreshElevePermissions();
    if (!alive)
        co_return;
    QCoro::Task<void> list = loadEleves(true);
    QCoro::Task<void> stats = loadEleveStats();
    co_await list;
    co_await stats;
}

bool EleveApiController::hasInscriptionService() const
{
    return inscriptions() != nullptr;
}

bool EleveApiController::hasReinscriptionForm() const
{
    const EleveInscriptionPort *port = inscriptions();
    return port && port->reinscriptionAvailable();
}

// Looked up on each call, so a service registered later is found. The result may be null, and the
// callers test it before use.
EleveInscriptionPort *EleveApiController::inscriptions() const
{
    return service<EleveInscriptionPort>();
}

// ---- Queries ----

std::optional<qint64> EleveApiController::resolvedParentIdForList() const
{
    // The session's own parent id comes before any chosen filter, so a parent's queries stay on
    // their own children whatever m_parentFilterId holds.
    if (const JwtApiService *session = service<JwtApiService>()) {
        if (const auto own = session->scopedParentUserId())
            return own;
    }
    return m_parentFilterId;
}

bool EleveApiController::showsParentFilterSection() const
{
    // Without a session the section is shown: it is hidden for a session known to be a parent's.
    const JwtApiService *session = service<JwtApiService>();
    return !(session && session->isParentRole());
}

// Takes a snapshot of the paging, sort and filter members. The list, the next pages, the counts
// and the exports all start from it, so a new filter added here reaches them together. Later
// changes to the members do not affect a query already taken.
EleveApiService::ListQuery EleveApiController::listQuery() const
{
    EleveApiService::ListQuery q;
    q.page = m_currentPage;
    q.pageSize = m_perPage;
    q.parentId = resolvedParentIdForList();
    q.search = m_searchQuery;
    q.filtre = m_filtre;
    q.cycle = m_selectedCycle.value_or(QString());
    q.classeId = m_selectedClasseId;
    q.groupeId = m_selectedGroupeId;
    q.hasPhotoOnly = m_hasPhotoOnly;
    q.incompleteOnly = m_incompleteOnly;
    q.sortField = m_sortField;
    // Any direction other than "DESC", in either case, means ascending, an empty one included.
    q.descending = m_sortDirection.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    return q;
}

// ---- Loads ----

void EleveApiController::setLoadingFlags(bool loading, bool refreshing)
{
    // Both flags are set before the single signal, so a listener does not see one new value beside
    // an old one.
    if (loading == m_isLoading && refreshing == m_isRefreshing)
        return;
    m_isLoading = loading;
    m_isRefreshing = refreshing;
    Q_EMIT loadingChanged();
}

void EleveApiController::setError(const QString &message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

// Replaces or extends the two student lists and the model's rows together. They have to keep the
// same order, as applyUpdatedEleve uses a position in m_eleves as a row of the model. The page
// numbers must be up to date before the call, because whether more can be fetched is worked out at
// its end.
void EleveApiController::setLists(QList<Eleve> eleves, bool append)
{
    QList<QVariantMap> rows;
    rows.reserve(eleves.size());
    for (const Eleve &eleve : eleves)
        rows << eleveRowOf(eleve);
    if (append) {
        m_loadedEleves.append(eleves);
        m_eleves.append(eleves);
        m_model->appendRows(std::move(rows));
    } else {
        // The copy comes before the move on the next line, which leaves `eleves` without its
        // content.
        m_loadedEleves = eleves;
        m_eleves = std::move(eleves);
        m_model->replaceRows(std::move(rows));
    }
    m_model->setHasMore(hasMoreData());
    Q_EMIT elevesChanged();
}

void EleveApiController::holdFilterReloads(int ms)
{
    // Holds are counted because they can overlap. With two of them the count is 2; the first timer
    // brings it to 1 and reloads stay suppressed, the second brings it to 0 and lifts the flag. A
    // plain boolean would be cleared by whichever timer ended first.
    ++m_suppressHolds;
    m_suppressFilterReload = true;
    QTimer::singleShot(ms, this, [this]() {
        m_suppressHolds = qMax(0, m_suppressHolds - 1);
        m_suppressFilterReload = m_suppressHolds > 0;
    });
}

// Applies one answer, local or remote, to the paging and the list, and returns whether it was a
// success. A failed answer changes nothing, so the caller can keep the rows shown or try another
// source.
bool EleveApiController::applyResult(const QVariantMap &result)
{
    if (!eleveResultSucceeded(result))
        return false;
    m_fromCache = result.value(QStringLiteral("fromCache")).toBool();
    const QVariantMap pagination = result.value(QStringLiteral("pagination")).toMap();
    if (!pagination.isEmpty()) {
        // Taken before the page values change, so that a filter timer ending just afterwards does
        // not send the list back to page 1.
        holdFilterReloads(kPaginationQuietMs);
        // A value that is missing or unreadable leaves the old one. The others are bounded: a page
        // of 0 becomes 1, a negative total becomes 0, and a page size counts when it is above 0,
        // so the answer may also change the size that was asked for.
        if (const auto page = eleveIntegerOf(pagination.value(QStringLiteral("current_page"))))
            m_currentPage = int(qMax<qint64>(1, *page));
        if (const auto last = eleveIntegerOf(pagination.value(QStringLiteral("last_page"))))
            m_lastPage = int(qMax<qint64>(1, *last));
        if (const auto total = eleveIntegerOf(pagination.value(QStringLiteral("total"))))
            m_totalEleves = qMax<qint64>(0, *total);
        if (const auto size = eleveIntegerOf(pagination.value(QStringLiteral("per_page"))); size && *size > 0)
            m_perPage = int(*size);
    }
    setLists(elevesOfData(result.value(QStringLiteral("data"))));
    return true;
}

// Loads the page described by the current query. A forced load goes back to page 1 and shows the
// device's copy while the server answers; a plain one keeps m_currentPage, which is what
// changePage relies on. One load runs at a time, and failures end in the error message instead of
// an exception.
QCoro::Task<void> EleveApiController::loadEleves(bool forceRefresh, bool replaceList)
{
    Q_UNUSED(replaceList); // every load replaces the page shown
    if (closed())
        co_return;
    // Requests made during a load are merged into one that follows it. Force is sticky: a plain
    // request and a forced one queued together give a single forced reload.
    if (m_isFetching) {
        qDebug().noquote() << QStringLiteral("⚠️ EleveApiController: Chargement déjà en cours, rechargement mis en file");
        m_reloadQueued = true;
        if (forceRefresh)
            m_queuedForceRefresh = true;
        co_return;
    }
    // A family found by phone but without a usable parent id cannot be expressed in the list
    // query, so its children are looked up by phone again.
    if (!m_parentFilterPhone.isEmpty() && !resolvedParentIdForList()) {
        co_await reloadFromParentPhoneFilter(forceRefresh);
        co_return;
    }
    const auto alive = guard();
    m_isFetching = true;
    if (forceRefresh) {
        m_currentPage = 1;
        setLoadingFlags(m_isLoading, true);
    } else {
        setLoadingFlags(true, m_isRefreshing);
    }
    setError(QString());
    // A page appended meanwhile is not to land on this one.
    m_listGeneration.next();
    // Taken after the page was reset. Being a fixed copy, it also keeps the server request
    // unchanged when the local answer below alters the paging members.
    const EleveApiService::ListQuery query = listQuery();
    try {
        // Without remote access the device's data is the whole answer, and a failure there goes
        // straight to the error message.
        if (!source().canUseRemote()) {
            const QVariantMap local = co_await source().localEleves(query);
            if (!alive)
                co_return;
            if (!applyResult(local)) {
                const QString message = eleveResultMessage(local);
                setError(message.isEmpty() ? QStringLiteral("Aucune donnée locale") : message);
            }
        } else {
            // The local copy is read first on a forced load or an empty screen, so there is
            // something to look at. An empty local answer is passed over, which leaves the rows
            // already shown in place.
            if (forceRefresh || m_eleves.isEmpty()) {
                const QVariantMap local = co_await source().localEleves(query);
                if (!alive)
                    co_return;
                if (eleveResultSucceeded(local) && !local.value(QStringLiteral("data")).toList().isEmpty()) {
                    applyResult(local);
                    // Rows are visible now, so the loading state ends, while the refreshing state
                    // goes on until the server has answered.
                    setLoadingFlags(false, m_isRefreshing);
                }
            }
            const QVariantMap server = co_await source().getEleves(query);
            if (!alive)
                co_return;
            if (!applyResult(server)) {
                const QString message = eleveResultMessage(server);
                setError(message.isEmpty() ? QStringLiteral("Erreur lors du chargement") : message);
                const int status = server.value(QStringLiteral("status_code")).toInt();
                if (status == 401 || status == 403) {
                    // The back end refused this user: nothing of the device's
                    // cache (the first page shown meanwhile included) stays.
                    m_fromCache = false;
                    m_totalEleves = 0;
                    setLists({});
                } else if (!m_eleves.isEmpty()) {
                    // Rows on screen are kept after such a failure. When the answer carries a
                    // delay, the notice stays for that many seconds, or for 5 if the value cannot
                    // be read as a whole number.
                    if (server.contains(QStringLiteral("retry_after"))) {
                        const int seconds = int(eleveIntegerOf(server.value(QStringLiteral("retry_after"))).value_or(5));
                        ui().notifyFor(QStringLiteral("Veuillez patienter %1 secondes").arg(seconds),
                                       QStringLiteral("Trop de requêtes"), Tone::Warning,
                                       std::chrono::seconds(seconds));
                    }
                } else {
                    // Last resort with an empty screen: the device's copy is tried again, and if
                    // it applies, the server's error is withdrawn.
                    const QVariantMap local = co_await source().localEleves(query);
                    if (!alive)
                        co_return;
                    if (applyResult(local))
                        setError(QString());
                }
            }
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Erreur lors du chargement des élèves: ") + QString::fromUtf8(e.what());
        if (alive)
            setError(QStringLiteral("Erreur lors du chargement des élèves"));
    }
    if (!alive)
        co_return;
    setLoadingFlags(false, false);
    // Lowered before the queue is looked at, otherwise the reload started below would find a load
    // in progress and only queue itself again.
    m_isFetching = false;
    if (m_reloadQueued) {
        const bool queuedForce = m_queuedForceRefresh;
        // The queue is emptied before the new load starts, so requests arriving during that load
        // are noted afresh. The new load is not awaited.
        m_reloadQueued = false;
        m_queuedForceRefresh = false;
        if (!closed())
            loadEleves(queuedForce);
    }
}

// Fetches the page after the current one and appends it; the model calls this through
// setFetchMore. It gives way to any other load and stops at the last page. A failure is logged
// without an error message, and the page number goes back: from page 2 it asks for 3, and returns
// to 2 if nothing was added.
QCoro::Task<void> EleveApiController::loadMoreEleves()
{
    if (closed() || m_isLoadingMore || m_isLoading || m_isFetching || m_currentPage >= m_lastPage)
        co_return;
    const auto alive = guard();
    m_isLoadingMore = true;
    Q_EMIT loadingChanged();
    // Raised before the query is taken, since listQuery reads the page from this member.
    ++m_currentPage;
    // Marks this request. A full load draws a new number as well, so an answer that comes back
    // after one began is recognised as stale.
    const quint64 generation = m_listGeneration.next();
    const EleveApiService::ListQuery query = listQuery();
    bool appended = false;
    try {
        const QVariantMap result = co_await source().getEleves(query);
        if (!alive)
            co_return;
        // A stale answer is dropped: its rows belong to the former filters or order and would be
        // mixed with the new list.
        if (eleveResultSucceeded(result) && m_listGeneration.isCurrent(generation)) {
            const QVariantMap pagination = result.value(QStringLiteral("pagination")).toMap();
            if (const auto page = eleveIntegerOf(pagination.value(QStringLiteral("current_page"))))
                m_currentPage = int(qMax<qint64>(1, *page));
            if (const auto last = eleveIntegerOf(pagination.value(QStringLiteral("last_page"))))
                m_lastPage = int(qMax<qint64>(1, *last));
            if (const auto total = eleveIntegerOf(pagination.value(QStringLiteral("total"))))
                m_totalEleves = qMax<qint64>(0, *total);
            // Comes after the paging values, because setLists works out from them whether another
            // page remains.
            setLists(elevesOfData(result.value(QStringLiteral("data"))), true);
            appended = true;
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Erreur lors du chargement de plus d'élèves: ") + QString::fromUtf8(e.what());
    }
    if (!alive)
        co_return;
    // A reload that started meanwhile set its own page.
    if (!appended && m_listGeneration.isCurrent(generation))
        m_currentPage = qMax(1, m_currentPage - 1);
    m_isLoadingMore = false;
    Q_EMIT loadingChanged();
}

// Counts the enrolled and the not enrolled students under the other active filters. A request made
// during a count sets a flag, and the loop then counts once more with the filters of that moment,
// however many requests came in.
QCoro::Task<void> EleveApiController::loadEleveStats()
{
    if (closed())
        co_return;
    if (m_isLoadingStats) {
        // Counted again after the running one, with the filters then.
        m_statsQueued = true;
        co_return;
    }
    const auto alive = guard();
    m_isLoadingStats = true;
    do {
        m_statsQueued = false;
        EleveApiService::ListQuery inscrits = listQuery();
        // The total in the paging is all that is read, so one row per request is enough.
        inscrits.page = 1;
        inscrits.pageSize = 1;
        inscrits.filtre = QStringLiteral("inscrits");
        EleveApiService::ListQuery nonInscrits = inscrits;
        nonInscrits.filtre = QStringLiteral("non_inscrits");
        try {
            // Both requests are started before either is awaited, so they overlap.
            QCoro::Task<QVariantMap> first = source().getEleves(inscrits);
            QCoro::Task<QVariantMap> second = source().getEleves(nonInscrits);
            const QVariantMap a = co_await first;
            const QVariantMap b = co_await second;
            if (!alive)
                co_return;
            bool changed = false;
            // A count that failed keeps its earlier figure, and one signal covers both changes. If
            // the first answers 120 and the second fails, the first figure alone is updated.
            if (const auto n = eleveStatsTotalOf(a); n && *n != m_totalInscrits) {
                m_totalInscrits = *n;
                changed = true;
            }
            if (const auto n = eleveStatsTotalOf(b); n && *n != m_totalNonInscrits) {
                m_totalNonInscrits = *n;
                changed = true;
            }
            if (changed)
                Q_EMIT statsChanged();
        } catch (const std::exception &e) {
            // The failure is logged and the loop condition still runs, so a queued count gets its
            // turn.
            qDebug().noquote() << QStringLiteral("Erreur lors du chargement des stats élèves: ") + QString::fromUtf8(e.what());
            if (!alive)
                co_return;
        }
    } while (m_statsQueued && !closed());
    m_isLoadingStats = false;
}

QCoro::Task<void> EleveApiController::loadFormData()
{
    const auto alive = guard();
    try {
        const QVariantMap result = co_await source().getFormData();
        if (!alive)
            co_return;
        const QVariant data = result.value(QStringLiteral("data"));
        // An unusable answer leaves the earlier choices in place, so the filter menus do not go
        // blank after a failed request.
        if (!eleveResultSucceeded(result) || data.typeId() != QMetaType::QVariantMap)
            co_return;
        const QVariantMap map = data.toMap();
        m_formData = map;
        // A list is replaced when the answer contains its key; a missing key keeps the old list,
        // while a present but empty one clears it. Inactive classes are removed at this point.
        if (map.contains(QStringLiteral("classes")))
            m_classes = ClasseActiveFilter::onlyActiveMaps(map.value(QStringLiteral("classes")).toList());
        if (map.contains(QStringLiteral("groupes"))) {
            m_groupes.clear();
            for (const QVariant &g : map.value(QStringLiteral("groupes")).toList())
                if (g.canConvert<QVariantMap>())
                    m_groupes << g.toMap();
        }
        Q_EMIT formDataChanged();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Erreur lors du chargement des données du formulaire: ")
                                  + QString::fromUtf8(e.what());
    }
}

// ---- Parent phone ----

QCoro::Task<QVariantMap> EleveApiController::fetchParentElevesByPhone(QString phone)
{
    // The enrolment service does the lookup when it is registered, otherwise the device's data is
    // searched. Callers read the same "success", "message" and "data" keys in both cases.
    QVariantMap result;
    if (EleveInscriptionPort *port = inscriptions())
        result = co_await port->searchParentElevesByPhone(phone);
    else
        result = co_await source().searchParentElevesByPhoneLocal(phone);
    co_return result;
}

void EleveApiController::assignParentElevesSearchResults(QList<Eleve> eleves)
{
    // A parent's session never shows another family's children, whatever
    // the lookup answered.
    if (const JwtApiService *session = service<JwtApiService>(); session && session->isParentRole()) {
        // If the session's parent id is unknown, no student passes the test and the list stays
        // empty. Students without a parent key are left out too.
        const auto own = session->scopedParentUserId();
        QList<Eleve> mine;
        for (const Eleve &eleve : eleves) {
            const auto key = parentKeyOf(eleve);
            if (own && key && *key == QString::number(*own))
                mine << eleve;
        }
        eleves = std::move(mine);
    }
    // The lookup gives the whole family at once, so it is presented as one full page: 3 children
    // give a total of 3 on page 1 of 1, and the model is told that nothing more can be fetched.
    // These values have to be set before setLists.
    m_totalEleves = eleves.size();
    m_currentPage = 1;
    m_lastPage = 1;
    m_fromCache = false;
    setLists(std::move(eleves));
    setError(QString());
}

// Does the work of loadEleves for a filter that has a phone but no parent id. It raises the same
// fetching flag, so other loads wait, and draws a new generation, so a page being appended is
// dropped. A forced call empties the list before the lookup.
QCoro::Task<void> EleveApiController::reloadFromParentPhoneFilter(bool force)
{
    const auto alive = guard();
    m_isFetching = true;
    if (force) {
        m_currentPage = 1;
        setLists({});
        setLoadingFlags(m_isLoading, true);
    } else {
        setLoadingFlags(true, m_isRefreshing);
    }
    setError(QString());
    m_listGeneration.next();
    try {
        const QVariantMap result = co_await fetchParentElevesByPhone(m_parentFilterPhone);
        if (!alive)
            co_return;
        const QVariant data = result.value(QStringLiteral("data"));
        // A success without data means no parent was found and is reported like a failure, with
        // the service's message when there is one.
        if (eleveResultSucceeded(result) && data.isValid() && !data.isNull()) {
            assignParentElevesSearchResults(elevesOfData(data.toMap().value(QStringLiteral("eleves"))));
        } else {
            const QString message = eleveResultMessage(result);
            setError(message.isEmpty() ? eleveText("eleve_view_filter_parent_not_found") : message);
        }
    } catch (const std::exception &e) {
        if (alive)
            setError(QString::fromUtf8(e.what()));
    }
    if (!alive)
        co_return;
    m_isFetching = false;
    setLoadingFlags(false, false);
}

// Keeps the digits 0 to 9, then the last nine when there are ten or more, which removes a leading
// prefix: "+123 456 789 012" gives 456789012. Nine digits or fewer are returned as they are, and a
// text without digits gives an empty string.
QString EleveApiController::normalizeParentPhoneForSearch(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    if (digits.size() >= 10)
        return digits.right(9);
    return digits;
}

std::optional<QString> EleveApiController::validateParentPhoneInput()
{
    const QString typed = m_parentPhoneController->text().trimmed();
    const QString phone = normalizeParentPhoneForSearch(typed);
    // At least eight digits are needed: "12 34" leaves four and is refused with a notice. The
    // callers therefore just return when they get no value.
    if (typed.isEmpty() || phone.size() < 8) {
        ui().notify(eleveText("eleve_view_filter_parent_phone_required"), eleveText("common_warning"), Tone::Warning);
        return std::nullopt;
    }
    return phone;
}

void EleveApiController::setParentFilterFromSearchData(const QString &phone, const QVariantMap &parent)
{
    const auto id = eleveIntegerOf(parent.value(QStringLiteral("parentId")));
    // An id below 1 counts as none. The filter then rests on the phone alone, which loadEleves
    // handles with a lookup in place of the list query.
    m_parentFilterId = (id && *id >= 1) ? id : std::nullopt;
    m_parentFilterPhone = phone;
    // The trim removes the joining space when one of the two names is missing. With neither, the
    // parent's telephone is used as the name, and failing that the number searched for, so the
    // filter has something to show.
    QString name = (parent.value(QStringLiteral("prenom")).toString() + QLatin1Char(' ')
                    + parent.value(QStringLiteral("nom")).toString())
                       .trimmed();
    if (name.isEmpty()) {
        const QString telephone = parent.value(QStringLiteral("telephone")).toString().trimmed();
        name = telephone.isEmpty() ? phone : telephone;
    }
    m_parentFilterName = name;
    Q_EMIT parentFilterChanged();
}

void EleveApiController::clearParentFilterState()
{
    // For a parent's session the id is put back at once: their own filter is not one they can
    // clear.
    m_parentFilterId = std::nullopt;
    if (const JwtApiService *session = service<JwtApiService>(); session && session->isParentRole())
        m_parentFilterId = session->scopedParentUserId();
    m_parentFilterName.clear();
    m_parentFilterPhone.clear();
    m_parentPhoneController->clear();
    Q_EMIT parentFilterChanged();
}

QCoro::Task<void> EleveApiController::searchParentAndApplyListFilter()
{
    // While students are being picked for re-enrolment, the same search also selects the children
    // found, which the other method does.
    if (m_isReinscriptionSelectionMode) {
        co_await searchParentForReinscriptionMultiple();
        co_return;
    }
    // A parent's list is their own children: there is nobody else to look up.
    if (!showsParentFilterSection())
        co_return;
    const auto phone = validateParentPhoneInput();
    if (!phone)
        co_return;
    const auto alive = guard();
    // From here on the flag has to be lowered on every path that continues to the end, so the
    // failures below fall through instead of returning.
    m_isSearchingParent = true;
    Q_EMIT parentFilterChanged();
    try {
        const QVariantMap result = co_await fetchParentElevesByPhone(*phone);
        if (!alive)
            co_return;
        const QVariant data = result.value(QStringLiteral("data"));
        if (!eleveResultSucceeded(result) || !data.isValid() || data.isNull()) {
            // A failed lookup removes the previous parent filter and empties the list, so that the
            // former family does not stay under a number that gave nothing.
            clearParentFilterState();
            m_totalEleves = 0;
            setLists({});
            const QString message = eleveResultMessage(result);
            ui().notify(message.isEmpty() ? eleveText("eleve_view_filter_parent_not_found") : message,
                        eleveText("common_warning"), Tone::Warning);
        } else {
            const QVariantMap map = data.toMap();
            const QList<Eleve> found = elevesOfData(map.value(QStringLiteral("eleves")));
            setParentFilterFromSearchData(*phone, map.value(QStringLiteral("parent")).toMap());
            // Without a parent id the children found are shown directly. With one, the list is
            // reloaded from page 1 through the normal query, which then carries the id together
            // with the other filters.
            if (!m_parentFilterId) {
                assignParentElevesSearchResults(found);
            } else {
                m_currentPage = 1;
                co_await loadEleves(true);
                if (!alive)
                    co_return;
            }
            // The wording depends on the children the lookup found, not on the rows now listed,
            // which other filters may have reduced.
            const QMap<QString, QString> params{{QStringLiteral("name"), m_parentFilterName}};
            if (!found.isEmpty())
                ui().notifyFor(eleveTextWith("eleve_view_filter_parent_applied", params), eleveText("common_success"),
                               Tone::Success, std::chrono::seconds(2));
            else
                ui().notifyFor(eleveTextWith("reinscription_multiple_parent_search_no_students", params),
                               eleveText("common_warning"), Tone::Warning, std::chrono::seconds(4));
        }
    } catch (const std::exception &e) {
        if (alive)
            ui().notify(QString::fromUtf8(e.what()), eleveText("common_error"), Tone::Error);
    }
    if (!alive)
        co_return;
    m_isSearchingParent = false;
    Q_EMIT parentFilterChanged();
}

// Searches a parent by phone and preselects the children who can be re-enrolled. Unlike the plain
// search it shows the lookup's own answer even when the parent has an id, so the selection is made
// over the whole family and not over one page of a filtered list.
QCoro::Task<void> EleveApiController::searchParentForReinscriptionMultiple()
{
    if (!showsParentFilterSection())
        co_return;
    const auto phone = validateParentPhoneInput();
    if (!phone)
        co_return;
    const auto alive = guard();
    m_isSearchingParent = true;
    Q_EMIT parentFilterChanged();
    try {
        const QVariantMap result = co_await fetchParentElevesByPhone(*phone);
        if (!alive)
            co_return;
        const QVariant data = result.value(QStringLiteral("data"));
        if (!eleveResultSucceeded(result) || !data.isValid() || data.isNull()) {
            clearParentFilterState();
            m_totalEleves = 0;
            setLists({});
            const QString message = eleveResultMessage(result);
            ui().notify(message.isEmpty() ? eleveText("eleve_view_filter_parent_not_found") : message,
                        eleveText("common_warning"), Tone::Warning);
        } else {
            const QVariantMap map = data.toMap();
            const QList<Eleve> found = elevesOfData(map.value(QStringLiteral("eleves")));
            setParentFilterFromSearchData(*phone, map.value(QStringLiteral("parent")).toMap());
            assignParentElevesSearchResults(found);
            // The mode may have been left while the lookup ran. It is taken up again before the
            // selection, and the card selection is closed along with it.
            if (!m_isReinscriptionSelectionMode) {
                m_isReinscriptionSelectionMode = true;
                m_isCarteSelectionMode = false;
                m_selectedCarteIds.clear();
                Q_EMIT carteSelectionChanged();
            }
            // Works on the rows just placed in the list, so it has to follow
            // assignParentElevesSearchResults. Of three children with one already enrolled, two
            // end up selected if the user may re-enrol, and the notice says 2.
            selectAllFilteredReinscriptionEligible();
            const int selected = int(m_selectedReinscriptionIds.size());
            QMap<QString, QString> params{{QStringLiteral("name"), m_parentFilterName}};
            if (m_eleves.isEmpty()) {
                ui().notifyFor(eleveTextWith("reinscription_multiple_parent_search_no_students", params),
                               eleveText("common_warning"), Tone::Warning, std::chrono::seconds(4));
            } else if (selected > 0) {
                params.insert(QStringLiteral("count"), QString::number(selected));
                ui().notifyFor(eleveTextWith("reinscription_multiple_parent_search_applied", params),
                               eleveText("common_success"), Tone::Success, std::chrono::seconds(3));
            } else {
                // Here the count is the number of children found, to say that they exist but that
                // none can be re-enrolled.
                params.insert(QStringLiteral("count"), QString::number(m_eleves.size()));
                ui().notifyFor(eleveTextWith("reinscription_multiple_parent_search_no_eligible", params),
                               eleveText("common_warning"), Tone::Warning, std::chrono::seconds(4));
            }
        }
    } catch (const std::exception &e) {
        if (alive)
            ui().notify(QString::fromUtf8(e.what()), eleveText("common_error"), Tone::Error);
    }
    if (!alive)
        co_return;
    m_isSearchingParent = false;
    Q_EMIT parentFilterChanged();
}

void EleveApiController::clearParentListFilter(bool clearReinscriptionSelection)
{
    clearParentFilterState();
    // The selected students belong to the family whose filter is going, so in re-enrolment mode
    // the selection is cleared even if the caller did not ask for it.
    if (clearReinscriptionSelection || m_isReinscriptionSelectionMode) {
        m_selectedReinscriptionIds.clear();
        notifyReinscriptionSelectionChanged();
    }
    loadEleves(true);
}

// ---- Paging ----

void EleveApiController::changePage(int page)
{
    // The page is fixed now; the load runs on the next turn of the loop.
    QTimer::singleShot(0, this, [this, page]() {
        if (closed())
            return;
        // A hold without a time limit: it is released kPageChangeQuietMs after the load has
        // finished, however long that takes. Until then a filter timer cannot send the user back
        // to page 1.
        ++m_suppressHolds;
        m_suppressFilterReload = true;
        m_currentPage = page;
        // Announced before the load, so the pager shows the new page at once.
        Q_EMIT elevesChanged();
        // The load must not be forced, as a forced one resets the page to 1.
        QCoro::connect(loadEleves(false, true), this, [this]() {
            QTimer::singleShot(kPageChangeQuietMs, this, [this]() {
                m_suppressHolds = qMax(0, m_suppressHolds - 1);
                m_suppressFilterReload = m_suppressHolds > 0;
            });
        });
    });
}

void EleveApiController::goToPage(int page)
{
    // Pages outside the known range and the page already shown are refused, and so is any request
    // during a load, which would otherwise pile up page changes from quick clicks.
    if (page < 1 || page > m_lastPage || page == m_currentPage || m_isLoading || m_isFetching)
        return;
    changePage(page);
}

void EleveApiController::loadNextPage()
{
    if (m_currentPage >= m_lastPage || m_isLoading || m_isFetching)
        return;
    changePage(m_currentPage + 1);
}

void EleveApiController::loadPreviousPage()
{
    if (m_currentPage <= 1 || m_isLoading || m_isFetching)
        return;
    changePage(m_currentPage - 1);
}

void EleveApiController::setPerPage(int size)
{
    if (size <= 0 || size == m_perPage)
        return;
    m_perPage = size;
    // The same page number would point at other students: page 5 begins at the 41st with 10 per
    // page and at the 201st with 50. The list therefore starts over.
    m_currentPage = 1;
    Q_EMIT elevesChanged();
    loadEleves(true);
}

// ---- Sort, search, filters ----

void EleveApiController::reloadFromListFilters()
{
    // Both timers end here. While a hold stands the call does nothing, so a page change or a fresh
    // answer is not undone by a return to page 1.
    if (m_suppressFilterReload || closed())
        return;
    m_currentPage = 1;
    loadEleves(true);
}

void EleveApiController::filterValueChanged()
{
    // Listeners hear of the change at once, while the reload waits for the timer. Before onInit no
    // load is started, so filters can be set up in advance.
    Q_EMIT filtersChanged();
    if (m_initialized && !closed())
        m_filterTimer.start();
}

void EleveApiController::statsValueChanged()
{
    // Called without a delay; loadEleveStats itself merges the requests made while a count is
    // running.
    if (m_initialized && !closed())
        loadEleveStats();
}

void EleveApiController::setSort(const QString &field, const QString &direction)
{
    // A new order reloads at once, without the timer, and leaves the counts alone because they do
    // not depend on it.
    if (field == m_sortField && direction == m_sortDirection)
        return;
    m_sortField = field;
    m_sortDirection = direction;
    m_currentPage = 1;
    Q_EMIT filtersChanged();
    loadEleves(true);
}

void EleveApiController::searchEleves(const QString &text)
{
    // Comparison is on the trimmed text: typing a space after "ab" changes nothing and starts no
    // search. The counts follow the search too, hence the call at the end.
    const QString trimmed = text.trimmed();
    if (trimmed == m_searchQuery)
        return;
    m_searchQuery = trimmed;
    Q_EMIT filtersChanged();
    if (m_initialized && !closed())
        m_searchTimer.start();
    statsValueChanged();
}

void EleveApiController::clearSearch()
{
    // Clearing the field may already run searchEleves through its textChanged signal. The direct
    // call then finds nothing to change, but it is needed when the field is empty and the query is
    // not.
    if (!m_searchController->text().isEmpty())
        m_searchController->clear();
    searchEleves(QString());
}

// The counts are not asked for again, unlike with the other filters: loadEleveStats puts its own
// value in place of this one.
void EleveApiController::setFiltre(const QString &value)
{
    if (value == m_filtre)
        return;
    m_filtre = value;
    filterValueChanged();
}

void EleveApiController::filterByCycle(const std::optional<QString> &cycle)
{
    // An empty cycle is the same as none, so the later comparisons see one form of "no cycle".
    const std::optional<QString> value = (cycle && !cycle->isEmpty()) ? cycle : std::nullopt;
    const bool cycleChanged = value != m_selectedCycle;
    // Assigned before the class is checked, because filteredClassesForCycle reads this member.
    m_selectedCycle = value;
    bool keepClasse = false;
    // The chosen class survives if it belongs to the new cycle. If the cycle is removed the class
    // goes as well, since the class choices exist within a cycle. When cycle and class both
    // change, a single reload follows.
    if (value && m_selectedClasseId) {
        for (const QVariantMap &classe : filteredClassesForCycle())
            if (eleveIntegerOf(classe.value(QStringLiteral("id"))) == m_selectedClasseId)
                keepClasse = true;
    } else if (value) {
        keepClasse = true;
    }
    const bool classeChanged = !keepClasse && m_selectedClasseId.has_value();
    if (classeChanged)
        m_selectedClasseId.reset();
    if (!cycleChanged && !classeChanged)
        return;
    filterValueChanged();
    statsValueChanged();
}

void EleveApiController::filterByClasse(std::optional<qint64> id)
{
    if (id == m_selectedClasseId)
        return;
    m_selectedClasseId = id;
    filterValueChanged();
    statsValueChanged();
}

void EleveApiController::filterByGroupe(std::optional<qint64> id)
{
    if (id == m_selectedGroupeId)
        return;
    m_selectedGroupeId = id;
    filterValueChanged();
    statsValueChanged();
}

void EleveApiController::setHasPhotoOnly(bool on)
{
    if (on == m_hasPhotoOnly)
        return;
    m_hasPhotoOnly = on;
    filterValueChanged();
    statsValueChanged();
}

void EleveApiController::setIncompleteOnly(bool on)
{
    if (on == m_incompleteOnly)
        return;
    m_incompleteOnly = on;
    filterValueChanged();
    statsValueChanged();
}

void EleveApiController::setShowFilterBar(bool shown)
{
    if (shown == m_showFilterBar)
        return;
    m_showFilterBar = shown;
    Q_EMIT filterBarChanged();
}

QList<QVariantMap> EleveApiController::filteredClassesForCycle() const
{
    QList<QVariantMap> classes;
    // Without a cycle there are no classes to offer, so the class filter depends on a cycle having
    // been chosen first.
    if (!m_selectedCycle || m_selectedCycle->isEmpty())
        return classes;
    // Both sides go through the same normalisation before they are compared, so the comparison
    // does not depend on how each one wrote the cycle.
    const QString wanted = normalizePedagogicalCycle(m_selectedCycle);
    for (const QVariantMap &classe : m_classes) {
        if (!ClasseActiveFilter::isActiveMap(classe))
            continue;
        const QVariant cycle = classe.value(QStringLiteral("cycle"));
        const std::optional<QString> text = cycle.isNull() ? std::nullopt : std::optional<QString>(cycle.toString());
        if (normalizePedagogicalCycle(text) == wanted)
            classes << classe;
    }
    return classes;
}

void EleveApiController::resetFilters()
{
    // The parent filter has no worker: alone, its reset would leave the
    // list filtered by a parent no chip shows any more.
    const bool parentFiltered = m_parentFilterId || !m_parentFilterPhone.isEmpty();
    // Has to be worked out before the resets below. The parent filter counts as 1: with a parent
    // alone the count is 1 and no other filter is active, so the reload is started here; with a
    // search as well it is 2, and the timers started by the setters do it.
    const bool othersActive = activeFiltersCount() > (parentFiltered ? 1 : 0);
    clearSearch();
    setFiltre(QString());
    filterByCycle(std::nullopt);
    filterByClasse(std::nullopt);
    filterByGroupe(std::nullopt);
    setHasPhotoOnly(false);
    setIncompleteOnly(false);
    clearParentFilterState();
    if (parentFiltered && !othersActive && m_initialized && !closed())
        loadEleves(true);
}

int EleveApiController::activeFiltersCount() const
{
    // A parent's id and phone are two marks of the same filter and add 1 together, not 2.
    // resetFilters depends on this when it subtracts the parent filter.
    int count = 0;
    count += m_searchQuery.isEmpty() ? 0 : 1;
    count += m_filtre.isEmpty() ? 0 : 1;
    count += m_selectedCycle ? 1 : 0;
    count += m_selectedClasseId ? 1 : 0;
    count += m_selectedGroupeId ? 1 : 0;
    count += m_hasPhotoOnly ? 1 : 0;
    count += m_incompleteOnly ? 1 : 0;
    count += (m_parentFilterId || !m_parentFilterPhone.isEmpty()) ? 1 : 0;
    return count;
}

bool EleveApiController::hasActiveParentFilter() const
{
    return m_parentFilterId || !m_parentFilterPhone.isEmpty() || !m_parentFilterName.trimmed().isEmpty();
}

// ---- View ----

void EleveApiController::toggleViewMode()
{
    m_isTableView = !m_isTableView;
    Q_EMIT viewModeChanged();
}

void EleveApiController::updateHeaderHeight(double height)
{
    // Heights are kept between 70 and 180: 40 becomes 70 and 200 becomes 180. The comparison uses
    // the bounded value, so growing from 200 to 220 sends no signal.
    const double clamped = qBound(70.0, height, 180.0);
    if (clamped == m_headerHeight)
        return;
    m_headerHeight = clamped;
    Q_EMIT headerHeightChanged();
}

// ---- Guards ----

bool EleveApiController::ensureAfficherEleve()
{
    // The refusal notice is shown here, so a caller that gets false has nothing left to do but
    // return. The two checks that follow work the same way.
    if (canAfficherEleve())
        return true;
    WriteNotices::noPermission(ui());
    return false;
}

bool EleveApiController::ensureModifierEleve()
{
    if (canModifierEleve())
        return true;
    WriteNotices::noPermission(ui());
    return false;
}

bool EleveApiController::ensureReinscrireEleve()
{
    if (canReinscrireEleve())
        return true;
    WriteNotices::noPermission(ui());
    return false;
}

// Puts an edited student in place of the old one without a reload, so page and scroll context need
// no new request. A student without an id is ignored, and one not on the loaded pages changes no
// row, though the signal is still sent.
void EleveApiController::applyUpdatedEleve(const Eleve &eleve)
{
    if (!eleve.id || eleve.id->isEmpty())
        return;
    // Replaces the first entry with the same id and returns its position, or -1 when there is
    // none.
    const auto replaceIn = [&eleve](QList<Eleve> &list) {
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i).id == eleve.id) {
                list[i] = eleve;
                return i;
            }
        return -1;
    };
    replaceIn(m_loadedEleves);
    // The position in m_eleves serves as the row of the model, which holds as long as setLists
    // fills both in the same order.
    const int row = replaceIn(m_eleves);
    if (row >= 0) {
        QList<QVariantMap> rows = m_model->rows();
        rows[row] = eleveRowOf(eleve);
        m_model->replaceRows(std::move(rows));
    }
    Q_EMIT elevesChanged();
}

// ---- Exports and cards ----

void EleveApiController::setProgress(bool &flag, bool value)
{
    // The flag is one of the progress members, passed by reference, so one method and one signal
    // serve them all. An unchanged value sends nothing.
    if (flag == value)
        return;
    flag = value;
    Q_EMIT progressChanged();
}

QString EleveApiController::exportFileName(const QString &extension, qint64 epochMs)
{
    // The time in milliseconds sets successive exports apart: for pdf and 1700000000000 the name
    // is "liste_eleves_1700000000000.pdf".
    return QStringLiteral("liste_eleves_%1.%2").arg(epochMs).arg(extension);
}

QString EleveApiController::cartesSheetFileName(qint64 epochMs)
{
    return QStringLiteral("cartes_scolaires_%1.pdf").arg(epochMs);
}

QString EleveApiController::carteFileName(const Eleve &eleve)
{
    const QString prefix = eleve.isGarderieOrMaternelleCarte() ? QStringLiteral("carte_retrait")
                                                               : QStringLiteral("carte_scolaire");
    QString matricule = eleve.matricule.value_or(QString());
    if (matricule.isEmpty())
        matricule = QStringLiteral("eleve");
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]+"));
    // A run of characters outside letters, digits, "_" and "-" becomes one underscore: "A/12  b"
    // gives "A_12_b", so the file is "carte_scolaire_A_12_b.png". A missing number is replaced by
    // "eleve".
    matricule.replace(unsafe, QStringLiteral("_"));
    return prefix + QLatin1Char('_') + matricule + QStringLiteral(".png");
}

QCoro::Task<void> EleveApiController::exportListToPdf()
{
    co_await exportList(true);
}

QCoro::Task<void> EleveApiController::exportListToExcel()
{
    co_await exportList(false);
}

// Does both exports; `pdf` picks the flag, the texts, the extension and the request. The filters
// go to the source as they stand when the export starts, so a change made during the download does
// not affect the file.
QCoro::Task<void> EleveApiController::exportList(bool pdf)
{
    if (!canAfficherEleve()) {
        WriteNotices::noPermission(ui());
        co_return;
    }
    // One export at a time, whichever the format: a running PDF also holds back the Excel one.
    if (m_isExportingPdf || m_isExportingExcel)
        co_return;
    const auto alive = guard();
    // A reference to a member of this object, which is why the guard has to be tested before the
    // flag is lowered at the end.
    bool &flag = pdf ? m_isExportingPdf : m_isExportingExcel;
    setProgress(flag, true);
    const QString title = eleveText(pdf ? "eleve_view_export_pdf" : "eleve_view_export_excel");
    const char *errorKey = pdf ? "eleve_view_export_pdf_error" : "eleve_view_export_excel_error";
    const char *successKey = pdf ? "eleve_view_export_pdf_success" : "eleve_view_export_excel_success";
    const QString extension = pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx");
    // The whole filtered list, as sorted on screen.
    const EleveApiService::ListQuery filters = listQuery();
    try {
        QVariantMap result;
        if (pdf)
            result = co_await source().downloadElevesPdfExport(filters);
        else
            result = co_await source().downloadElevesExcelExport(filters);
        if (!alive)
            co_return;
        const QByteArray bytes = result.value(QStringLiteral("data")).toByteArray();
        // A success without any bytes is treated as a failure, so no empty file is written.
        if (eleveResultSucceeded(result) && !bytes.isEmpty()) {
            const QString fileName = exportFileName(extension, eleveNowMs());
            const bool saved = co_await FileSaver::saveBytesDirectly(bytes, fileName, false);
            if (!alive)
                co_return;
            if (saved)
                ui().notifyFor(eleveText(successKey), title, Tone::Success, std::chrono::seconds(3));
            else
                ui().notifyFor(eleveText(errorKey), title, Tone::Error, std::chrono::seconds(3));
        } else {
            const QString message = eleveResultMessage(result);
            ui().notify(message.isEmpty() ? eleveText(errorKey) : message, title, Tone::Error);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QString::fromLatin1(pdf ? "exportListToPdf: " : "exportListToExcel: ")
                                  + QString::fromUtf8(e.what());
        if (alive)
            ui().notify(eleveText(errorKey), title, Tone::Error);
    }
    if (!alive)
        co_return;
    setProgress(flag, false);
}

QCoro::Task<void> EleveApiController::downloadCarteForEleve(Eleve eleve)
{
    if (!canAfficherEleve()) {
        WriteNotices::noPermission(ui());
        co_return;
    }
    // This key identifies the row in m_downloadingCarteIds; a student with no id, uuid or number
    // could not be tracked and is left out.
    const QString key = rowKeyOf(eleve);
    if (key.isEmpty())
        co_return;
    const QString errorTitle = eleveText("eleve_view_carte_error");
    if (!eleve.hasPhotoForCarte()) {
        ui().notify(eleveText("eleve_view_carte_no_photo"), errorTitle, Tone::Warning);
        co_return;
    }
    // The card is requested by enrolment, not by student, so without an enrolment there is nothing
    // to ask for.
    const auto inscriptionId = eleve.primaryInscriptionId();
    if (!inscriptionId) {
        ui().notify(eleveText("eleve_view_carte_no_inscription"), errorTitle, Tone::Warning);
        co_return;
    }
    // The check is per student: a second click on the same row is ignored, while cards of other
    // students can be fetched at the same time.
    if (m_downloadingCarteIds.contains(key))
        co_return;
    EleveInscriptionPort *port = inscriptions();
    if (!port)
        co_return;
    const auto alive = guard();
    m_downloadingCarteIds << key;
    Q_EMIT progressChanged();
    try {
        QVariantMap result;
        // The same test picks the kind of card here and the file's prefix in carteFileName, so the
        // two have to change together.
        if (eleve.isGarderieOrMaternelleCarte())
            result = co_await port->downloadCarteRetrait(*inscriptionId);
        else
            result = co_await port->downloadCarteScolaire(*inscriptionId);
        if (!alive)
            co_return;
        const QByteArray bytes = result.value(QStringLiteral("data")).toByteArray();
        if (!eleveResultSucceeded(result) || bytes.isEmpty()) {
            const QString message = eleveResultMessage(result);
            ui().notify(message.isEmpty() ? errorTitle : message, errorTitle, Tone::Error);
        } else {
            const QString fileName = carteFileName(eleve);
            const bool saved = co_await FileSaver::saveBytesDirectly(bytes, fileName, false);
            if (!alive)
                co_return;
            if (saved) {
                // No share sheet here: the path goes to the clipboard.
                copyElevePathToClipboard(eleveSavedPath(fileName));
                ui().notifyFor(eleveText("eleve_view_carte_share_fallback"), eleveText("eleve_view_carte_ready"),
                               Tone::Warning, std::chrono::seconds(5));
            } else {
                ui().notify(errorTitle, errorTitle, Tone::Error);
            }
        }
    } catch (const std::exception &e) {
        if (alive)
            ui().notify(QString::fromUtf8(e.what()), errorTitle, Tone::Error);
    }
    if (!alive)
        co_return;
    // Reached after success and failure alike, so the row can be tried again.
    m_downloadingCarteIds.removeAll(key);
    Q_EMIT progressChanged();
}

QCoro::Task<void> EleveApiController::downloadFilteredCartesA4Batch()
{
    if (!canAfficherEleve()) {
        WriteNotices::noPermission(ui());
        co_return;
    }
    // Taken from the rows loaded so far, not from the server's whole filtered list: with 25 of 200
    // students loaded, the sheet covers at most those 25.
    QList<Eleve> withPhoto;
    for (const Eleve &eleve : m_eleves)
        if (eleve.hasPhotoForCarte())
            withPhoto << eleve;
    if (withPhoto.isEmpty()) {
        ui().notify(eleveText("eleve_view_carte_filters_none"), eleveText("eleve_view_carte_error"), Tone::Warning);
        co_return;
    }
    co_await downloadCartesA4ForEleves(withPhoto);
}

QCoro::Task<void> EleveApiController::downloadSelectedCartesA4Batch()
{
    if (!canAfficherEleve()) {
        WriteNotices::noPermission(ui());
        co_return;
    }
    // Selected keys that are no longer among the loaded rows drop out here, and the photo is
    // checked again because the row may have changed since it was picked.
    QList<Eleve> selected;
    for (const Eleve &eleve : m_eleves)
        if (isCarteRowSelected(eleve) && eleve.hasPhotoForCarte())
            selected << eleve;
    if (selected.isEmpty()) {
        ui().notify(eleveText("eleve_view_carte_batch_none"), eleveText("eleve_view_carte_error"), Tone::Warning);
        co_return;
    }
    co_await downloadCartesA4ForEleves(selected);
}

QCoro::Task<void> EleveApiController::downloadCartesA4ForEleves(QList<Eleve> eleves)
{
    if (eleves.isEmpty() || m_isDownloadingCartesA4)
        co_return;
    const auto alive = guard();
    setProgress(m_isDownloadingCartesA4, true);
    const QString errorTitle = eleveText("eleve_view_carte_error");
    QList<qint64> ids;
    for (const Eleve &eleve : eleves) {
        bool ok = false;
        // The sheet is requested by numeric id: "17" is kept, while an empty text, "0" or "a1" is
        // dropped without a notice. If none is left, the batch is reported as failed and no
        // request is made.
        const qint64 id = eleve.id.value_or(QString()).trimmed().toLongLong(&ok);
        if (ok && id > 0)
            ids << id;
    }
    EleveInscriptionPort *port = inscriptions();
    if (ids.isEmpty() || !port) {
        ui().notify(eleveText("eleve_view_carte_batch_all_failed"), errorTitle, Tone::Error);
    } else {
        try {
            const QVariantMap result = co_await port->downloadCartesScolairesPlanchePdf(ids);
            if (!alive)
                co_return;
            const QByteArray bytes = result.value(QStringLiteral("data")).toByteArray();
            if (!eleveResultSucceeded(result) || bytes.isEmpty()) {
                qDebug().noquote() << QStringLiteral("⚠️ EleveApiController: planche de cartes refusée - ")
                                          + eleveResultMessage(result);
                const QString message = eleveResultMessage(result);
                ui().notify(message.isEmpty() ? eleveText("eleve_view_carte_batch_all_failed") : message, errorTitle,
                            Tone::Error);
            } else {
                const QString fileName = cartesSheetFileName(eleveNowMs());
                const bool saved = co_await FileSaver::saveBytesDirectly(bytes, fileName, false);
                if (!alive)
                    co_return;
                if (saved) {
                    copyElevePathToClipboard(eleveSavedPath(fileName));
                    ui().notifyFor(eleveText("eleve_view_carte_share_fallback"), eleveText("eleve_view_carte_ready"),
                                   Tone::Warning, std::chrono::seconds(5));
                } else {
                    ui().notify(eleveText("eleve_view_carte_batch_all_failed"), errorTitle, Tone::Error);
                }
            }
        } catch (const std::exception &e) {
            if (alive)
                ui().notify(QString::fromUtf8(e.what()), errorTitle, Tone::Error);
        }
    }
    if (!alive)
        co_return;
    // Both the early failure and the request path end here, so the button is freed in each case.
    setProgress(m_isDownloadingCartesA4, false);
}

// ---- Import ----

void EleveApiController::clearPendingImportFile()
{
    m_pendingImportFileName.clear();
    m_pendingImportFilePath.clear();
}

QCoro::Task<void> EleveApiController::downloadElevesImportTemplate()
{
    if (!canCreerEleve()) {
        WriteNotices::noPermission(ui());
        co_return;
    }
    if (m_isDownloadingTemplate)
        co_return;
    const auto alive = guard();
    setProgress(m_isDownloadingTemplate, true);
    const QString title = eleveText("eleve_view_import_excel");
    try {
        const QVariantMap result = co_await source().downloadElevesImportTemplate();
        if (!alive)
            co_return;
        // The template's content comes under "bytes", not under "data" as for the exports and
        // cards.
        const QByteArray bytes = result.value(QStringLiteral("bytes")).toByteArray();
        if (eleveResultSucceeded(result) && !bytes.isEmpty()) {
            QString name = result.value(QStringLiteral("filename")).toString();
            if (name.trimmed().isEmpty())
                name = QStringLiteral("modele_eleves.xlsx");
            const std::optional<QString> path = co_await ui().saveFile(name, bytes);
            if (!alive)
                co_return;
            // No path means that nothing was saved; the method then ends without a notice.
            if (path) {
                const QMap<QString, QString> params{{QStringLiteral("name"), QFileInfo(*path).fileName()}};
                ui().notify(eleveTextWith("eleve_view_import_template_saved", params), title, Tone::Success);
            }
        } else {
            const QString message = eleveResultMessage(result);
            ui().notify(message.isEmpty() ? eleveText("eleve_view_import_template_error") : message, title,
                        Tone::Error);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("downloadElevesImportTemplate: ") + QString::fromUtf8(e.what());
        if (alive)
            ui().notify(eleveText("eleve_view_import_template_error"), title, Tone::Error);
    }
    if (!alive)
        co_return;
    setProgress(m_isDownloadingTemplate, false);
}

// First half of the import: the user picks a file, the source previews it, and a dialog shows the
// result. The path and name stay in the two pending members, from which executePendingImport takes
// them once the user confirms.
QCoro::Task<void> EleveApiController::pickFileAndPreviewImport()
{
    if (!canCreerEleve()) {
        WriteNotices::noPermission(ui());
        co_return;
    }
    if (m_isImporting || m_isPreviewingImport)
        co_return;
    const auto alive = guard();
    const QString title = eleveText("eleve_view_import_excel");
    const QStringList filters{QStringLiteral("Excel (*.xlsx *.xls)")};
    const std::optional<QString> picked = co_await ui().pickFile(title, filters);
    // A cancelled choice ends here, before the pending file of an earlier attempt is overwritten.
    if (!alive || !picked || picked->trimmed().isEmpty())
        co_return;
    m_pendingImportFilePath = *picked;
    m_pendingImportFileName = QFileInfo(*picked).fileName();
    if (m_pendingImportFileName.isEmpty())
        m_pendingImportFileName = QStringLiteral("eleves.xlsx");
    setProgress(m_isPreviewingImport, true);
    QVariantMap preview;
    bool previewed = false;
    try {
        preview = co_await source().previewElevesImportExcel(m_pendingImportFilePath, m_pendingImportFileName);
        if (!alive)
            co_return;
        previewed = true;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("pickFileAndPreviewImport: ") + QString::fromUtf8(e.what());
        if (!alive)
            co_return;
    }
    // Lowered before the dialog opens, since the preview is finished and the dialog may stay open
    // for long.
    setProgress(m_isPreviewingImport, false);
    if (!previewed || !eleveResultSucceeded(preview)) {
        // A file that could not be previewed must not remain pending, or a later confirmation
        // could import it.
        clearPendingImportFile();
        const QString message = previewed ? eleveResultMessage(preview) : QString();
        ui().notifyFor(message.isEmpty() ? eleveText("eleve_view_import_preview_error") : message, title,
                       Tone::Error, std::chrono::seconds(5));
        co_return;
    }
    // The dialog confirms through `executePendingImport` and closes with
    // true once the import went through.
    const QVariantMap arguments{{QStringLiteral("preview"), preview},
                                {QStringLiteral("controller"), QVariant::fromValue<QObject *>(this)}};
    co_await ui().openDialog(kImportPreviewDialog, arguments);
}

QCoro::Task<bool> EleveApiController::executePendingImport()
{
    // Without a pending file, or with an import already running, the answer is false and nothing
    // is sent.
    if (m_pendingImportFileName.isEmpty() || m_isImporting)
        co_return false;
    const auto alive = guard();
    setProgress(m_isImporting, true);
    const QString title = eleveText("eleve_view_import_excel");
    bool imported = false;
    try {
        const QVariantMap result = co_await source().importElevesExcel(m_pendingImportFilePath, m_pendingImportFileName);
        if (!alive)
            co_return false;
        QString errorLines;
        const QVariantList errors = result.value(QStringLiteral("errors")).toList();
        if (!errors.isEmpty()) {
            // The notice lists the first five errors, one per line: of 8 reported, 5 are shown.
            // They are added to a success message as well, since the answer can carry errors in
            // both cases.
            QStringList first;
            for (const QVariant &error : errors.mid(0, 5))
                first << error.toString();
            errorLines = QLatin1Char('\n') + first.join(QLatin1Char('\n'));
        }
        const QString message = eleveResultMessage(result);
        if (eleveResultSucceeded(result)) {
            // The list is reloaded before the notice, so the new students are there when the user
            // reads it.
            co_await loadEleves(true);
            if (!alive)
                co_return false;
            ui().notifyFor((message.isEmpty() ? eleveText("eleve_view_import_success") : message) + errorLines, title,
                           Tone::Success, std::chrono::seconds(5));
            // Forgotten after a success, so the same file cannot be imported twice by confirming
            // again. After a failure it is kept and the dialog can try once more.
            clearPendingImportFile();
            imported = true;
        } else {
            ui().notifyFor((message.isEmpty() ? eleveText("eleve_view_import_error") : message) + errorLines, title,
                           Tone::Error, std::chrono::seconds(5));
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("_executePendingImport: ") + QString::fromUtf8(e.what());
        if (!alive)
            co_return false;
        ui().notify(eleveText("eleve_view_import_error"), title, Tone::Error);
    }
    if (!alive)
        co_return false;
    setProgress(m_isImporting, false);
    co_return imported;
}

// ---- One student ----

QCoro::Task<void> EleveApiController::showEleveDetails(Eleve eleve)
{
    if (!ensureAfficherEleve())
        co_return;
    const auto alive = guard();
    const QVariantMap arguments{{QStringLiteral("eleve"), eleve.toMap()}};
    const QVariant result = co_await ui().navigateForResult(kDetailRoute, arguments);
    // The detail page answers true when the list has to be reloaded; any other type, or no answer,
    // leaves it as it is.
    if (!alive || !(result.typeId() == QMetaType::Bool && result.toBool()))
        co_return;
    // The delay runs on a timer owned by this object, and closed() is checked again because the
    // screen may have been left in between.
    QTimer::singleShot(kDetailRefreshDelayMs, this, [this]() {
        if (!closed())
            refreshData();
    });
}

QCoro::Task<void> EleveApiController::showCompleterDossier(Eleve eleve)
{
    if (!ensureModifierEleve())
        co_return;
    const auto alive = guard();
    // Completion mode applies to a student whose file is incomplete, and to any student opened
    // while the list shows incomplete files.
    const bool completionMode = eleve.hasIncompleteDossier() || m_incompleteOnly;
    const QVariantMap arguments{{QStringLiteral("eleve"), eleve.toMap()},
                                {QStringLiteral("completionMode"), completionMode}};
    const QVariant result = co_await ui().openDialog(kDossierDialog, arguments);
    // A map is the saved student; any other result means that there is nothing to apply.
    if (!alive || result.typeId() != QMetaType::QVariantMap)
        co_return;
    const Eleve saved = Eleve::fromMap(result.toMap());
    applyUpdatedEleve(saved);
    // A file that has just become complete no longer belongs in a list of incomplete ones.
    // Replacing the row is not enough then, and the list is loaded again.
    if (m_incompleteOnly && saved.dossierComplet.value_or(false))
        co_await refreshData();
}

// Gives failures the same shape as the source's answers, so the dialog reads "success" and
// "message" in one way.
static QVariantMap eleveMatriculeFailure(const QString &message)
{
    return QVariantMap{{QStringLiteral("success"), false}, {QStringLiteral("message"), message}};
}

QCoro::Task<void> EleveApiController::promptEditMatricule(Eleve eleve)
{
    if (!ensureModifierEleve())
        co_return;
    // The change is sent under the server's id, so a student without one is refused before the
    // dialog opens.
    const std::optional<qint64> id = EleveDossierRules::serverIdOf(eleve);
    if (!id) {
        ui().notify(eleveText("eleve_matricule_edit_invalid_id"), eleveText("common_error"), WriteOutcome::Tone::Error);
        co_return;
    }
    const auto alive = guard();
    const QVariantMap arguments{{QStringLiteral("eleve"), eleve.toMap()},
                                {QStringLiteral("id"), *id},
                                {QStringLiteral("controller"), QVariant::fromValue<QObject *>(this)}};
    const QVariant result = co_await ui().openDialog(kMatriculeDialog, arguments);
    if (!alive)
        co_return;
    notifyMatriculeDialogResult(ui(), result);
}

QCoro::Task<QVariantMap> EleveApiController::updateMatricule(Eleve eleve, qint64 id, QString matricule)
{
    // The dialog is reached through the prompt's checks; a direct call gets
    // the same ones, so nothing leaves without the right or for a student
    // the back end does not know under that id.
    if (!canModifierEleve())
        co_return eleveMatriculeFailure(eleveText("common_no_permission"));
    if (id <= 0 || EleveDossierRules::serverIdOf(eleve) != id)
        co_return eleveMatriculeFailure(eleveText("eleve_matricule_edit_invalid_id"));
    const auto alive = guard();
    try {
        const QVariantMap result = co_await source().updateMatricule(id, matricule);
        if (!result.value(QStringLiteral("success")).toBool()) {
            const QString message = result.value(QStringLiteral("message")).toString();
            co_return eleveMatriculeFailure(message.isEmpty() ? eleveText("eleve_matricule_edit_error") : message);
        }
        const QVariant data = result.value(QStringLiteral("data"));
        // The typed number is the starting value; if the back end returns its own form, that one
        // is kept, so the row shows what was really stored.
        QString stored = matricule.trimmed();
        if (data.typeId() == QMetaType::QVariantMap) {
            const QVariant fromBackEnd = data.toMap().value(QStringLiteral("matricule"));
            if (fromBackEnd.isValid() && !fromBackEnd.isNull())
                stored = fromBackEnd.toString();
        }
        // The guard covers the list alone. The number has already been changed on the server, so
        // the caller still gets the success if the controller is gone.
        if (alive) {
            Eleve::Changes changes;
            changes.matricule = stored;
            applyUpdatedEleve(eleve.copyWith(changes));
        }
        const QString message = result.value(QStringLiteral("message")).toString();
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("message"),
                               message.isEmpty() ? eleveText("eleve_matricule_edit_success") : message},
                              {QStringLiteral("matricule"), stored}};
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("updateMatricule: ") + QString::fromUtf8(e.what());
    }
    co_return eleveMatriculeFailure(eleveText("eleve_matricule_edit_error"));
}

// Builds the student's map for the single re-enrolment form. When only the parent's id is known,
// the names are split from the parent's display name, which the batch form does without.
QVariantMap EleveApiController::reinscriptionMapOf(const Eleve &eleve)
{
    QVariantMap map = eleveIdentityMap(eleve);
    if (eleve.utilisateur) {
        map.insert(QStringLiteral("utilisateur"), *eleve.utilisateur);
    } else if (eleve.utilisateurId) {
        const QString name = eleve.parentName().value_or(QString()).trimmed();
        // Splits at the first space: "A B C" gives nom "A" and prenom "B C". A single word goes to
        // nom, and prenom stays empty.
        const int space = int(name.indexOf(QLatin1Char(' ')));
        const QString nom = space < 0 ? name : name.left(space);
        const QString prenom = space < 0 ? QString() : name.mid(space + 1).trimmed();
        map.insert(QStringLiteral("utilisateur"), QVariantMap{{QStringLiteral("id"), *eleve.utilisateurId},
                                                              {QStringLiteral("nom"), nom},
                                                              {QStringLiteral("prenom"), prenom}});
    }
    // The latest enrolment: the plural list first.
    auto latest = eleveFirstEnrolment(eleve.inscriptions);
    if (!latest)
        latest = eleveFirstEnrolment(eleve.inscription);
    if (latest)
        map.insert(QStringLiteral("inscription"), QVariantList{*latest});
    return map;
}

QCoro::Task<void> EleveApiController::showReinscription(Eleve eleve)
{
    if (!ensureReinscrireEleve())
        co_return;
    EleveInscriptionPort *port = inscriptions();
    if (!port) {
        const QString text = eleveText("eleve_view_error_opening_form")
                                 .replace(QStringLiteral("{error}"), QStringLiteral("inscriptions"));
        ui().notify(text, eleveText("eleve_view_error"), Tone::Error);
        co_return;
    }
    const auto alive = guard();
    // Covers the preparation alone: endBusy runs before the form opens, so the busy state does not
    // lie over it.
    beginBusy();
    bool prepared = false;
    try {
        const QVariantMap map = reinscriptionMapOf(eleve);
        co_await port->prepareReinscription(map);
        // Set after the await, so an exception leaves it false and the form is not opened on data
        // that was not prepared.
        prepared = true;
    } catch (const std::exception &e) {
        if (alive) {
            const QString text = eleveText("eleve_view_error_loading_data")
                                     .replace(QStringLiteral("{error}"), QString::fromUtf8(e.what()));
            ui().notify(text, eleveText("eleve_view_error"), Tone::Error);
        }
    }
    if (!alive)
        co_return;
    endBusy();
    if (!prepared)
        co_return;
    const bool saved = co_await port->openReinscriptionForm();
    // The list is reloaded when the form reports a save, because the student's enrolment state has
    // changed; closing the form without saving changes nothing.
    if (alive && saved)
        co_await refreshData();
}

// ---- Selections ----

QString EleveApiController::rowKeyOf(const Eleve &eleve)
{
    // The first text that is not blank wins, in the order id, uuid, matricule, and is returned
    // trimmed. An empty result means that the row cannot be identified, which the selection
    // methods test before they store or look up a key.
    for (const std::optional<QString> *candidate : {&eleve.id, &eleve.uuid, &eleve.matricule}) {
        if (*candidate && !(*candidate)->trimmed().isEmpty())
            return (*candidate)->trimmed();
    }
    return QString();
}

std::optional<QString> EleveApiController::parentKeyOf(const Eleve &eleve)
{
    // The nested parent's id is preferred, then the separate one. Both become text, so 12 and "12"
    // count as the same parent when families are compared.
    if (eleve.utilisateur) {
        const QString id = eleve.utilisateur->value(QStringLiteral("id")).toString().trimmed();
        if (!id.isEmpty())
            return id;
    }
    if (eleve.utilisateurId)
        return QString::number(*eleve.utilisateurId);
    return std::nullopt;
}

void EleveApiController::enterCarteSelectionMode()
{
    if (m_isCarteSelectionMode)
        return;
    m_isCarteSelectionMode = true;
    Q_EMIT carteSelectionChanged();
}

void EleveApiController::exitCarteSelectionMode()
{
    m_isCarteSelectionMode = false;
    m_selectedCarteIds.clear();
    Q_EMIT carteSelectionChanged();
}

void EleveApiController::toggleCarteRowSelection(const Eleve &eleve)
{
    const QString key = rowKeyOf(eleve);
    if (key.isEmpty() || !eleve.hasPhotoForCarte())
        return;
    // removeOne tells whether the key was there, so the same call either deselects the row or
    // reports that it has to be added.
    if (!m_selectedCarteIds.removeOne(key))
        m_selectedCarteIds << key;
    Q_EMIT carteSelectionChanged();
}

bool EleveApiController::isCarteRowSelected(const Eleve &eleve) const
{
    const QString key = rowKeyOf(eleve);
    // The empty key is tested first, so students who cannot be identified do not all appear
    // selected together.
    return !key.isEmpty() && m_selectedCarteIds.contains(key);
}

void EleveApiController::selectAllFilteredCarteEligible()
{
    // The selection is rebuilt from the loaded rows, so earlier picks outside them are lost. The
    // check for a key already present keeps duplicates out, which toggleCarteRowSelection needs:
    // it removes one occurrence.
    m_selectedCarteIds.clear();
    for (const Eleve &eleve : m_eleves) {
        const QString key = rowKeyOf(eleve);
        if (eleve.hasPhotoForCarte() && !key.isEmpty() && !m_selectedCarteIds.contains(key))
            m_selectedCarteIds << key;
    }
    Q_EMIT carteSelectionChanged();
}

void EleveApiController::notifyReinscriptionSelectionChanged()
{
    Q_EMIT reinscriptionSelectionChanged();
}

void EleveApiController::enterReinscriptionSelectionMode()
{
    if (!ensureReinscrireEleve())
        return;
    // The card selection is closed first, so a click on a row is not counted in both selections.
    exitCarteSelectionMode();
    m_isReinscriptionSelectionMode = true;
    notifyReinscriptionSelectionChanged();
}

void EleveApiController::exitReinscriptionSelectionMode()
{
    m_isReinscriptionSelectionMode = false;
    m_selectedReinscriptionIds.clear();
    notifyReinscriptionSelectionChanged();
}

bool EleveApiController::isReinscriptionEligible(const Eleve &eleve) const
{
    // An unknown enrolment state counts as not enrolled. The user's right is part of the test, so
    // without it no row is eligible.
    return !eleve.isInscrit.value_or(false) && canReinscrireEleve();
}

void EleveApiController::toggleReinscriptionRowSelection(const Eleve &eleve)
{
    const QString key = rowKeyOf(eleve);
    if (key.isEmpty() || !isReinscriptionEligible(eleve))
        return;
    if (!m_selectedReinscriptionIds.removeOne(key))
        m_selectedReinscriptionIds << key;
    notifyReinscriptionSelectionChanged();
}

bool EleveApiController::isReinscriptionRowSelected(const Eleve &eleve) const
{
    const QString key = rowKeyOf(eleve);
    return !key.isEmpty() && m_selectedReinscriptionIds.contains(key);
}

void EleveApiController::selectAllFilteredReinscriptionEligible()
{
    // Starts afresh and goes over the loaded rows; after a parent search those rows are the whole
    // family.
    m_selectedReinscriptionIds.clear();
    for (const Eleve &eleve : m_eleves) {
        const QString key = rowKeyOf(eleve);
        if (isReinscriptionEligible(eleve) && !key.isEmpty() && !m_selectedReinscriptionIds.contains(key))
            m_selectedReinscriptionIds << key;
    }
    notifyReinscriptionSelectionChanged();
}

// Returns the students in the order of the list, not in the order they were picked. Keys whose
// rows are no longer loaded are passed over.
QList<Eleve> EleveApiController::selectedReinscriptionEleves() const
{
    QList<Eleve> selected;
    for (const Eleve &eleve : m_eleves)
        if (isReinscriptionRowSelected(eleve))
            selected << eleve;
    return selected;
}

QCoro::Task<void> EleveApiController::launchReinscriptionMultiple()
{
    if (!ensureReinscrireEleve())
        co_return;
    const QList<Eleve> selected = selectedReinscriptionEleves();
    const QString warning = eleveText("common_warning");
    if (selected.isEmpty()) {
        ui().notify(eleveText("reinscription_multiple_none_selected"), warning, Tone::Warning);
        co_return;
    }
    // A set, so brothers and sisters add one entry: keys 7, 7 and 7 give size 1 and go on, 7 and 9
    // give size 2 and are refused. Students without a parent key add nothing to the set.
    QSet<QString> parents;
    for (const Eleve &eleve : selected)
        if (const auto key = parentKeyOf(eleve))
            parents.insert(*key);
    if (parents.size() > 1) {
        ui().notifyFor(eleveText("reinscription_multiple_same_parent_required"), warning, Tone::Warning,
                       std::chrono::seconds(5));
        co_return;
    }
    QVariantList maps;
    for (const Eleve &eleve : selected)
        maps << eleveBatchReinscriptionMap(eleve);
    // This clears the selected keys, which is harmless here because `selected` and `maps` are
    // copies made beforehand. The list is thus back in its normal mode when the user returns from
    // the form.
    exitReinscriptionSelectionMode();
    const auto alive = guard();
    const QVariantMap arguments{{QStringLiteral("reinscriptionEleves"), maps}};
    const QVariant result = co_await ui().navigateForResult(kReinscriptionsMultipleRoute, arguments);
    // A plain true from the form means that enrolments were saved, so the list, the counts and the
    // rights are read again.
    if (alive && result.typeId() == QMetaType::Bool && result.toBool())
        co_await refreshData();
}

} // namespace app
