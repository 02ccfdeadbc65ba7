#pragma once

#include <QList>

namespace app {

// One page of a paged query and the number of rows matching its filter.
template<typename T>
struct PageResult
{
    QList<T> items;
    qint64 total = 0;
};

} // namespace app
