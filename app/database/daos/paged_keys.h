#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <list>

namespace app {

class SqliteConnection;

// The keys of the last few page queries of a list, in their order, so that
// paging through a query reads the matches once and then only the rows of
// each page. A list is kept while the file is as it was when it was read:
// the same connection, no row changed through it since (its change count),
// no commit by another connection (the file's data version).
class PagedKeys
{
public:
    explicit PagedKeys(int capacity = 4);

    // The keys `sql` (bound to `values`) gives on `db`: the kept list while
    // the file is unchanged, else read now (and kept).
    QList<qint64> keysOf(SqliteConnection &db, const QString &sql, const QVariantList &values);

private:
    struct Stamp
    {
        quint64 connection = 0;
        qint64 changes = 0;
        qint64 version = 0;
        bool operator==(const Stamp &) const = default;
    };
    struct Entry
    {
        QString sql;
        QVariantList values;
        Stamp stamp;
        QList<qint64> keys;
    };

    int m_capacity;
    // The most recently used first.
    std::list<Entry> m_entries;
};

} // namespace app
