#pragma once

#include <QList>

namespace app {

// One page of a list, the same for an answer of the back end and a query of
// the local database: its items, the number of matches over all pages, and
// where the page sits.
template<typename T>
struct Page
{
    QList<T> items;
    qint64 total = 0;
    int page = 1;
    int perPage = 0;
    int lastPage = 1;
    // Sum of the amounts of every match, for lists that have one.
    double totalAmount = 0;
};

} // namespace app
