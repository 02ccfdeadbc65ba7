#pragma once

#include <QList>
#include <QVariantMap>

namespace app {

// One page of a list cache: the cached items and the number of rows that
// match the filters.
struct ListPage
{
    QList<QVariantMap> items;
    qint64 total = 0;
    double totalAmount = 0; // registration payments only
};

} // namespace app
