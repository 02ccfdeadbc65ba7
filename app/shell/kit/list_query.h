#pragma once

#include <QString>
#include <QVariantMap>

namespace app {

// What a list asks for: the same query goes to the back end and, when it
// cannot answer, to the local tables.
struct ListQuery
{
    int page = 1;
    int pageSize = 20;
    QString search;
    // Filter name to value; an empty value is no filter.
    QVariantMap filters;
    QString sortField;
    bool descending = false;

    bool operator==(const ListQuery &) const = default;

    // This query as a service's own query with the same field names (page,
    // pageSize, search, sortField, descending); the sort is `defaultSort`
    // when none is chosen. The filters are the service's to read.
    template<class ServiceQuery>
    ServiceQuery as(const QString &defaultSort) const
    {
        ServiceQuery q;
        q.page = page;
        q.pageSize = pageSize;
        q.search = search;
        q.sortField = sortField.isEmpty() ? defaultSort : sortField;
        q.descending = descending;
        return q;
    }
};

// What a list shows instead of, or above, its rows.
enum class ListState {
    Idle,    // nothing asked yet
    Loading, // the first page is on its way
    Ready,   // rows shown
    Empty,   // the query matched nothing
    Error,   // neither the back end nor the local tables answered
    Offline, // rows from the local tables
    Locked,  // the user may not see this list: nothing is asked
};

} // namespace app
