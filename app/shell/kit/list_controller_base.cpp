/*
 * Drives a paged list from its query to the rows on screen. Searches, filters, sorting and paging
 * change m_query and call load(), which takes a new generation number and hands the query to
 * fetch(); the answer comes back through applyPage() or applyFailure(), where one from an older
 * generation is dropped. Commits to watched tables cause a reload, put off while the list's route
 * is not on top. start() must run before such commits count.
 */
#include "app/shell/kit/list_controller_base.h"

#include "app/core/navigation/router.h"
#include "app/database/app_database.h"
#include "app/services/permissions/permission_service.h"
#include "app/translations/app_translations.h"

#include <algorithm>

namespace app {

ListControllerBase::ListControllerBase(QStringList columns, QObject *parent)
    : ControllerBase(parent)
    , m_model(new PagedListModel(std::move(columns), this))
{
    m_searchTimer.setSingleShot(true);
    // Each setSearch() restarts the 400 ms: keystrokes at 0, 200 and 350 ms give a single search
    // at 750 ms.
    m_searchTimer.setInterval(400);
    connect(&m_searchTimer, &QTimer::timeout, this, &ListControllerBase::submitSearch);
    m_model->setFetchMore([this]() { loadMore(); });
    connect(this, &ControllerBase::closedChanged, this, [this]() {
        // The route is left: nothing more is listened to or asked.
        m_searchTimer.stop();
        disconnect(m_watch);
        disconnect(m_routeWatch);
    });
}

ListControllerBase::~ListControllerBase() = default;

void ListControllerBase::watchTables(QStringList tables, AppDatabase *database)
{
    m_watched = std::move(tables);
    disconnect(m_watch);
    m_watchedDatabase = database ? database : &AppDatabase::instance();
    // Counting from now keeps commits made before the watch from causing a reload.
    m_seenCommits = m_watchedDatabase->commitCount();
    m_watch = connect(m_watchedDatabase, &AppDatabase::tablesChanged, this, &ListControllerBase::tablesWritten);
}

void ListControllerBase::tablesWritten(const QStringList &changed)
{
    if (closed() || !m_started)
        return;
    if (std::none_of(changed.cbegin(), changed.cend(), [this](const QString &t) { return m_watched.contains(t); }))
        return;
    // A load under way answers for what was written meanwhile (its own
    // cache among it), and what was written before its answer is in it.
    quint64 newest = 0;
    for (const QString &table : std::as_const(m_watched))
        newest = std::max(newest, m_watchedDatabase->lastCommitOf(table));
    // With 12 commits seen, a watched table last written by commit 12 changes nothing, while
    // commit 13 reloads.
    if (busy() || newest <= m_seenCommits)
        return;
    if (!m_onScreen) {
        // Remembered for routeOnTop(), which reloads once the screen is back.
        m_stale = true;
        return;
    }
    refresh();
}

void ListControllerBase::noteSeenCommits()
{
    if (m_watchedDatabase)
        m_seenCommits = m_watchedDatabase->commitCount();
}

void ListControllerBase::routeOnTop(const QString &route)
{
    m_onScreen = route == m_route;
    if (!m_onScreen || !m_stale || closed())
        return;
    // The screen's own return reload may come in the same turn: one load.
    const quint64 asked = m_generation.value();
    QTimer::singleShot(0, this, [this, asked]() {
        // A load that reached fetch() in the meantime has cleared m_stale, so the list is not read
        // twice.
        if (closed() || !m_stale || !m_onScreen)
            return;
        m_stale = false;
        if (m_generation.value() == asked)
            refresh();
    });
}

void ListControllerBase::start()
{
    m_started = true;
    // The route on top now is the list's screen.
    if (Router *router = Router::current(); router && !m_routeWatch && !router->currentRoute().isEmpty()) {
        // Taken once, while no route watch exists; a later start() keeps the first route.
        m_route = router->currentRoute();
        m_routeWatch = connect(router, &Router::routeChanged, this, &ListControllerBase::routeOnTop);
    }
    load(false);
}

void ListControllerBase::setSearch(const QString &text)
{
    m_pendingSearch = text.trimmed();
    m_searchTimer.start();
}

void ListControllerBase::submitSearch()
{
    m_searchTimer.stop();
    // The same text is not searched again, except from Idle, where nothing has been loaded yet.
    if (m_pendingSearch == m_query.search && m_state != ListState::Idle)
        return;
    m_query.search = m_pendingSearch;
    m_query.page = 1;
    load(false);
}

void ListControllerBase::setFilter(const QString &name, const QVariant &value)
{
    // An empty value removes the filter, whereas false or 0 stays one, as their text is "false"
    // and "0".
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        m_query.filters.remove(name);
    else
        m_query.filters.insert(name, value);
    m_query.page = 1;
    load(false);
}

void ListControllerBase::clearFilters()
{
    m_query.filters.clear();
    m_query.page = 1;
    load(false);
}

void ListControllerBase::clearSearchAndFilters()
{
    setSearch(QString());
    // Submits at once and stops the timer. If filters are set too, clearFilters() loads again and
    // the newer generation wins.
    submitSearch();
    const bool filtered = std::any_of(m_query.filters.cbegin(), m_query.filters.cend(),
                                      [](const QVariant &value) { return !value.toString().isEmpty(); });
    if (filtered)
        clearFilters();
}

QCoro::Task<bool> ListControllerBase::reloadPermissionsOf(QString resource)
{
    const auto alive = guard();
    m_permissionsLoaded = false;
    Q_EMIT permissionsLoadedChanged();
    const PermissionFlags flags = co_await PermissionService().refreshFlags(resource, permissions());
    // The controller may have gone or closed during the await, so no member is touched before this
    // test.
    if (!alive)
        co_return false;
    setPermissions(flags);
    m_permissionsLoaded = true;
    Q_EMIT permissionsLoadedChanged();
    co_return true;
}

QCoro::Task<bool> ListControllerBase::runDeletion(Deletion deletion,
                                                  std::function<QCoro::Task<WriteOutcome>(qint64)> remove)
{
    if (!deletion.allowed) {
        WriteNotices::noPermission(ui());
        co_return false;
    }
    if (!deletion.id || *deletion.id == 0) {
        WriteNotices::error(ui(), AppTranslations::tr(QString::fromLatin1(deletion.invalidIdKey)));
        co_return false;
    }
    const auto alive = guard();
    const bool confirmed = co_await WriteNotices::confirmDeletion(ui(), deletion.question, deletion.name);
    if (!alive || !confirmed)
        co_return false;
    // Hidden after the confirmation but before the write; a refusal brings the row back through
    // refresh().
    if (deletion.hideRow)
        deletion.hideRow();
    const qint64 id = *deletion.id;
    // storing() turns a local database failure into a refusal, so it takes the refused branch
    // below.
    const WriteOutcome outcome = co_await storing(remove(id));
    // The screen is gone but the write has ended, so its result is still answered, without a
    // notice or reload.
    if (!alive)
        co_return !outcome.refused();
    if (outcome.refused()) {
        // The back end keeps the row: the list shows it again.
        refresh();
        WriteNotices::error(ui(), WriteNotices::text(outcome, deletion.errorKey));
        co_return false;
    }
    if (!deletion.hideRow)
        refresh();
    ui().notify(WriteNotices::text(outcome, deletion.successKey), WriteNotices::title(outcome), outcome.tone());
    co_return true;
}

void ListControllerBase::setSort(const QString &field, bool descending)
{
    m_query.sortField = field;
    m_query.descending = descending;
    m_query.page = 1;
    load(false);
}

void ListControllerBase::goToPage(int page)
{
    // With 5 pages, 9 becomes 5 and 0 becomes 1; the inner qMax keeps the upper bound at 1 or
    // more.
    m_query.page = qBound(1, page, qMax(1, m_lastPage));
    load(false);
}

void ListControllerBase::loadMore()
{
    if (m_query.page >= m_lastPage || m_state == ListState::Loading)
        return;
    ++m_query.page;
    load(true);
}

void ListControllerBase::refresh()
{
    load(false);
}

void ListControllerBase::load(bool append)
{
    if (closed())
        return;
    // Taken before the permission test, so a locked list also drops the answer of a load still
    // under way.
    const quint64 generation = m_generation.next();
    if (!canView()) {
        m_model->replaceRows({});
        setState(ListState::Locked);
        return;
    }
    // A reload over shown rows leaves them and the state in place until the answer comes.
    if (!append && m_model->rowCount() == 0)
        setState(ListState::Loading);
    m_stale = false;
    // Paired with the endBusy() in applyPage() or applyFailure(), so fetch() must end in one of
    // them even when it fails.
    beginBusy();
    fetch(m_query, generation, append);
}

void ListControllerBase::applyPage(quint64 generation, QList<QVariantMap> rows, qint64 total, int lastPage,
                                   bool offline, bool append)
{
    // Comes before the generation test because a superseded load holds a busy count too: with two
    // loads running, the old answer takes it from 2 to 1.
    endBusy();
    noteSeenCommits();
    if (!current(generation))
        return;
    m_total = total;
    m_lastPage = qMax(1, lastPage);
    m_offline = offline;
    m_errorMessage.clear();
    // Worked out before rows is moved away. An empty page appended to shown rows does not make the
    // list empty.
    const bool empty = rows.isEmpty() && (!append || m_model->rowCount() == 0);
    if (append)
        m_model->appendRows(std::move(rows));
    else
        m_model->replaceRows(std::move(rows));
    m_model->setHasMore(m_query.page < m_lastPage);
    Q_EMIT pageChanged();
    Q_EMIT rowsChanged();
    // Last, so listeners of the state find the rows, total and page already updated.
    setState(empty ? ListState::Empty : (offline ? ListState::Offline : ListState::Ready));
}

void ListControllerBase::applyFailure(quint64 generation, ListState state, QString message)
{
    endBusy();
    noteSeenCommits();
    if (!current(generation))
        return;
    m_errorMessage = std::move(message);
    // A locked list must not keep showing its rows; after another failure they stay.
    if (state == ListState::Locked)
        m_model->replaceRows({});
    setState(state);
}

void ListControllerBase::removeShownRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // An answer requested before the removal could still contain the row, so it is made out of
    // date.
    m_generation.invalidate();
    m_model->removeRowAt(row);
    m_total = qMax<qint64>(0, m_total - 1);
    Q_EMIT pageChanged();
    Q_EMIT rowsChanged();
    if (m_model->rowCount() == 0)
        setState(ListState::Empty);
}

void ListControllerBase::setState(ListState state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(int(state));
}

} // namespace app
