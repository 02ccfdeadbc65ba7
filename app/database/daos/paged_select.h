#pragma once

#include "app/utils/page.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace app {

class PagedKeys;
class SqliteConnection;

// One page of the rows of a table that meet a condition, with the number of
// every match (and, when asked, the sum of a column over them). The page is
// read first; the matches are counted only when it cannot tell their number
// itself (a full page, or one past the last). The table, condition and order
// come from code; every value is bound.
//
// The count stays a statement of its own: a count carried on the page's rows
// (COUNT(*) OVER ()) makes SQLite read and sort every match before the first
// row, where the page alone stops after its rows when the order follows an
// index; measured on 10,000 rows it is slower, by far without a search.
struct PagedSelect
{
    QString table;
    QString where;
    QVariantList values;
    // ORDER BY terms.
    QString order;
    int page = 1;
    int pageSize = 20;
    // A column summed over every match into the page's totalAmount.
    QString sumColumn;
    // Not empty: the matches' keys (this integer column) are chosen and
    // sorted first, then only the page's rows are read, so a sort never
    // carries whole rows (a row's cached JSON can run to kilobytes).
    QString key;
    // With `key`: every match's key in order, kept for the next pages of the
    // same query while the file is unchanged; the number of matches is
    // theirs. Not used inside a transaction.
    PagedKeys *keys = nullptr;

    Page<QVariantMap> run(SqliteConnection &db) const;
};

} // namespace app
