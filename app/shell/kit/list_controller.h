#pragma once

#include "app/services/rest/rest_service_base.h"
#include "app/shell/kit/list_controller_base.h"
#include "app/utils/page.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace app {

// A list screen's controller over rows of type T: the back end first and,
// when it cannot be reached, the local page of the same query. A refusal of
// the back end is shown as an error (a 403 locks the list), never replaced
// by local rows.
template<class T>
class ListController : public ListControllerBase
{
public:
    struct Sources
    {
        // The back end's page; absent: only local rows.
        std::function<QCoro::Task<RestResult<Page<T>>>(ListQuery)> server;
        // The local tables' page of the same query.
        std::function<QCoro::Task<Page<T>>(ListQuery)> local;
        // The named values the model shows of one item.
        std::function<QVariantMap(const T &)> toRow;
        // While nothing is shown yet, the local page of the query shows as
        // soon as it is read, until the back end's answer replaces it.
        bool storedFirst = false;

        // Both pages from one service, whose `page` and `localPage` take
        // the same query, made from the kit's by `toQuery`.
        template<class Service, class ToQuery>
        static Sources ofService(Service *service, ToQuery toQuery, std::function<QVariantMap(const T &)> toRow)
        {
            Sources s;
            s.server = [service, toQuery](ListQuery query) { return service->page(toQuery(query)); };
            s.local = [service, toQuery](ListQuery query) { return service->localPage(toQuery(query)); };
            s.toRow = std::move(toRow);
            return s;
        }
    };

    ListController(QStringList columns, Sources sources, QObject *parent = nullptr)
        : ListControllerBase(std::move(columns), parent)
        , m_sources(std::move(sources))
    {
    }

    const QList<T> &items() const { return m_items; }

    // Takes the shown items that `match` out at once (an optimistic
    // removal; see removeShownRow); answers how many went.
    int removeWhere(const std::function<bool(const T &)> &match)
    {
        int removed = 0;
        for (int i = int(m_items.size()) - 1; i >= 0; --i) {
            if (!match(m_items.at(i)))
                continue;
            m_items.removeAt(i);
            removeShownRow(i);
            ++removed;
        }
        return removed;
    }

protected:
    struct Loaded
    {
        std::optional<Page<T>> page;
        bool offline = false;
        ListState failure = ListState::Error;
        QString message;
    };

    void fetch(ListQuery query, quint64 generation, bool append) override
    {
        // Set once the back end's answer (or its fallback) is in: a stored
        // page read later never covers it.
        auto answered = std::make_shared<bool>(false);
        if (m_sources.storedFirst && m_sources.server && m_sources.local && !append && m_items.isEmpty()) {
            beginBusy();
            QCoro::connect(loadStored(m_sources, query), this,
                           [this, generation, answered](std::optional<Page<T>> stored) {
                               if (*answered || !stored || stored->items.isEmpty() || !current(generation)) {
                                   endBusy();
                                   return;
                               }
                               m_items = stored->items;
                               applyPage(generation, rowsOf(stored->items), stored->total, stored->lastPage, true,
                                         false);
                           });
        }
        whenDoneEvenClosed(load(m_sources, std::move(query)), [this, generation, append, answered](Loaded loaded) {
            *answered = true;
            if (!loaded.page) {
                applyFailure(generation, loaded.failure, loaded.message);
                return;
            }
            if (current(generation)) {
                if (append)
                    m_items.append(loaded.page->items);
                else
                    m_items = loaded.page->items;
            }
            applyPage(generation, rowsOf(loaded.page->items), loaded.page->total, loaded.page->lastPage,
                      loaded.offline, append);
        });
    }

private:
    QList<QVariantMap> rowsOf(const QList<T> &items) const
    {
        QList<QVariantMap> rows;
        rows.reserve(items.size());
        for (const T &item : items)
            rows << m_sources.toRow(item);
        return rows;
    }

    static QCoro::Task<std::optional<Page<T>>> loadStored(Sources sources, ListQuery query)
    {
        std::optional<Page<T>> stored;
        try {
            Page<T> local = co_await sources.local(query);
            stored = std::move(local);
        } catch (const std::exception &) {
            // The back end's answer follows all the same.
        }
        co_return stored;
    }

    // The busy count must come down even after the route was left.
    template<class Then>
    void whenDoneEvenClosed(QCoro::Task<Loaded> &&task, Then then)
    {
        QCoro::connect(std::move(task), this, std::move(then));
    }

    // Touches nothing of the controller: it may be gone when this ends.
    static QCoro::Task<Loaded> load(Sources sources, ListQuery query)
    {
        Loaded loaded;
        if (sources.server) {
            RestResult<Page<T>> answer = co_await sources.server(query);
            if (answer.ok()) {
                loaded.page = std::move(*answer.value);
                co_return loaded;
            }
            const WriteOutcome judged = WriteOutcome::fromResultMap(answer.failure);
            if (judged.refused()) {
                loaded.failure = judged.status == 403 ? ListState::Locked : ListState::Error;
                loaded.message = judged.message;
                co_return loaded;
            }
            loaded.offline = true;
        }
        if (!sources.local) {
            loaded.message = WriteOutcome::keptOutcome().message;
            co_return loaded;
        }
        try {
            Page<T> local = co_await sources.local(query);
            loaded.page = std::move(local);
        } catch (const std::exception &e) {
            loaded.message = QString::fromUtf8(e.what());
        }
        co_return loaded;
    }

    Sources m_sources;
    QList<T> m_items;
};

} // namespace app
