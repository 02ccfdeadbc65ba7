#pragma once

#include "app/shell/kit/controller_base.h"
#include "app/shell/kit/list_query.h"
#include "app/shell/kit/paged_list_model.h"
#include "app/shell/kit/request_generation.h"
#include "app/shell/kit/write_notices.h"

#include <QStringList>
#include <QTimer>

#include <chrono>

namespace app {

class AppDatabase;

// The part of a list screen's controller that does not depend on the row
// type: the query (page, search, filters, sort), the search delay (one
// timer), the request generation that keeps an older answer from replacing
// a newer one, the states, the model, and the reloads on local writes and
// when the route is shown again. ListController<T> adds the sources.
class ListControllerBase : public ControllerBase
{
    Q_OBJECT
    Q_PROPERTY(int state READ stateValue NOTIFY stateChanged)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(int lastPage READ lastPage NOTIFY pageChanged)
    Q_PROPERTY(qint64 total READ total NOTIFY pageChanged)
public:
    ListControllerBase(QStringList columns, QObject *parent = nullptr);
    ~ListControllerBase() override;

    PagedListModel *model() const { return m_model; }
    ListState state() const { return m_state; }
    int stateValue() const { return int(m_state); }
    const ListQuery &query() const { return m_query; }
    int page() const { return m_query.page; }
    int lastPage() const { return m_lastPage; }
    qint64 total() const { return m_total; }
    QString errorMessage() const { return m_errorMessage; }
    // True when the rows shown come from the local tables.
    bool offline() const { return m_offline; }

    // The screen's own delay for the search field.
    void setSearchDelay(std::chrono::milliseconds delay) { m_searchTimer.setInterval(int(delay.count())); }
    void setPageSize(int size) { m_query.pageSize = size > 0 ? size : m_query.pageSize; }
    // The local tables whose writes reload the list; none: the program's
    // database. Only writes this list did not cause reload it: those made
    // while its own load ran (its cache of what it fetched) do not. Writes
    // while another route covers the screen reload it once it is on top
    // again; after the route is left nothing is listened to.
    void watchTables(QStringList tables, AppDatabase *database = nullptr);
    // False while another route covers the one the list was started on.
    bool onScreen() const { return m_onScreen; }

    // First load; a user without the view right gets Locked and no request.
    void start();
    // Typing: the query runs once the delay has passed without more typing.
    void setSearch(const QString &text);
    // Runs the pending search now (Enter).
    void submitSearch();
    void setFilter(const QString &name, const QVariant &value);
    void clearFilters();
    void setSort(const QString &field, bool descending);
    void goToPage(int page);
    // The next page appended (the model's fetchMore).
    void loadMore();
    // The same query again (pull to refresh, a local write, back on screen).
    void refresh();
    // The route is on top again.
    void routeShownAgain() { refresh(); }

    // How many loads were asked (tests read it).
    quint64 generation() const { return m_generation.value(); }

    // Screen entry: the rights of `resource` are read again from the back
    // end (those shown stay while the session knows nothing), with
    // `permissionsLoaded` false meanwhile. False when the controller was
    // closed or went in the meantime.
    QCoro::Task<bool> reloadPermissionsOf(QString resource);
    bool permissionsLoaded() const { return m_permissionsLoaded; }
    // An empty search, then no filter, each loaded only when it changes
    // something shown.
    void clearSearchAndFilters();

Q_SIGNALS:
    void stateChanged(int state);
    void pageChanged();
    void rowsChanged();
    void permissionsLoadedChanged();

protected:
    // Asks for `query`; the answer comes back through `applyPage` or
    // `applyFailure` with the generation given.
    virtual void fetch(ListQuery query, quint64 generation, bool append) = 0;
    void applyPage(quint64 generation, QList<QVariantMap> rows, qint64 total, int lastPage, bool offline, bool append);
    void applyFailure(quint64 generation, ListState state, QString message);
    // Whether an answer of this generation may still be shown.
    bool current(quint64 generation) const { return m_generation.isCurrent(generation) && !closed(); }
    // Takes one shown row out at once (an optimistic removal): the total
    // drops by one and a load under way is dropped, since its answer may
    // still hold the row.
    void removeShownRow(int row);

    // A row's deletion as every list screen runs it: the right, a usable id,
    // the question, the service's call. A refusal is shown and the list
    // loaded again; another outcome is told. `hideRow`, when set, takes the
    // row off the list once the user confirms; without it the list is
    // loaded again after the call.
    struct Deletion
    {
        bool allowed = false;
        std::optional<qint64> id;
        QString name;
        WriteNotices::DeletionQuestion question;
        const char *invalidIdKey;
        const char *errorKey;
        const char *successKey;
        std::function<void()> hideRow;
    };
    // True when the row is gone or will go (not refused). `remove` is the
    // service's call; it must not outlive this controller's service.
    QCoro::Task<bool> runDeletion(Deletion deletion, std::function<QCoro::Task<WriteOutcome>(qint64)> remove);

private:
    void load(bool append);
    void setState(ListState state);
    void tablesWritten(const QStringList &changed);
    void routeOnTop(const QString &route);
    // Every commit so far is reflected in what the list shows or asked.
    void noteSeenCommits();

    PagedListModel *m_model = nullptr;
    ListQuery m_query;
    QString m_pendingSearch;
    QTimer m_searchTimer;
    RequestGeneration m_generation;
    ListState m_state = ListState::Idle;
    int m_lastPage = 1;
    qint64 m_total = 0;
    bool m_offline = false;
    bool m_started = false;
    bool m_permissionsLoaded = false;
    QString m_errorMessage;
    QStringList m_watched;
    AppDatabase *m_watchedDatabase = nullptr;
    QMetaObject::Connection m_watch;
    QMetaObject::Connection m_routeWatch;
    // The database's commit count when the list last had an answer: writes
    // to its tables up to it are its own cache or older than what it shows
    // (another table's commit told in the same notice is not its concern).
    quint64 m_seenCommits = 0;
    // Written while off screen: loaded again once on top.
    bool m_stale = false;
    QString m_route;
    bool m_onScreen = true;
};

} // namespace app
