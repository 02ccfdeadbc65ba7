#pragma once

#include "app/utils/row_shape.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

namespace app {

// How a read-only copy of a back-end list is kept: its pages are fetched and
// stored; nothing is ever pushed.
struct CacheSyncConfig
{
    // Step key: status "syncing_<key>", the console lines' key and the
    // failure log's category.
    QString key;
    QString label; // "historiques journaux comptables", for the console lines
    QString resource;
    QList<QPair<QString, QString>> query;
    // Rows per page; 0: no paging parameters, the list comes whole.
    int pageSize = 50;
    // Pages read at most (1: the first page only).
    int maxPages = 1000;
    // The request names the run's establishment.
    bool withInstance = true;
    // What every listed item must hold; a page with one that does not fit
    // is refused whole and the step ends failed.
    RowShape rows;
    // Stores one listed item (a document answer is one item); a failure
    // leaves that item out.
    std::function<QCoro::Task<void>(QJsonObject item)> store;
    // After the whole list was read, with the ids it held: what the back end
    // no longer lists may go. Not called when a page could not be had.
    std::function<QCoro::Task<void>(QSet<qint64> listedIds)> complete;
    // A failure of the step enters the failure log as "Erreur module <module>".
    QString module;
};

} // namespace app
